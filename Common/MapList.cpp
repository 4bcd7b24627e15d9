/*
 * Picks the reader or writer for a GIS file from its extension and implements the list operations
 * shared by every format: breaks, circles, the bounding box and the nearest-altitude lookup.
 * Records form features separated by MP_BREAK records, and AddBreak never appends two in a row. A
 * circle is stored as a header record (radius in its latitude), then a centre, then 361 perimeter
 * points, with a break on each side. GetExtent skips breaks and circle headers. GetNearestAltitude
 * uses that box to reject far positions before it scans every record with VincentyInverse.
 */
#include "MapList.h"

#include <algorithm>
#include <cmath>
#include <wx/filename.h>

#include "LogHelper.h"
#include "NumericRoutines.h"
#include "vmxFileCommon.h"

// File-dialog wildcard text: description and pattern pairs joined by "|". The first entry groups
// every extension that LoadFile handles, including .txt and .csv, which it reads as maplist text.
const wxString MapListInputFilter(
    wxS("All Recognised Files|*.maplist.txt;*.maplist;*.txt;*.csv;*.gpx;*.kml;*.osm;*.json;"
        "*.geojson;*.amg|MapList Files (*.maplist)|*.maplist.txt;*.maplist|Text Files "
        "(*.txt)|*.txt|Comma Separated (*.csv)|*.csv|GPS eXchange Format (*.gpx)|*.gpx|Keyhole "
        "Markup Format (*.kml)|*.kml|OpenStreetMap XML (*.osm)|*.osm|GeoJSON Format "
        "(*.json)|*.json;*.geojson|AMG List Format (*.amg)|*.amg|All Files (*.*)|*.*"));
// Only maplist text, KML and GeoJSON are offered, because SaveData has no other writer; .txt and
// .csv names are written as maplist text.
const wxString MapListOutputFilter(
    wxS("MapList Files (*.maplist)|*.maplist|MapList Text Files (*.maplist.txt)|*.maplist.txt|"
        "Text Files (*.txt)|*.txt|Comma Separated (*.csv)|*.csv|Keyhole Markup Format "
        "(*.kml)|*.kml|GeoJSON Format (*.json)|*.json"));
const wxString MapListExtension(wxS("maplist"));

namespace
{
// The formats that have their own reader or writer; every other extension
// is maplist text.
enum FileFormat
{
    // The fallback for every extension that is not listed below, so .txt, .csv and unknown
    // extensions all reach the maplist text reader and writer.
    FORMAT_MAPLIST,
    FORMAT_AMG,
    FORMAT_GPX,
    FORMAT_KML,
    FORMAT_OSM,
    FORMAT_GEOJSON
};

// The format of a file name, by its extension in any letter case.
FileFormat FormatOf(const wxString& fileName)
{
    // Lower-casing makes "Track.GPX" and "track.gpx" choose the same reader.
    wxString ext = vmFileCommon::GetExtension(fileName).Lower();
    if (ext == "amg")
        return FORMAT_AMG;
    if (ext == "gpx")
        return FORMAT_GPX;
    if (ext == "kml")
        return FORMAT_KML;
    if (ext == "osm")
        return FORMAT_OSM;
    if (ext == "json" || ext == "geojson")
        return FORMAT_GEOJSON;
    return FORMAT_MAPLIST;
}

// The header of a circle: an MP_CIRCLE record after a break or a record of
// another type (the first record of a list counts as following a break).
bool IsCircleHeader(MapPointType type, MapPointType previous)
{
    // The first record of each consecutive MP_CIRCLE run is the header, which holds the radius
    // instead of a latitude. This only works because AddCircle puts a break on each side of a
    // circle; two circles with no break between them would read as one header.
    return type == MP_CIRCLE && previous != MP_CIRCLE;
}
} // namespace

