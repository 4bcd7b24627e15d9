// GeoJSON reader and writer of the map list.
#include "MapList.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <nlohmann/json.hpp>
#include <wx/wfstream.h>

#include "LogHelper.h"
#include "NumericRoutines.h"
#include "vmxFileCommon.h"
#include "vmxJSON.h"

using Json = nlohmann::ordered_json;

// The index of each name is its GeoJSONCode, which is what GetGeoJSONType returns.
const wxString GeoJSONTypeNames[9] = {
    wxS("Point"),
    wxS("MultiPoint"),
    wxS("LineString"),
    wxS("MultiLineString"),
    wxS("Polygon"),
    wxS("MultiPolygon"),
    wxS("GeometryCollection"),
    wxS("Feature"),
    wxS("FeatureCollection"),
};

namespace
{
// Type codes of the reader (indices of GeoJSONTypeNames); -1 stands for one
// vertex of a line.
enum GeoJSONCode
{
    // Not a GeoJSON type: it is used internally so that the positions of a LineString become
    // MP_VERTEX records rather than waypoints.
    GJ_VERTEX = -1,
    GJ_POINT = 0,
    GJ_MULTIPOINT = 1,
    GJ_LINESTRING = 2,
    GJ_MULTILINESTRING = 3,
    GJ_POLYGON = 4,
    GJ_MULTIPOLYGON = 5,
    GJ_GEOMETRYCOLLECTION = 6,
    GJ_FEATURE = 7,
    GJ_FEATURECOLLECTION = 8
};

// GeometryCollections inside GeometryCollections deeper than this are
// refused (files in the wild do not nest them at all).
const int kMaxCollectionDepth = 16;

// Most intermediate positions of one segment: a geodesic can span no more
// than 180 degrees of latitude or longitude, one position per degree.
const int kMaxGreatCirclePoints = 180;

const char* kMissingType = "Invalid GeoJSON file: GeoJSON object missing \"type\" member.";
const char* kInvalidPoint = "Invalid GeoJSON file: invalid Point coordinates format.";
const char* kInvalidMultiLine = "Invalid GeoJSON file: invalid MultiLineString coordinates format.";

bool Has(const Json& object, const char* key)
{
    // Returns false for any non-object, so a caller can test a value of any kind without a library
    // exception.
    return object.is_object() && object.find(key) != object.end();
}

const Json& Member(const Json& object, const char* key)
{
    // Precondition: Has(object, key) is true; otherwise this dereferences the end iterator.
    return *object.find(key);
}

bool Finite(const MapPoint& p)
{
    // Only the position is tested; MakeJSONPosition checks the altitude on its own.
    return std::isfinite(p.lat) && std::isfinite(p.lon);
}

// The colour text of the writer, the framework's HTML form: "#RRGGBB", with
// "AA" when not opaque. A colour that is not set has no components; it is
// written as black.
std::string ColourText(const wxColour& colour)
{
    if (!colour.IsOk())
        return "#000000";
    return std::string(colour.GetAsString(wxC2S_HTML_SYNTAX).ToAscii());
}

// "color" and "stroke", both the colour text.
Json ColourProperties(const wxColour& colour)
{
    // Both keys carry the same text. GetJSONColour reads "stroke" first and then "color", so
    // either one restores the colour.
    const std::string colourText = ColourText(colour);
    Json properties = Json::object();
    properties["color"] = colourText;
    properties["stroke"] = colourText;
    return properties;
}

// A feature of one geometry, its members in the order "type", "geometry"
// ("type", "coordinates") and "properties".
Json Feature(const char* geometryType, const Json& coordinates, Json properties)
{
    // ordered_json keeps insertion order, so the members are written in the order they are set
    // here.
    Json geometry = Json::object();
    geometry["type"] = geometryType;
    geometry["coordinates"] = coordinates;
    Json feature = Json::object();
    feature["type"] = "Feature";
    feature["geometry"] = std::move(geometry);
    feature["properties"] = std::move(properties);
    return feature;
}

bool SameColour(const wxColour& a, const wxColour& b)
{
    // An unset colour equals only another unset colour. Alpha is compared too, so the same RGB
    // with a different alpha starts a new colour group in the writer.
    if (a.IsOk() != b.IsOk())
        return false;
    if (!a.IsOk())
        return true;
    return a.Red() == b.Red() && a.Green() == b.Green() && a.Blue() == b.Blue() &&
           a.Alpha() == b.Alpha();
}
} // namespace

