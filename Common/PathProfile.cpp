#include "PathProfile.h"

#include "ITURTopo.h"
#include "LogHelper.h"
#include "World.h"
#include "vmxFileCommon.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <wx/filename.h>

const wxString DEMTypeNames[4] = {
    "ITU-R Rec. P.1511-2 (2019)",
    "Dunrell Taliska",
    "SRTM .hgt DEM Files",
    "User Supplied Contour File",
};

wxString FindTaliskaFile(const wxString& folder)
{
    return FindFileAnyCase(folder, TALISKA_FILE_NAME);
}

namespace
{
// Base name of the elevation reader library.
const char* const kLibraryBaseName = "QUILDORN";

// Refractivity terms of the effective earth radius, km.
const double kRefractivityScale = 157.0;
const double kEarthRadiusKm = 6371.0;
// End altitudes below this are looked up in the source.
const double kLookUpBelow = -900.0;
// Looked-up values at or below this are not heights.
const float kLowestHeight = -7777.0f;
} // namespace

PathProfile::PathProfile(const wxString& folder)
    : stepOverride(-999.0), azimuth(0.0), txAntennaHeight(0.0), rxAntennaHeight(0.0),
      horizonDistance(0.0), horizonAngle(0.0), earthRadius(9348.102803738318), pathLength(0.0),
      step(0.0), programFolder(folder), demType(DEM_ITUR), taliskaOpen(false),
      libraryLinked(false), getHeightFunc(nullptr), initialiseDEMFunc(nullptr),
      closeDEMFunc(nullptr)
{
    LinkDEMDLL();
    if (!TopoGrid.loaded)
        TopoGrid.LoadTopo(wxFileName(programFolder, ITUR_TOPO_FILE_NAME).GetFullPath());
    demType = DEM_ITUR;
}

PathProfile::~PathProfile()
{
    CloseDEM();
    Reset();
    libraryLinked = false;
    getHeightFunc = nullptr;
    initialiseDEMFunc = nullptr;
    closeDEMFunc = nullptr;
    if (library.IsLoaded())
        library.Unload();
}

// ---------------------------------------------------------------------------
// Sources

bool PathProfile::IsDEMReady(int type)
{
    if (type != demType)
        return false;
    switch (type)
    {
    case DEM_TALISKA:
        return libraryLinked && taliskaOpen;
    case DEM_SRTM:
        // The folder is set and exists (re-checked at a bounded rate during a
        // stream of lookups), and the last lookup did not find it unusable.
        return !hgtList.folderError && hgtList.IsFolderReady();
    case DEM_CONTOURS:
        return false;
    default:
        return TopoGrid.loaded;
    }
}

double PathProfile::GetAltitude(double lat, double lon, int type)
{
    if (!IsDEMReady(type))
        return ALT_NO_DATA;
    return LookUp(lat, lon, type);
}

double PathProfile::LookUp(double lat, double lon, int type)
{
    switch (type)
    {
    case DEM_TALISKA:
        if (lat < TALISKA_LATITUDE_LIMIT)
            return ALT_OUT_OF_MAP;
        return getHeightFunc(lon, lat);
    case DEM_SRTM:
    {
        const short h = hgtList.GetAltitude(lat, lon);
        if (h == HGT_NO_DATA)
            return ALT_NO_DATA;
        if (h == HGT_MISSING_TILE)
            return ALT_OUT_OF_MAP;
        return h;
    }
    case DEM_CONTOURS:
        return ALT_NO_DATA;
    default:
        return TopoGrid.GetAltitudeKm(lat, lon) * 1000.0;
    }
}

bool PathProfile::LoadDEM(wxString folder)
{
    if (libraryLinked && !taliskaOpen && !folder.empty())
    {
        // The library gets the path as the file system's own bytes, so a
        // folder with any characters in its name works.
        const wxString found = FindTaliskaFile(folder);
        if (!found.empty())
        {
            if (initialiseDEMFunc(found.fn_str()) == 1)
                taliskaOpen = true;
            else
                LOG_ERROR("PathProfile::LoadDEM", "Error Initialising DEM File.\n%s", found);
        }
        else
            vmFileCommon::FileNotFoundMessage(wxFileName(folder, TALISKA_FILE_NAME).GetFullPath());
    }
    demType = DEM_TALISKA;
    return taliskaOpen;
}