// pointType starts as MP_VERTEX here, but BeginLoad sets it to MP_WAYPOINT before any reader runs.
MapList::MapList()
    : defaultColour(ColourWhite),
      newFeature(false),
      breakEachPoint(false),
      pointType(MP_VERTEX),
      star(false),
      lineColour(ColourWhite),
      labelColour(ColourGrey),
      polyColour(ColourGrey),
      radius(0.0),
      datum(DATUM_AGD66),
      altitudeRef(ALTREF_AMSL),
      geoJSONGroundAlt(false),
      clampToGround(false),
      placemarkElevation(ALT_NO_DATA)
{
}

MapList::~MapList() = default;

// Resets only the per-load reading state. Datum, label and polygon colours, clampToGround,
// placemarkName and styles keep their previous values across loads.
void MapList::BeginLoad(const wxString& name)
{
    breakEachPoint = false;
    star = false;
    newFeature = true;
    pointType = MP_WAYPOINT;
    altitudeRef = ALTREF_AMSL;
    radius = 0.0;
    lineColour = defaultColour;
    clear();
    fileName = name;
}

// A missing file is reported before anything changes, so the current records survive a failed
// open.
bool MapList::LoadFile(const wxString& name)
{
    if (!wxFileName::FileExists(name))
    {
        vmFileCommon::FileNotFoundMessage(name);
        return false;
    }
    lineColour = defaultColour;
    switch (FormatOf(name))
    {
    case FORMAT_AMG:
        return LoadAMGFile(name);
    case FORMAT_GPX:
        return LoadGPX(name);
    case FORMAT_KML:
        return LoadKML(name);
    case FORMAT_OSM:
        return LoadOSM(name);
    case FORMAT_GEOJSON:
        return LoadGeoJSON(name);
    case FORMAT_MAPLIST:
        break;
    }
    // FORMAT_MAPLIST breaks out of the switch to reach this line, so every other extension is read
    // as maplist text.
    return LoadMapListText(name);
}

void MapList::SaveData(const wxString& name, const wxString& header)
{
    // An empty list is logged as an error; an empty file name returns silently.
    if (empty())
    {
        LOG_ERROR("MapList::SaveData", "Found no data to save!  ");
        return;
    }
    if (name.empty())
        return;
    // Only KML and GeoJSON have their own writers. A name ending in gpx, osm or amg falls to the
    // default branch and is written as maplist text.
    switch (FormatOf(name))
    {
    case FORMAT_KML:
        SaveKML(name, header);
        return;
    case FORMAT_GEOJSON:
        SaveGeoJSON(name, header);
        return;
    default:
        SaveMapListText(name, header);
        return;
    }
}

void MapList::AddBreak()
{
    // A list never starts with a break.
    if (empty())
        return;
    const MapPoint& last = back();
    // BREAK_COORD is -999, so any record whose latitude is -900 or below already ends the feature
    // and counts as a break.
    if (last.type == MP_BREAK || last.lat <= -900.0)
        return;
    MapPoint b;
    b.lat = BREAK_COORD;
    b.lon = BREAK_COORD;
    b.alt = ALT_NO_DATA;
    b.type = MP_BREAK;
    b.colour = ColourWhite;
    b.altitudeRef = ALTREF_AMSL;
    push_back(b);
}

void MapList::AddCircle(double lat, double lon, double radiusKm, const wxColour& colour,
                        const wxString& name, double alt, AltitudeRef ref)
{
    // The leading break separates the circle from an earlier line. When the radius is invalid,
    // that break is all the call adds.
    AddBreak();
    // The negated test also rejects a NaN radius, which would pass a plain radiusKm <= 0 check.
    if (!(radiusKm > 0.0))
        return;

    // A single fold, used only as the VincentyDirect start point: 190 becomes -170, but 600
    // becomes 240.
    double foldedLon = lon;
    if (foldedLon > 180.0)
        foldedLon -= 360.0;
    if (foldedLon < -180.0)
        foldedLon += 360.0;

    MapPoint p;
    p.type = MP_CIRCLE;
    p.colour = colour;
    p.altitudeRef = ref;

    // Header: the radius in the latitude.
    p.lat = radiusKm;
    p.lon = 0.0;
    p.alt = ALT_NO_DATA;
    push_back(p);

    // Centre, with its longitude as given.
    p.lat = lat;
    p.lon = lon;
    p.alt = alt;
    p.name = name;
    push_back(p);

    // Perimeter, azimuths 0 to 360 inclusive; only the last point is named.
    for (int a = 0; a <= 360; ++a)
    {
        double back = 0.0;
        CWorld::VincentyDirect(lat, foldedLon, a, radiusKm, p.lat, p.lon, back);
        p.name = (a == 360) ? name : wxString();
        push_back(p);
    }
    // The trailing break ends the circle, so the next circle's first record is read as a header
    // again.
    AddBreak();
}