int GetGeoJSONType(const wxString& text)
{
    // The match is exact and case-sensitive: "point" gives -1.
    for (int i = 0; i < 9; ++i)
        if (text == GeoJSONTypeNames[i])
            return i;
    return -1;
}

// ---------------------------------------------------------------------------
// Reader

bool MapList::LoadGeoJSON(const wxString& name)
{
    // The list is cleared before the file is opened. A file that cannot be opened leaves an empty
    // list and logs nothing here.
    BeginLoad(name);
    wxFFileInputStream stream(name, wxS("rb"));
    if (!stream.IsOk())
        return false;

    try
    {
        Json doc;
        if (!vmJSON::LoadJSONFromFile(stream, doc))
        {
            LOG_ERROR("MapList::LoadGeoJSON", "Invalid JSON file.");
            return false;
        }
        if (!doc.is_object())
        {
            LOG_ERROR("MapList::LoadGeoJSON", "Invalid JSON file.");
            return false;
        }
        if (!Has(doc, "type"))
        {
            LOG_ERROR("MapList::LoadGeoJSON", kMissingType);
            return false;
        }
        const wxString typeText = vmJSON::GetMemberText("type", doc);
        const int code = GetGeoJSONType(typeText);
        if (code < 0)
        {
            LOG_ERROR("MapList::LoadGeoJSON",
                      "Invalid GeoJSON file: GeoJSON object has invalid type.\n%s\n", typeText);
            return false;
        }
        // A lone Feature is read directly.
        if (code == GJ_FEATURE)
            return LoadJSONFeature(doc);
        if (code == GJ_FEATURECOLLECTION)
        {
            if (!Has(doc, "features"))
            {
                LOG_ERROR("MapList::LoadGeoJSON",
                          "Invalid GeoJSON file: FeatureCollection object missing \"features\" "
                          "member.");
                return false;
            }
            const Json& features = Member(doc, "features");
            if (!features.is_array())
            {
                LOG_ERROR("MapList::LoadGeoJSON",
                          "Invalid GeoJSON file: \"features\" member is not array.");
                return false;
            }
            // Reading stops at the first failing feature; the records of earlier features stay in
            // the list.
            bool result = true;
            for (auto it = features.begin(); result && it != features.end(); ++it)
                result = LoadJSONFeature(*it);
            return result;
        }
        // Codes 0 to 6 mean the document is a bare geometry, which gets the default colour and no
        // name.
        return LoadJSONGeometry(doc, defaultColour, wxString());
    }
    catch (const nlohmann::ordered_json::exception& error)
    {
        // A number too large for a double, for one: the library calls it a
        // range error, not a parse error.
        LOG_ERROR("MapList::LoadGeoJSON", "JSON: %s", vmJSON::LibraryErrorText(error));
        // The library's own text is logged first, followed by the same general message the other
        // failures use.
        LOG_ERROR("MapList::LoadGeoJSON", "Invalid JSON file.");
        return false;
    }
}