void PathProfile::CloseDEM()
{
    if (libraryLinked && taliskaOpen)
    {
        closeDEMFunc();
        taliskaOpen = false;
    }
}

bool PathProfile::SetHGTPath(wxString folder)
{
    Reset();
    hgtList.folder = folder;
    demType = DEM_SRTM;
    return IsDEMReady(DEM_SRTM);
}

wxArrayString PathProfile::GetMissingHGTFiles(double latMin, double latMax, double lonMin, double lonMax)
{
    if (!(latMax > latMin && lonMax > lonMin) || !TileFolderUsable())
        return wxArrayString();
    return hgtList.GetMissingFiles(latMin, latMax, lonMin, lonMax);
}

bool PathProfile::TileFolderUsable()
{
    return !hgtList.folder.empty() && wxFileName::DirExists(hgtList.folder) && !hgtList.folderError;
}

std::vector<UnreadableTile> PathProfile::GetUnreadableHGTFiles(double latMin, double latMax, double lonMin,
                                                               double lonMax)
{
    if (!TileFolderUsable())
        return {};
    return hgtList.GetUnreadableFiles(latMin, latMax, lonMin, lonMax);
}

void PathProfile::Reset()
{
    clear();
    voids.clear();
    spareNodes.clear();
    hgtList.Clear();
    hgtList.folder = wxString();
    CloseDEM();
    demType = DEM_ITUR;
}

void PathProfile::LinkDEMDLL()
{
    if (libraryLinked)
        return;
    wxFileName file(programFolder, wxDynamicLibrary::CanonicalizeName(kLibraryBaseName));
    file.MakeAbsolute();
    const wxString path = file.GetFullPath();
    if (!wxFileName::FileExists(path))
    {
        vmFileCommon::FileNotFoundMessage(path);
        return;
    }
    if (!library.Load(path, wxDL_NOW))
    {
        vmFileCommon::OpenFailedMessage(path);
        return;
    }
    // All three are looked up, so every missing one is reported.
    initialiseDEMFunc = reinterpret_cast<QuildornInitialiseDEMFunc>(library.GetSymbol("InitialiseDEM"));
    closeDEMFunc = reinterpret_cast<QuildornCloseDEMFunc>(library.GetSymbol("CloseDEM"));
    getHeightFunc = reinterpret_cast<QuildornGetHeightFunc>(library.GetSymbol("GetHeight"));
    if (initialiseDEMFunc && closeDEMFunc && getHeightFunc)
    {
        libraryLinked = true;
        return;
    }
    initialiseDEMFunc = nullptr;
    closeDEMFunc = nullptr;
    getHeightFunc = nullptr;
    library.Unload();
    LOG_ERROR("PathProfile::LinkDEMDLL", "Error Linking to %s\n", path);
}

// ---------------------------------------------------------------------------
// Profiles

float PathProfile::NoHeightAt(double lat, double lon, double dist, int type, float value)
{
    // An SRTM lookup gives no value for a void, and for a folder that it
    // found unusable (which it flags); a missing tile is out of the map.
    if (type == DEM_SRTM && value == static_cast<float>(ALT_NO_DATA) && !hgtList.folderError)
    {
        int cellLat, cellLon;
        if (HGTList::LookupCellOf(lat, lon, cellLat, cellLon))
            voids.push_back(VoidSample{dist, cellLat, cellLon});
    }
    return 0.0f;
}

// Inline, so that in the loop of the samples the rare call for a point
// without a height costs the points with one nothing but the comparison.
inline float PathProfile::ReadyAltitude(double lat, double lon, double dist, int type)
{
    // The source was found ready just before. A lookup that gives a height
    // leaves it ready (only an SRTM lookup can find its folder gone, and then
    // it gives no height), so the height alone decides.
    const float v = static_cast<float>(LookUp(lat, lon, type));
    return v > kLowestHeight ? v : NoHeightAt(lat, lon, dist, type, v);
}

float PathProfile::SampleAltitude(double lat, double lon, double dist, int type)
{
    if (!IsDEMReady(type))
        return 0.0f;
    const float v = ReadyAltitude(lat, lon, dist, type);
    return IsDEMReady(type) ? v : 0.0f;
}

