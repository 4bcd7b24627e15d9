// The front through which the program looks up terrain altitudes in the
// chosen elevation model, and builds and analyses terrain profiles.
#pragma once
#include <list>
#include <vector>
#include <wx/arrstr.h>
#include <wx/dynlib.h>
#include <wx/string.h>

#include "HGTList.h"
#include "MapList.h"
#include "Platform.h"
#include "quildorn/Quildorn.h"

// The elevation models, numbered as everywhere in the program (radio
// buttons, the saved preference, the worker).
enum DEMType : int
{
    DEM_ITUR = 0,
    DEM_TALISKA = 1,
    DEM_SRTM = 2,
    DEM_CONTOURS = 3
};

// Display names, indexed by DEMType.
extern const wxString DEMTypeNames[4];

// Name of the Taliska grid file in its folder (found in any letter case).
const char* const TALISKA_FILE_NAME = "TALISKA.BIN";
// The Taliska grid file of `folder` in whatever letter case it has there;
// empty when the folder holds none.
wxString FindTaliskaFile(const wxString& folder);

// Outside the source's coverage, or in a missing SRTM tile ("OUT OF MAP").
const double ALT_OUT_OF_MAP = -7777.0;
// South of it the Taliska source answers ALT_OUT_OF_MAP without asking the
// library.
const double TALISKA_LATITUDE_LIMIT = -44.0;

// One point of a profile.
struct PathPoint
{
    double lat = 0.0;  // degrees
    double lon = 0.0;  // degrees
    double dist = 0.0; // km from the site
    float alt = 0.0f;  // metres; 0 where the source gave no value
};

// A looked-up point of a profile that the SRTM tiles hold no height for (a
// void among the samples around it), taken as sea level like every point
// without a height.
struct VoidSample
{
    double dist;  // km from the site, as the point's
    int cellLat;  // the cell of the tile it lies in (HGTList::LookupCellOf)
    int cellLon;
};

class PathProfile : public std::list<PathPoint>
{
public:
    // The Quildorn library and the ITU-R grid file are looked for in
    // `programFolder` (the folder of the program unless told otherwise).
    explicit PathProfile(const wxString& programFolder = ProgramFolder());
    virtual ~PathProfile();
    PathProfile(const PathProfile&) = delete;
    PathProfile& operator=(const PathProfile&) = delete;

    // ---- sources ----
    bool IsDEMReady(int type);
    double GetAltitude(double lat, double lon, int type);
    // Opens TALISKA.BIN in the folder through the library.
    bool LoadDEM(wxString folder);
    void CloseDEM();
    // Makes the SRTM tiles of the folder the current source.
    bool SetHGTPath(wxString folder);
    wxArrayString GetMissingHGTFiles(double latMin, double latMax, double lonMin, double lonMax);
    // The unusable tiles of the box in the tile folder
    // (HGTList::GetUnreadableFiles); empty under the same guards as
    // GetMissingHGTFiles (folder empty, missing or flagged), except that a
    // degenerate box (a single position) is allowed.
    std::vector<UnreadableTile> GetUnreadableHGTFiles(double latMin, double latMax, double lonMin, double lonMax);
    // Back to the ITU-R grid: no points, no tiles, no open Taliska file.
    void Reset();
    // Binds the Quildorn library (called by the constructor).
    void LinkDEMDLL();

    // ---- profiles ----
    void BuildProfile(double lat1, double lon1, int type, double lat2, double lon2, double alt1,
                      double alt2);
    void TrimStart(double minDistKm);
    void AnalyseProfile();
    // The points of the profile that were SRTM voids, in the order of the
    // points; TrimStart drops them with their points. A lookup that found the
    // tile folder unusable is no void, and only SRTM has voids.
    const std::vector<VoidSample>& Voids() const { return voids; }
    // The first point of the profile, the ground under the observer, was a
    // void (so the observer stands at sea level).
    bool ObserverOnVoid() const;

    // ---- fields, in this order ----
    double stepOverride;     // km; sample step of the next profile
    double azimuth;          // degrees, site to far point
    double txAntennaHeight;  // m above the first profile point
    double rxAntennaHeight;  // m above the last profile point
    double horizonDistance;  // km
    double horizonAngle;     // milliradians
    double earthRadius;      // km, effective
    double pathLength;       // km
    double step;             // km, step of the current profile
    wxString programFolder;
    int demType;             // the current source
    HGTList hgtList;
    bool taliskaOpen;
    bool libraryLinked;
    wxDynamicLibrary library;
    QuildornGetHeightFunc getHeightFunc;
    QuildornInitialiseDEMFunc initialiseDEMFunc;
    QuildornCloseDEMFunc closeDEMFunc;

private:
    // The tile folder is set, exists and was not found unusable by the last
    // lookup: the folder that the tile lists look in.
    bool TileFolderUsable();
    // The altitude in a source that is ready (so an open Taliska file, a
    // loaded ITU-R grid), without testing it again.
    double LookUp(double lat, double lon, int type);
    // The altitude of a looked-up point `dist` km from the site: the
    // source's value when the source is ready and the value is a height, else
    // 0 (sea level).
    float SampleAltitude(double lat, double lon, double dist, int type);
    // The same for a source that was found ready just before.
    float ReadyAltitude(double lat, double lon, double dist, int type);
    // The altitude of a looked-up point whose value is no height: 0 (sea
    // level). An SRTM void is remembered on the way.
    float NoHeightAt(double lat, double lon, double dist, int type, float value);
    // Appends a point, in a node kept from an earlier profile when there is
    // one.
    void AddPoint(double lat, double lon, double dist, float alt);
    // Empties the point list, keeping its nodes for the next profile.
    void ReleasePoints();

    // Nodes of points removed by BuildProfile and TrimStart, reused by
    // AddPoint, so a horizon job allocates only for its first profile.
    std::list<PathPoint> spareNodes;
    // The voids of the current profile; emptied, not freed, by BuildProfile.
    std::vector<VoidSample> voids;
};