bool MapList::LoadJSONFeature(const Json& feature)
{
    if (!feature.is_object())
    {
        LOG_ERROR("MapList::LoadJSONFeature", "Invalid JSON file.");
        return false;
    }
    if (!Has(feature, "type"))
    {
        LOG_ERROR("MapList::LoadJSONFeature", kMissingType);
        return false;
    }
    const wxString typeText = vmJSON::GetMemberText("type", feature);
    // Type codes are not used here: anything but the exact text "Feature" is refused, including a
    // FeatureCollection nested inside "features".
    if (typeText != "Feature")
    {
        LOG_ERROR("MapList::LoadJSONFeature",
                  "Invalid GeoJSON file: Expected a feature object not %s.", typeText);
        return false;
    }
    if (!Has(feature, "geometry"))
    {
        LOG_ERROR("MapList::LoadJSONFeature",
                  "Invalid GeoJSON file: Feature object missing \"geometry\" member.");
        return false;
    }
    const Json& geometry = Member(feature, "geometry");
    // GeoJSON allows a null geometry. Such a feature adds nothing, not even a break, and still
    // counts as success.
    if (geometry.is_null())
        return true;

    // The feature's colour, or the default when the feature has none, is passed down. A geometry
    // with a colour of its own overrides it in LoadJSONGeometryAt.
    wxColour colour = GetJSONColour(feature);
    if (!colour.IsOk())
        colour = defaultColour;
    const bool result = LoadJSONGeometry(geometry, colour, GetJSONName(feature));
    // The break comes even when the geometry failed, so partial records end their feature.
    AddBreak();
    return result;
}

bool MapList::LoadJSONGeometry(const Json& geometry, const wxColour& colour, const wxString& name)
{
    return LoadJSONGeometryAt(geometry, colour, name, 0);
}

bool MapList::LoadJSONGeometryAt(const Json& geometry, const wxColour& colour,
                                 const wxString& name, int depth)
{
    if (!geometry.is_object())
    {
        LOG_ERROR("MapList::LoadJSONGeometry", "Invalid JSON file.");
        return false;
    }
    if (!Has(geometry, "type"))
    {
        LOG_ERROR("MapList::LoadJSONGeometry", kMissingType);
        return false;
    }
    const wxString typeText = vmJSON::GetMemberText("type", geometry);
    const int code = GetGeoJSONType(typeText);
    // This rejects Feature and FeatureCollection (codes 7 and 8) as geometries, along with unknown
    // types (-1).
    if (code < GJ_POINT || code > GJ_GEOMETRYCOLLECTION)
    {
        LOG_ERROR("MapList::LoadJSONGeometry",
                  "Invalid GeoJSON file: Geometry object has invalid type.\n%s\n", typeText);
        return false;
    }

    const char* membersKey = code == GJ_GEOMETRYCOLLECTION ? "geometries" : "coordinates";
    if (!Has(geometry, membersKey))
    {
        if (code == GJ_GEOMETRYCOLLECTION)
            LOG_ERROR("MapList::LoadJSONGeometry",
                      "Invalid GeoJSON file: GeometryCollection object missing \"geometries\" "
                      "member.");
        else
            LOG_ERROR("MapList::LoadJSONGeometry",
                      "Invalid GeoJSON file: Geometry object missing \"coordinates\" member.");
        return false;
    }
    const Json& members = Member(geometry, membersKey);
    if (!members.is_array())
    {
        if (code == GJ_GEOMETRYCOLLECTION)
            LOG_ERROR("MapList::LoadJSONGeometry",
                      "Invalid GeoJSON file: \"geometries\" member is not array.");
        else
            LOG_ERROR("MapList::LoadJSONGeometry",
                      "Invalid GeoJSON file: \"coordinates\" member is not array.");
        return false;
    }
    // An empty coordinates or geometries array adds nothing and counts as success.
    if (members.empty())
        return true;

    // Properties on the geometry win over those inherited. For example, a red feature whose
    // geometry has "stroke" set to blue is drawn blue, and a geometry with no name takes the
    // feature's name.
    wxColour ownColour = GetJSONColour(geometry);
    if (!ownColour.IsOk())
        ownColour = colour;
    wxString ownName = GetJSONName(geometry);
    if (ownName.empty())
        ownName = name;

    if (code != GJ_GEOMETRYCOLLECTION)
    {
        const bool result = LoadJSONCoordinates(members, code, ownColour, ownName);
        AddBreak();
        return result;
    }

    // The top collection has depth 0. A collection at depth 16, the seventeenth nested level, is
    // refused, and members read before it remain.
    if (depth >= kMaxCollectionDepth)
    {
        LOG_ERROR("MapList::LoadJSONGeometry",
                  "Invalid GeoJSON file: GeometryCollection objects nested deeper than %d "
                  "levels.",
                  kMaxCollectionDepth);
        return false;
    }
    bool result = true;
    for (auto it = members.begin(); result && it != members.end(); ++it)
    {
        // Every member receives the collection's colour and name, so each member of a named
        // collection carries the name. A break separates the members.
        result = LoadJSONGeometryAt(*it, ownColour, ownName, depth + 1);
        AddBreak();
    }
    return result;
}