void MapList::GetExtent(double& minLon, double& maxLon, double& minLat, double& maxLat) const
{
    // These values are returned when the list has only breaks and circle headers.
    minLon = 0.0;
    maxLon = 1.0;
    minLat = 0.0;
    maxLat = 1.0;

    bool counted = false;
    // Starting from MP_BREAK makes a circle at the very front of the list count its first record
    // as a header.
    MapPointType previous = MP_BREAK;
    for (const MapPoint& p : *this)
    {
        bool header = IsCircleHeader(p.type, previous);
        previous = p.type;
        if (p.type == MP_BREAK || header)
            continue;

        if (!counted)
        {
            // The first counted record seeds all four bounds, replacing the 0 and 1 defaults.
            minLon = maxLon = p.lon;
            minLat = maxLat = p.lat;
            counted = true;
            continue;
        }
        minLat = std::min(minLat, p.lat);
        maxLat = std::max(maxLat, p.lat);
        // A longitude more than 180 degrees from the box is moved into the box's frame. For
        // example, with a box of 170 to 175 and a point at -178, 170 - (-178) = 348 > 180, so the
        // point becomes 182 and the box grows to 170..182 across the antimeridian.
        double lon = p.lon;
        if (lon - maxLon > 180.0)
            lon -= 360.0;
        else if (minLon - lon > 180.0)
            lon += 360.0;
        minLon = std::min(minLon, lon);
        maxLon = std::max(maxLon, lon);
    }
    // Points spread all around the globe give a span of 360 or more, which is clamped to the whole
    // range of longitude.
    if (counted && maxLon - minLon >= 360.0)
    {
        minLon = -180.0;
        maxLon = 180.0;
    }
}

bool MapList::HasAltitude() const
{
    // Ground-referenced altitudes count here, although GetNearestAltitude skips them, so that
    // method can still return false after this test passes.
    for (const MapPoint& p : *this)
        if (p.type != MP_BREAK && p.alt > ALT_NO_DATA)
            return true;
    return false;
}

bool MapList::GetNearestAltitude(double lat, double lon, double& alt) const
{
    if (!HasAltitude())
        return false;

    double minLon, maxLon, minLat, maxLat;
    GetExtent(minLon, maxLon, minLat, maxLat);
    // The latitude is checked directly, because latitudes are never unwrapped.
    if (lat < minLat || lat > maxLat)
        return false;
    // The box may reach beyond -180 or 180 (a list across the antimeridian):
    // look for the position in the box's own frame.
    bool inside = false;
    // For example, with a box of 170..182, a longitude of -179 is shifted by +360 to 181 and falls
    // inside.
    for (double shift : {0.0, 360.0, -360.0})
        if (lon + shift >= minLon && lon + shift <= maxLon)
            inside = true;
    if (!inside)
        return false;

    bool found = false;
    alt = ALT_NO_DATA;
    // A record is chosen only if its VincentyInverse distance is below this starting value.
    double best = 30000.0;
    for (const MapPoint& p : *this)
    {
        // Circle headers are skipped too, because AddCircle stores them with ALT_NO_DATA.
        if (p.type == MP_BREAK || p.altitudeRef == ALTREF_GROUND || p.alt == ALT_NO_DATA)
            continue;
        double azimuth, backAzimuth, distance;
        CWorld::VincentyInverse(lat, lon, p.lat, p.lon, azimuth, backAzimuth, distance);
        // The comparison is strict, so on a tie the earlier record in the list keeps the place.
        if (distance < best)
        {
            best = distance;
            alt = p.alt;
            found = true;
        }
    }
    return found;
}
