// The in-memory GIS map: an ordered list of points, lines, breaks and
// circles, with the state that the file readers keep while they parse, and
// the readers and writers of the GIS file formats.
#pragma once
#include <list>
#include <nlohmann/json_fwd.hpp>
#include <wx/colour.h>
#include <wx/string.h>

#include "World.h"

namespace pugi
{
class xml_node;
}
class wxTextInputStream;

// Kind of a map record.
enum MapPointType : int
{
    MP_VERTEX = 0,   // vertex of a line or polygon ring
    MP_WAYPOINT = 1, // a point feature of its own
    MP_BREAK = 2,    // ends the current line or feature
    MP_CIRCLE = 3    // a record of a circle: header (radius), centre, perimeter
};

// What an altitude is measured from.
enum AltitudeRef : int
{
    ALTREF_AMSL = 0,  // above mean sea level
    ALTREF_GROUND = 1 // above ground
};

// No altitude.
const double ALT_NO_DATA = -9999.0;
// Latitude and longitude of a break record. A record whose latitude is -900
// or less is not a position.
const double BREAK_COORD = -999.0;

// One map record, copied by value. For the header record of a circle the
// latitude holds the radius in km.
struct MapPoint
{
    double lat = 0.0;
    double lon = 0.0;
    double alt = ALT_NO_DATA;
    MapPointType type = MP_VERTEX;
    wxString name;
    wxColour colour{0, 0, 0}; // ColourBlack
    AltitudeRef altitudeRef = ALTREF_AMSL;
};

// One KML style: only its colours are kept.
struct KMLStyle
{
    wxString id;
    // For an entry made from a StyleMap: the identifier (without "#") that
    // its "normal" pair names; empty for an entry made from a Style.
    wxString styleUrl;
    wxColour lineColour{255, 0, 0};
    wxColour labelColour{255, 0, 0};
    wxColour polyColour{255, 255, 255};
};

// The KML styles of a map list, in the order in which they were read.
class KMLStyleList : public std::list<KMLStyle>
{
public:
    virtual ~KMLStyleList() = default;

    // Looks an identifier up (exact match, first entry wins), following the
    // styleUrl references of style maps; false when the identifier or a
    // referenced entry does not exist.
    bool FindStyle(const wxString& id, KMLStyle& out) const;
};

// The kind of geometry whose "coordinates" the KML reader is reading.
enum KMLCoordinatesKind : int
{
    KML_POINT = 0,
    KML_LINESTRING = 1,
    KML_LINEARRING = 2
};

class MapList : public std::list<MapPoint>
{
public:
    MapList();
    virtual ~MapList();

    // ---- state (public: the readers, writers and their callers use it) ----
    wxString fileName;          // file last loaded, or saved as maplist text
    wxColour defaultColour;     // lineColour returns to it at every load
    bool newFeature;            // the next data point starts a new feature
    bool breakEachPoint;        // maplist "L" mode
    MapPointType pointType;     // type given to the records a reader adds
    bool star;                  // maplist "S" mode
    wxColour lineColour;        // colour given to new records
    wxColour labelColour;       // KML label colour of the current placemark
    wxColour polyColour;        // KML polygon colour of the current placemark
    double radius;              // circle radius in km (maplist "R")
    MapPoint hub;               // hub of the current star
    AMGDatum datum;             // datum of the AMG text reader
    AltitudeRef altitudeRef;    // reference given to new records
    bool geoJSONGroundAlt;      // the GeoJSON writer wrote an altitude above ground
    bool clampToGround;         // KML altitude mode state
    wxString placemarkName;     // name of the KML placemark being read
    KMLStyleList styles;        // KML styles of the file being read
    double placemarkElevation;  // elevation from the KML placemark's extended data

    // ---- files of any format ----
    // Reads a GIS file into the list, replacing its records; the format is
    // chosen by the extension (any letter case).
    bool LoadFile(const wxString& fileName);
    // The start-of-load reset that every reader performs first.
    void BeginLoad(const wxString& fileName);
    // Writes the list in the format that the extension chooses; the header
    // becomes comment lines. Failures are logged.
    void SaveData(const wxString& fileName, const wxString& header);

    // ---- list operations ----
    // Appends a break unless the list is empty or already ends with one.
    void AddBreak();
    // Appends a circle (header, centre, 361 perimeter points) between breaks;
    // a radius of 0 or less adds nothing but a break.
    void AddCircle(double lat, double lon, double radiusKm, const wxColour& colour,
                   const wxString& name, double alt, AltitudeRef altitudeRef);
    // Bounding box; 0, 1, 0, 1 when nothing counts.
    void GetExtent(double& minLon, double& maxLon, double& minLat, double& maxLat) const;
    // Whether any record that is not a break has an altitude.
    bool HasAltitude() const;
    // Altitude (above sea level) of the nearest record that has one; false
    // when there is none or the position lies outside the box.
    bool GetNearestAltitude(double lat, double lon, double& alt) const;