bool MapList::LoadJSONCoordinates(const Json& coordinates, int type, const wxColour& colour,
                                  const wxString& name)
{
    // Null coordinates add nothing and count as success. A value that is neither null nor an array
    // fails without a log.
    if (coordinates.is_null())
        return true;
    if (!coordinates.is_array())
        return false;

    // A position is [lon, lat] or [lon, lat, alt].
    if (type == GJ_VERTEX || type == GJ_POINT)
    {
        MapPoint p;
        p.type = type == GJ_VERTEX ? MP_VERTEX : MP_WAYPOINT;
        p.colour = colour;
        if (!name.empty())
            p.name = name;
        if (coordinates.size() < 2)
        {
            LOG_ERROR("MapList::LoadJSONCoordinates", kInvalidPoint);
            return false;
        }
        const Json& lon = coordinates[0];
        const Json& lat = coordinates[1];
        // A value that is not a number becomes -999, which fails the lower-bound test below. The
        // test rejects a longitude below -360 or a latitude below -90.
        p.lon = lon.is_number() ? lon.get<double>() : -999.0;
        p.lat = lat.is_number() ? lat.get<double>() : -999.0;
        if (p.lon < -360.0 || p.lat < -90.0)
        {
            LOG_ERROR("MapList::LoadJSONCoordinates", kInvalidPoint);
            return false;
        }
        // A non-numeric third element leaves the altitude unset. Elements after the third are
        // ignored.
        if (coordinates.size() > 2 && coordinates[2].is_number())
            p.alt = coordinates[2].get<double>();
        // The altitude reference is always set to AMSL, because GeoJSON carries no altitude
        // reference.
        p.altitudeRef = ALTREF_AMSL;
        push_back(p);
        return true;
    }

    const char* message = nullptr;
    int elementCode = 0;
    bool breakAfterEach = true;
    // Each type is read as an array of the next simpler type. MultiPoint holds Points, with a
    // break after each. LineString holds vertices, with one break at the end. MultiLineString and
    // Polygon hold LineStrings, so each polygon ring becomes its own line. MultiPolygon holds
    // Polygons.
    switch (type)
    {
    case GJ_MULTIPOINT:
        message = "Invalid GeoJSON file: invalid MultiPoint coordinates format.";
        elementCode = GJ_POINT;
        break;
    case GJ_LINESTRING:
        message = "Invalid GeoJSON file: invalid LineString coordinates format.";
        elementCode = GJ_VERTEX;
        breakAfterEach = false;
        break;
    case GJ_MULTILINESTRING:
    case GJ_POLYGON:
        message = kInvalidMultiLine;
        elementCode = GJ_LINESTRING;
        break;
    case GJ_MULTIPOLYGON:
        message = kInvalidMultiLine;
        elementCode = GJ_POLYGON;
        break;
    // Only GeometryCollection and the Feature codes reach this branch; they have no coordinates to
    // read here.
    default:
        return true;
    }

    // The name lands on the first element only.
    wxString nameInForce = name;
    bool result = true;
    for (auto it = coordinates.begin(); result && it != coordinates.end(); ++it)
    {
        // The message names the enclosing type. Reading stops, but the records added so far
        // remain.
        if (!it->is_array())
        {
            LOG_ERROR("MapList::LoadJSONCoordinates", message);
            result = false;
        }
        else if (!it->empty())
        {
            // For example, MultiLineString [[[0,0],[1,1]],[[2,2]]] gives vertices (0,0) and (1,1),
            // then a break from the LineString, then (2,2) and a break. The break after each
            // element is then a no-op.
            result = LoadJSONCoordinates(*it, elementCode, colour, nameInForce);
            if (breakAfterEach)
                AddBreak();
        }
        // The name is cleared even after an empty element, so an empty first element drops the
        // name altogether.
        nameInForce.clear();
    }
    if (!breakAfterEach)
        AddBreak();
    return result;
}