void PathProfile::AddPoint(double lat, double lon, double dist, float alt)
{
    if (spareNodes.empty())
    {
        push_back(PathPoint{lat, lon, dist, alt});
        return;
    }
    splice(end(), spareNodes, spareNodes.begin());
    back() = PathPoint{lat, lon, dist, alt};
}

void PathProfile::ReleasePoints()
{
    spareNodes.splice(spareNodes.end(), *this);
}

void PathProfile::BuildProfile(double lat1, double lon1, int type, double lat2, double lon2, double alt1,
                               double alt2)
{
    ReleasePoints();
    voids.clear();
    hgtList.folderError = false;
    if (!IsDEMReady(type))
        return;
    demType = type;
    horizonAngle = 0.0;
    horizonDistance = 0.0;

    double backAzimuth;
    CWorld::VincentyInverse(lat1, lon1, lat2, lon2, azimuth, backAzimuth, pathLength);

    double midLat, midLon;
    CWorld::VincentyDirect(lat1, lon1, azimuth, pathLength * 0.5, midLat, midLon, backAzimuth);
    const double deltaN = Climate.GetDeltaN(midLat, midLon);
    earthRadius = kRefractivityScale / (kRefractivityScale - deltaN) * kEarthRadiusKm;

    AddPoint(lat1, lon1, 0.0,
             alt1 >= kLookUpBelow ? static_cast<float>(alt1) : SampleAltitude(lat1, lon1, 0.0, type));

    step = stepOverride;
    // A step that is not a positive number, or a path that is not, gives no
    // samples between the ends.
    const double steps = std::floor(pathLength / step);
    const int n = steps > 0.0 && steps <= static_cast<double>(INT_MAX) ? static_cast<int>(steps) : 0;
    // The geodesic's own terms once, then each sample's point from its
    // distance: the same digits as CWorld::VincentyDirect per sample.
    const VincentyRay ray(lat1, lon1, azimuth);
    for (int i = 1; i < n && IsDEMReady(type); ++i)
    {
        const double d = i * step;
        double lat, lon;
        ray.Point(d, lat, lon);
        AddPoint(lat, lon, d, ReadyAltitude(lat, lon, d, type));
    }

    AddPoint(lat2, lon2, pathLength,
             alt2 >= kLookUpBelow ? static_cast<float>(alt2) : SampleAltitude(lat2, lon2, pathLength, type));
}

void PathProfile::TrimStart(double minDistKm)
{
    while (!empty() && front().dist < minDistKm)
        spareNodes.splice(spareNodes.end(), *this, begin());
    if (!voids.empty())
        voids.erase(voids.begin(), std::find_if(voids.begin(), voids.end(), [minDistKm](const VoidSample& v) {
                        return !(v.dist < minDistKm);
                    }));
}

bool PathProfile::ObserverOnVoid() const
{
    return !empty() && !voids.empty() && voids.front().dist == front().dist;
}

void PathProfile::AnalyseProfile()
{
    double best = -999.0;
    double bestDist = 0.0;
    if (!empty())
    {
        // The first point is the ground under the observer; every distance
        // counts from the site.
        const_iterator it = begin();
        const double hts = it->alt + txAntennaHeight;
        if (size() >= 2)
        {
            const const_iterator last = std::prev(end());
            for (++it; it != last; ++it)
            {
                const double d = it->dist;
                const double theta = std::atan((it->alt - hts) / (1000.0 * d) - d / (2.0 * earthRadius)) * 1000.0;
                // Strictly higher: among equal angles the nearest point wins.
                if (theta > best)
                {
                    best = theta;
                    bestDist = d;
                }
            }
            const double L = pathLength;
            const double hrs = last->alt + rxAntennaHeight;
            const double thetaEnd = std::atan((hrs - hts) / (1000.0 * L) - L / (2.0 * earthRadius)) * 1000.0;
            // The far point wins unless nearer terrain stands strictly higher.
            if (!(best > thetaEnd))
            {
                best = thetaEnd;
                bestDist = L;
            }
        }
    }
    horizonAngle = best;
    horizonDistance = bestDist;
}