    // ---- maplist text ----
    // Applies one line of maplist text; true when the load must stop.
    bool AddFromString(const wxString& line);

    // ---- AMG text ----
    bool LoadAMGFile(const wxString& fileName);
    // Parses one line, reading continuation lines from the stream; true
    // when the load must stop.
    bool AddFromAMGString(const wxString& line, wxTextInputStream& stream);

    // ---- GPX ----
    bool LoadGPX(const wxString& fileName);
    bool AddGPXWaypoint(pugi::xml_node element, MapPointType type);

    // ---- KML reader ----
    bool LoadKML(const wxString& fileName);
    bool LoadKMLFeature(pugi::xml_node node);
    bool LoadKMLPlacemark(pugi::xml_node node);
    bool LoadKMLGeometry(pugi::xml_node node, bool keepAltitudeMode);
    bool LoadKMLPolygon(pugi::xml_node node);
    bool LoadKMLCoordinates(pugi::xml_node node, KMLCoordinatesKind kind);
    bool LoadKMLTrack(pugi::xml_node node, bool joined);
    bool LoadKMLExtendedData(pugi::xml_node node);
    // Clean-up of a placemark name; `cdata` tells that the text came from a
    // CDATA block (which the XML library hands over without its markers).
    static wxString CleanKMLText(const wxString& text, bool cdata = false);

    // ---- KML styles ----
    bool LoadKMLStyle(pugi::xml_node node, wxString& id);
    bool LoadKMLStyleMap(pugi::xml_node node);
    bool DecodeKMLColorElement(pugi::xml_node node, wxColour& colour);
    wxString ApplyKMLStyleUrl(const wxString& text);

    // ---- KML writer ----
    void SaveKML(const wxString& fileName, const wxString& header);

    // ---- OSM ----
    bool LoadOSM(const wxString& fileName);

    // ---- GeoJSON reader ----
    bool LoadGeoJSON(const wxString& fileName);
    bool LoadJSONFeature(const nlohmann::ordered_json& feature);
    bool LoadJSONGeometry(const nlohmann::ordered_json& geometry, const wxColour& colour,
                          const wxString& name);
    bool LoadJSONCoordinates(const nlohmann::ordered_json& coordinates, int type,
                             const wxColour& colour, const wxString& name);
    static wxColour GetJSONColour(const nlohmann::ordered_json& object);
    static wxString GetJSONName(const nlohmann::ordered_json& object);

    // ---- GeoJSON writer ----
    void SaveGeoJSON(const wxString& fileName, const wxString& header);
    nlohmann::ordered_json MakeJSONPosition(const MapPoint& point);
    static nlohmann::ordered_json MakeJSONPointFeature(const nlohmann::ordered_json& position,
                                                       const wxString& name,
                                                       const wxColour& colour);
    static nlohmann::ordered_json MakeJSONMultiPointFeature(
        const nlohmann::ordered_json& coordinates, const wxColour& colour);
    static nlohmann::ordered_json MakeJSONMultiLineStringFeature(
        const nlohmann::ordered_json& coordinates, const wxColour& colour);
    void AppendJSONGreatCircle(nlohmann::ordered_json& positions, const MapPoint& from,
                               const MapPoint& to);

private:
    // Applies a command line (already trimmed) of the maplist command set,
    // in which an empty line is a break; false when the line is not one of
    // those commands.
    bool ApplyCommand(const wxString& line);
    // Places one parsed data point as the reading state says (star, circle,
    // lone point or plain record).
    void PlacePoint(const MapPoint& point);
    // The maplist text reader and writer.
    bool LoadMapListText(const wxString& fileName);
    void SaveMapListText(const wxString& fileName, const wxString& header);
    // LoadJSONGeometry at a given depth of GeometryCollections, which is
    // bounded.
    bool LoadJSONGeometryAt(const nlohmann::ordered_json& geometry, const wxColour& colour,
                            const wxString& name, int depth);
};

// ---- free routines of the formats ----
// KML writer: appends one placemark for `record` and returns its
// "coordinates" element; the colour text "aabbggrr".
pugi::xml_node WriteKMLPlacemark(pugi::xml_node parent, const MapPoint& record, bool isLine);
wxString KMLColourText(const wxColour& colour);

// GeoJSON reader: the type names, indexed by their type code, and the code
// of a type name (-1 when it is none of them).
extern const wxString GeoJSONTypeNames[9];
int GetGeoJSONType(const wxString& text);

// File-dialog texts of GIS files.
extern const wxString MapListInputFilter;
extern const wxString MapListOutputFilter;
extern const wxString MapListExtension;