wxColour MapList::GetJSONColour(const Json& object)
{
    // A default-constructed wxColour is not IsOk(), and callers use that to mean "no colour
    // given".
    wxColour colour;
    wxString text;
    if (Has(object, "properties"))
    {
        const Json& properties = Member(object, "properties");
        // "stroke" is preferred over "color", matching the two keys the writer emits.
        text = vmJSON::GetMemberText("stroke", properties);
        if (text.empty())
            text = vmJSON::GetMemberText("color", properties);
    }
    // The framework reads "#RRGGBBAA" as well, the form the writer gives a
    // colour that is not opaque.
    if (!text.empty())
        colour.Set(text);
    return colour;
}

wxString MapList::GetJSONName(const Json& object)
{
    // The first of "name", "title" and "description" that is not empty.
    auto firstText = [](const Json& holder) {
        for (const char* key : {"name", "title", "description"})
        {
            wxString text = vmJSON::GetMemberText(key, holder);
            if (!text.empty())
                return text;
        }
        return wxString();
    };
    // The object's own members are tried first, then those inside its "properties".
    wxString text = firstText(object);
    if (text.empty() && Has(object, "properties"))
        text = firstText(Member(object, "properties"));
    // The name is cut at the two characters "/n", not at a newline. For example, "Hut/nopen"
    // becomes "Hut".
    size_t cut = text.find("/n");
    if (cut != wxString::npos)
        text.Truncate(cut);
    vmFileCommon::HTMLToText(text);
    return text;
}

// ---------------------------------------------------------------------------
// Writer

Json MapList::MakeJSONPosition(const MapPoint& point)
{
    // GeoJSON puts longitude before latitude.
    Json position = Json::array();
    position.push_back(point.lon);
    position.push_back(point.lat);
    // An unset or non-finite altitude leaves a two-element position.
    if (point.alt > ALT_NO_DATA && std::isfinite(point.alt))
    {
        position.push_back(point.alt);
        // This is a side effect: SaveGeoJSON clears the flag and reads it after writing, to warn
        // that ground-referenced altitudes were saved as plain values.
        if (point.altitudeRef == ALTREF_GROUND)
            geoJSONGroundAlt = true;
    }
    return position;
}

Json MapList::MakeJSONPointFeature(const Json& position, const wxString& name,
                                   const wxColour& colour)
{
    Json properties = ColourProperties(colour);
    // The name goes under all three keys that GetJSONName tries, so the reader finds it whichever
    // key it checks.
    if (!name.empty())
    {
        const std::string text = vmJSON::ToLibraryText(name);
        properties["name"] = text;
        properties["title"] = text;
        properties["description"] = text;
    }
    return Feature("Point", position, std::move(properties));
}

Json MapList::MakeJSONMultiPointFeature(const Json& coordinates, const wxColour& colour)
{
    return Feature("MultiPoint", coordinates, ColourProperties(colour));
}

Json MapList::MakeJSONMultiLineStringFeature(const Json& coordinates, const wxColour& colour)
{
    Json style = ColourProperties(colour);
    Json feature = Feature("MultiLineString", coordinates, style);
    // The same colour properties are also copied into a top-level "style" member.
    feature["style"] = std::move(style);
    return feature;
}

void MapList::AppendJSONGreatCircle(Json& positions, const MapPoint& from, const MapPoint& to)
{
    // One intermediate position per whole degree that the segment spans.
    // Far-off coordinates (a latitude of 1e9 read from a file) count as the
    // widest possible segment instead of millions of positions.
    const double latSpan = std::fabs(to.lat - from.lat);
    const double lonSpan = std::fabs(to.lon - from.lon);
    int n = 0;
    if (std::isfinite(latSpan) && std::isfinite(lonSpan))
    {
        // Clamping to 1000 before rounding keeps huge spans from overflowing the int.
        int dLat = RoundToInt(std::min(latSpan, 1000.0));
        int dLon = RoundToInt(std::min(lonSpan, 1000.0));
        // A longitude span over 180 degrees is measured the short way round. For example, 179 to
        // -179 gives 358, so dLon becomes 2.
        if (dLon > 180)
            dLon = 360 - dLon;
        // n is the number of sub-segments, so n - 1 positions are added. For example, (0,0) to
        // (3,10) gives dLat 3 and dLon 10, so n is 10 and positions are placed at 1/10 to 9/10 of
        // the distance.
        n = std::min(std::max(dLat, dLon), kMaxGreatCirclePoints);
    }

    // When both spans round to 1 degree or less, only the end point is appended.
    if (n > 1)
    {
        double azimuth = 0.0, backAzimuth = 0.0, distance = 0.0;
        CWorld::VincentyInverse(from.lat, from.lon, to.lat, to.lon, azimuth, backAzimuth,
                                distance);
        // If the geodesic cannot be computed, the segment falls back to a straight line to the end
        // point.
        if (std::isfinite(azimuth) && std::isfinite(distance))
        {
            for (int i = 1; i < n; ++i)
            {
                MapPoint p;
                double back = 0.0;
                CWorld::VincentyDirect(from.lat, from.lon, azimuth, i * distance / n, p.lat,
                                       p.lon, back);
                if (!Finite(p))
                    continue;
                // Intermediate positions are written with altitude 0, whatever the altitudes of
                // the two ends.
                p.alt = 0.0;
                p.altitudeRef = ALTREF_AMSL;
                positions.push_back(MakeJSONPosition(p));
            }
        }
    }
    // The start position is not appended, because it is already the last entry of the run.
    positions.push_back(MakeJSONPosition(to));
}

void MapList::SaveGeoJSON(const wxString& name, const wxString& header)
{
    // The flag is cleared before the early returns, so a stale value from an earlier save is never
    // seen.
    geoJSONGroundAlt = false;
    if (empty())
    {
        LOG_ERROR("MapList::SaveGeoJSON", "Found no data to save!");
        return;
    }
    if (name.empty())
        return;

    Json doc = Json::object();
    if (!header.empty())
    {
        wxString text = header;
        // Any "//" inside the header is removed, and the text is stored under a "//" member. That
        // member comes first because ordered_json keeps insertion order.
        text.Replace("//", "");
        doc["//"] = vmJSON::ToLibraryText(text);
    }
    doc["type"] = "FeatureCollection";

    Json features = Json::array();
    Json points = Json::array();
    Json lines = Json::array();
    // run holds the positions of the current line. lines and points collect the lines and lone
    // positions of the current colour until flush writes them.
    Json run = Json::array();
    // Records whose colour equals this starting white trigger no flush when they appear first.
    wxColour colour(255, 255, 255);
    // previous is the last record added to a run, and it is the start of the next geodesic
    // segment.
    MapPoint previous;
    // Waypoints and named records collect here and are written last, each as its own Point
    // feature.
    MapList pointList;

    auto closeRun = [&]() {
        // A run of a single position cannot form a line, so it becomes a member of the MultiPoint.
        if (run.size() >= 2)
            lines.push_back(std::move(run));
        else if (run.size() == 1)
            points.push_back(std::move(run[0]));
        run = Json::array();
    };
    // Each colour group yields at most two features: a MultiPoint, then a MultiLineString.
    auto flush = [&]() {
        if (!points.empty())
            features.push_back(MakeJSONMultiPointFeature(points, colour));
        if (!lines.empty())
            features.push_back(MakeJSONMultiLineStringFeature(lines, colour));
        points = Json::array();
        lines = Json::array();
    };
    // A record joins the run: as its first position, or along the geodesic
    // from the previous one.
    auto extendRun = [&](const MapPoint& p) {
        if (run.empty())
            run.push_back(MakeJSONPosition(p));
        else
            AppendJSONGreatCircle(run, previous, p);
        previous = p;
    };

    for (auto it = begin(); it != end(); ++it)
    {
        const MapPoint& p = *it;
        if (p.type == MP_BREAK)
        {
            closeRun();
            continue;
        }
        // A position that is no number (a failed computation) cannot be
        // written: the library would make it null. The header record of a
        // circle holds the radius, which is checked with the circle.
        if (p.type != MP_CIRCLE && !Finite(p))
            continue;
        // A colour change ends the current line and writes the groups gathered so far, so each
        // feature has exactly one colour.
        if (!SameColour(p.colour, colour))
        {
            closeRun();
            flush();
            colour = p.colour;
        }

        // A waypoint neither joins nor ends the current run: a line continues across it, and the
        // waypoint appears only as a Point.
        if (p.type == MP_WAYPOINT)
        {
            pointList.push_back(p);
            continue;
        }
        if (p.type == MP_CIRCLE)
        {
            // The header record itself is never written, because its latitude holds the radius.
            closeRun();
            auto record = std::next(it);
            if (record == end())
                break;
            // Runs of the circle take the centre's colour.
            colour = record->colour;
            // Centre and perimeter up to the record before the closing
            // break; that last record is not written (it repeats the
            // perimeter's first point) but named, it becomes a point.
            for (;;)
            {
                // The run starts at the centre, so the written line goes out from the centre to
                // the first perimeter point and then around the ring.
                auto after = std::next(record);
                if (after == end() || after->type == MP_BREAK)
                {
                    if (Finite(*record))
                        previous = *record;
                    if (!record->name.empty() && Finite(*record))
                        pointList.push_back(*record);
                    // it is left on the closing break, or on the last record at the end of the
                    // list, so the loop's ++it moves past the circle.
                    it = after == end() ? record : after;
                    break;
                }
                if (Finite(*record))
                    extendRun(*record);
                record = after;
            }
            // Unlike closeRun, this keeps even a run of one position as a line.
            if (!run.empty())
                lines.push_back(std::move(run));
            run = Json::array();
            continue;
        }

        extendRun(p);
        // Named vertices stay in their line and are also written as Points.
        if (!p.name.empty())
            pointList.push_back(p);
    }
    // This writes the last run and the last colour group, which no break or colour change has
    // closed.
    closeRun();
    flush();

    // Point features follow every line feature, each in its record's own colour.
    for (const MapPoint& p : pointList)
        features.push_back(MakeJSONPointFeature(MakeJSONPosition(p), p.name, p.colour));
    doc["features"] = std::move(features);

    if (!vmJSON::SaveJSONToFile(doc, 3, wxFileName(name)))
        LOG_ERROR("MapList::SaveGeoJSON", "Failed to save GeoJSON output file.");
    // The warning is logged whether or not the file was saved.
    if (geoJSONGroundAlt)
        LOG_ERROR("MapList::SaveGeoJSON",
                  "Warning: GeoJSON cannot differentiate altitude above sea level (AMSL) versus "
                  "altitude above ground.\nApp assumes GeoJSON values are all AMSL, but data "
                  "contains some altitudes reference to ground.\nConsider saving as maplist or "
                  "kml file instead.");
}
