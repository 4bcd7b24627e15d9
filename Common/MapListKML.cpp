// KML reader: placemarks with their geometry, names, altitude modes and
// extended-data elevation, however deeply nested in documents and folders;
// and the colour side of KML, its styles and style maps.
#include "MapList.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "CNumber.h"
#include "LogHelper.h"
#include "MapListXML.h"
#include "NumericRoutines.h"
#include "vmxFileCommon.h"

using MapListXML::Attribute;
using MapListXML::Name;
using MapListXML::Offset;
using MapListXML::Text;

namespace
{
// Exact, case-sensitive comparison of the element name with any namespace prefix kept, so a track
// matches only as "gx:Track".
bool Is(pugi::xml_node node, const char* name)
{
    return std::strcmp(node.name(), name) == 0;
}

bool IsContainer(pugi::xml_node node)
{
    return Is(node, "Document") || Is(node, "Folder");
}

// The altitude mode rule: clamped to the ground above sea level unless the
// text asks for heights above ground or absolute heights (case-sensitive
// substring test, so the sea-floor modes keep the clamped default).
void ApplyAltitudeMode(MapList& list, const wxString& text)
{
    // An empty text, as the geometry and polygon readers pass, simply restores this default before
    // each geometry.
    list.altitudeRef = ALTREF_AMSL;
    list.clampToGround = true;
    if (text.Contains("relativeToGround"))
    {
        list.altitudeRef = ALTREF_GROUND;
        list.clampToGround = false;
    }
    else if (text.Contains("absolute"))
        list.clampToGround = false;
}

// Reads the decimal number at text[i] (after white space; 0 when there is
// none) and returns the index just past it (i itself when there is none).
// `text` ends with a NUL, so the scan never runs past its end.
size_t ReadNumber(const std::wstring& text, size_t i, double& value)
{
    const wchar_t* start = text.c_str() + i;
    const wchar_t* end = start;
    ParseNumberPrefix(start, value, &end);
    return i + static_cast<size_t>(end - start);
}

// gx:interpolate: "1" and "true" join the tracks, "0", "false" and an empty
// text keep them apart; any other text joins them unless it begins with 0.
bool InterpolateFlag(wxString text)
{
    // Both ends are trimmed first, so " 1 " joins the tracks; "yes" joins them too, while "0.5"
    // and "01" keep them apart.
    text.Trim(true).Trim(false);
    if (text.empty() || text == "false")
        return false;
    if (text == "true")
        return true;
    return text[0] != '0';
}

// A style entry that holds the map list's colours as they stand.
KMLStyle CurrentStyle(const MapList& list, const wxString& id, const wxString& styleUrl)
{
    KMLStyle style;
    style.id = id;
    style.styleUrl = styleUrl;
    style.lineColour = list.lineColour;
    style.labelColour = list.labelColour;
    style.polyColour = list.polyColour;
    return style;
}

// One child of "kml", "Document" or "Folder" that is not itself a document
// or folder.
bool LoadKMLLeaf(MapList& list, pugi::xml_node node)
{
    if (Is(node, "Placemark"))
        return list.LoadKMLPlacemark(node);
    if (Is(node, "Style"))
    {
        wxString id;
        if (!list.LoadKMLStyle(node, id))
            return false;
        // A style at this level is reached only through its identifier, so one without an id fails
        // the whole load; a style inside a placemark may go without.
        if (id.empty())
        {
            LOG_ERROR("MapList::LoadKMLFeature", "Invalid Style has no id attribute, at char # %i.",
                      Offset(node));
            return false;
        }
        return true;
    }
    if (Is(node, "StyleMap"))
        return list.LoadKMLStyleMap(node);
    // Any other element is stepped over and counts as success.
    return true;
}
} // namespace

// ---------------------------------------------------------------------------
// Reader

bool MapList::LoadKML(const wxString& name)
{
    BeginLoad(name);
    // Identifiers from an earlier file must not resolve in this one.
    styles.clear();

    pugi::xml_document doc;
    if (!MapListXML::LoadDocument(doc, name, "KML", "kml", "MapList::LoadKML"))
        return false;

    bool ok = true;
    // Reads the children of the root element in order and stops at the first that fails; points
    // read before a failure stay in the list.
    for (pugi::xml_node child = doc.first_child().first_child(); child && ok;
         child = child.next_sibling())
        ok = LoadKMLFeature(child);

    if (!ok)
    {
        LOG_ERROR("MapList::LoadKML", "Error in KML file:\n%s", name);
        return false;
    }
    return true;
}

bool MapList::LoadKMLFeature(pugi::xml_node node)
{
    if (!IsContainer(node))
        return LoadKMLLeaf(*this, node);

    // Documents and folders may nest to any depth: walk them with a stack of
    // our own, one cursor per open level, rather than by recursion. A
    // document or folder without any child node fails.
    if (!node.first_child())
        return false;
    // Each entry is the next child still to read at one open level, the deepest at the back. For
    // Document{Folder{Placemark}, Style} the stack goes [Folder], [Folder, Placemark]; after the
    // placemark its null sibling pops the inner level, the outer cursor moves on to Style, and the
    // last pop empties the stack.
    std::vector<pugi::xml_node> cursors{node.first_child()};
    while (!cursors.empty())
    {
        pugi::xml_node current = cursors.back();
        // A null cursor ends its level; the parent's cursor still points at the container just
        // walked, so it moves to that container's next sibling.
        if (!current)
        {
            cursors.pop_back();
            if (!cursors.empty())
                cursors.back() = cursors.back().next_sibling();
            continue;
        }
        if (IsContainer(current))
        {
            // As at the top, an empty nested document or folder fails the whole load.
            if (!current.first_child())
                return false;
            cursors.push_back(current.first_child());
            continue;
        }
        if (!LoadKMLLeaf(*this, current))
            return false;
        cursors.back() = current.next_sibling();
    }
    return true;
}

bool MapList::LoadKMLPlacemark(pugi::xml_node node)
{
    // The break keeps this placemark's points from joining the previous feature's line, and the
    // resets stop a name, colour or elevation leaking into the next placemark.
    AddBreak();
    placemarkName.clear();
    lineColour = defaultColour;
    labelColour = defaultColour;
    polyColour = defaultColour;
    placemarkElevation = ALT_NO_DATA;

    // Children are read in document order and each geometry takes the name, colours and elevation
    // in effect when it is read, so a style, styleUrl or ExtendedData after a geometry does not
    // reach it.
    bool ok = true;
    for (pugi::xml_node child = node.first_child(); child && ok; child = child.next_sibling())
    {
        if (Is(child, "ExtendedData"))
            ok = LoadKMLExtendedData(child);
        else if (Is(child, "name"))
        {
            wxString text = Text(child);
            if (!text.empty())
            {
                // The XML library hands a CDATA block over without its
                // markers: tell it by the kind of node.
                bool cdata = MapListXML::TextNode(child).type() == pugi::node_cdata;
                // Only the first point of each geometry carries this name.
                placemarkName = CleanKMLText(text, cdata);
            }
        }
        else if (Is(child, "styleUrl"))
            ApplyKMLStyleUrl(Text(child));
        else if (Is(child, "Style"))
        {
            wxString id;
            // An inline style needs no id; when it has one it is also registered for later
            // styleUrls.
            ok = LoadKMLStyle(child, id);
        }
        else if (Is(child, "StyleMap"))
            ok = LoadKMLStyleMap(child);
        else if (Is(child, "Point") || Is(child, "LineString") || Is(child, "LinearRing"))
            ok = LoadKMLGeometry(child, false);
        else if (Is(child, "Polygon"))
            ok = LoadKMLPolygon(child);
        else if (Is(child, "MultiGeometry"))
        {
            // Each part resets the altitude mode; parts other than Point, LineString, LinearRing
            // and Polygon, such as a nested MultiGeometry or a track, fail as unrecognised
            // geometry.
            for (pugi::xml_node part = child.first_child(); part && ok; part = part.next_sibling())
                ok = LoadKMLGeometry(part, false);
        }
        else if (Is(child, "gx:Track"))
            ok = LoadKMLTrack(child, false);
        else if (Is(child, "gx:MultiTrack"))
        {
            // Joined tracks add no breaks of their own, so all tracks of one multi-track form a
            // single line.
            bool joined = InterpolateFlag(Text(child.child("gx:interpolate")));
            for (pugi::xml_node track = child.child("gx:Track"); track && ok;
                 track = track.next_sibling("gx:Track"))
                ok = LoadKMLTrack(track, joined);
        }
    }
    return ok;
}

// keepAltitudeMode is true only for geometry inside a polygon boundary, so it keeps the mode the
// polygon set; the geometry's own altitudeMode element still overrides it.
bool MapList::LoadKMLGeometry(pugi::xml_node node, bool keepAltitudeMode)
{
    AddBreak();
    if (!keepAltitudeMode)
        ApplyAltitudeMode(*this, wxString());

    KMLCoordinatesKind kind;
    // A polygon is handed over before pointType is set; its rings set it themselves.
    if (Is(node, "Polygon"))
        return LoadKMLPolygon(node);
    if (Is(node, "Point"))
    {
        // pointType becomes the type of every record the coordinates reader creates: waypoints for
        // points, vertices for lines and rings.
        pointType = MP_WAYPOINT;
        kind = KML_POINT;
    }
    else if (Is(node, "LineString"))
    {
        pointType = MP_VERTEX;
        kind = KML_LINESTRING;
    }
    else if (Is(node, "LinearRing"))
    {
        pointType = MP_VERTEX;
        kind = KML_LINEARRING;
    }
    else
    {
        LOG_ERROR("MapList::LoadKMLGeometry", "Unrecognised KML Geometry type %s, at char # %i",
                  Name(node), Offset(node));
        return false;
    }

    if (pugi::xml_node mode = node.child("altitudeMode"))
        ApplyAltitudeMode(*this, Text(mode));
    // A geometry without a coordinates element adds nothing and still succeeds.
    if (pugi::xml_node coordinates = node.child("coordinates"))
        return LoadKMLCoordinates(coordinates, kind);
    return true;
}

bool MapList::LoadKMLPolygon(pugi::xml_node node)
{
    AddBreak();
    ApplyAltitudeMode(*this, wxString());

    // A boundary may hold a polygon again, to any depth: the levels are kept
    // on a stack of our own. Each level is a cursor over the children of a
    // polygon or of a boundary.
    struct Level
    {
        pugi::xml_node cursor;
        // True when the cursor runs over the children of an outerBoundaryIs or innerBoundaryIs,
        // false for those of a polygon.
        bool boundary;
    };
    // For Polygon{altitudeMode, outerBoundaryIs{LinearRing}} the mode is applied, the boundary
    // level is pushed, the ring is read keeping that mode, the exhausted boundary level pops and
    // the polygon cursor moves past the boundary.
    std::vector<Level> levels{{node.first_child(), false}};
    while (!levels.empty())
    {
        pugi::xml_node current = levels.back().cursor;
        if (!current)
        {
            levels.pop_back();
            if (!levels.empty())
                levels.back().cursor = levels.back().cursor.next_sibling();
            continue;
        }
        // In a polygon only its altitude mode and boundaries are read; other children such as
        // extrude are stepped over.
        if (!levels.back().boundary)
        {
            // A child of a polygon.
            if (Is(current, "altitudeMode"))
                ApplyAltitudeMode(*this, Text(current));
            else if (Is(current, "outerBoundaryIs") || Is(current, "innerBoundaryIs"))
            {
                levels.push_back({current.first_child(), true});
                continue;
            }
        }
        else if (Is(current, "Polygon"))
        {
            // A polygon in a boundary: read as a geometry that keeps the
            // altitude mode, which starts the polygon afresh.
            AddBreak();
            ApplyAltitudeMode(*this, wxString());
            levels.push_back({current.first_child(), false});
            continue;
        }
        else if (!LoadKMLGeometry(current, true))
            return false;
        levels.back().cursor = current.next_sibling();
    }
    return true;
}

bool MapList::LoadKMLCoordinates(pugi::xml_node node, KMLCoordinatesKind kind)
{
    AddBreak();
    MapPoint record;
    record.name = placemarkName;
    record.type = pointType;
    record.altitudeRef = altitudeRef;
    // Points take the label colour, rings the polygon colour and line strings the line colour.
    record.colour = kind == KML_POINT        ? labelColour
                    : kind == KML_LINEARRING ? polyColour
                                             : lineColour;

    wxString text = Text(node);
    // Newlines become spaces and separators at either end go, so a list ending in a space or comma
    // still parses.
    text.Replace("\n", " ");
    vmFileCommon::TrimLeft(text, " \t,");
    vmFileCommon::TrimRight(text, " \t,");
    if (text.empty())
    {
        LOG_ERROR("MapList::LoadKMLCoordinates", "Empty KML coordinates at char # %i.",
                  Offset(node));
        return false;
    }

    // For "10,20,30 11,21" the first pass reads 10, steps over the comma, reads 20, sees a comma
    // and reads 30, steps over the space; the second reads 11 and 21, reaches the end and leaves
    // the altitude as no data.
    const std::wstring s = text.ToStdWstring();
    const size_t n = s.size();
    size_t i = 0;
    size_t count = 0;
    MapPoint first;
    bool valid = true;
    while (i < n)
    {
        double lon = 0.0, lat = 0.0, alt = ALT_NO_DATA;
        i = ReadNumber(s, i, lon);
        // A longitude with nothing after it, as in "10", fails the whole list.
        if (i >= n)
        {
            valid = false;
            break;
        }
        // The single character after the longitude is stepped over whatever it is.
        ++i; // the comma
        i = ReadNumber(s, i, lat);
        if (i < n)
        {
            if (s[i] == ',')
            {
                i = ReadNumber(s, i + 1, alt);
                if (i < n)
                    ++i;
            }
            else if (s[i] == ' ')
                ++i;
            else
            {
                // After the latitude only a comma or a space may follow; anything else, a tab
                // included, fails.
                valid = false;
                break;
            }
        }
        // In a clamped mode the altitude read from the file is dropped: each point takes the
        // placemark's ExtendedData elevation, or no data.
        if (clampToGround)
            alt = placemarkElevation > ALT_NO_DATA ? placemarkElevation : ALT_NO_DATA;

        MapPoint p = record;
        p.lon = lon;
        p.lat = lat;
        p.alt = alt;
        push_back(p);
        // The first point is kept so a ring can be closed on it.
        if (count++ == 0)
            first = p;
        record.name.clear();
        // A point takes its first tuple only; the rest of the text is ignored.
        if (kind == KML_POINT)
            break;
    }
    // Points read before the bad tuple stay in the list.
    if (!valid)
    {
        LOG_ERROR("MapList::LoadKMLCoordinates", "Invalid KML coordinates format from char # %i.",
                  Offset(node));
        return false;
    }

    // Every ring read is closed.
    if (kind == KML_LINEARRING && count >= 2 && (back().lat != first.lat || back().lon != first.lon))
    {
        MapPoint closing = first;
        closing.name.clear();
        closing.colour = polyColour;
        push_back(closing);
    }
    AddBreak();
    return true;
}

bool MapList::LoadKMLTrack(pugi::xml_node node, bool joined)
{
    if (!joined)
        AddBreak();
    // The track's points keep their own altitudes whatever the mode says.
    ApplyAltitudeMode(*this, Text(node.child("altitudeMode")));

    // All when values are gathered first so each gx:coord pairs with the one at its position,
    // whose text becomes the point's name.
    std::vector<wxString> whens;
    for (pugi::xml_node when = node.child("when"); when; when = when.next_sibling("when"))
        whens.push_back(Text(when));
    if (whens.empty())
    {
        LOG_ERROR("MapList::LoadKMLTrack", "No valid <when> elements in <gx:track>, at char # %i",
                  Offset(node));
        return false;
    }

    MapPoint record;
    record.type = MP_VERTEX;
    record.colour = lineColour;
    record.altitudeRef = altitudeRef;

    bool ok = true;
    size_t used = 0;
    for (pugi::xml_node coord = node.child("gx:coord"); coord; coord = coord.next_sibling("gx:coord"))
    {
        if (used >= whens.size())
        {
            LOG_ERROR("MapList::LoadKMLTrack",
                      "Number of <gx:coord> elements exceeds number of <when> elements, at char # %i",
                      Offset(node));
            ok = false;
            break;
        }
        // A gx:coord holds "lon lat alt"; each value is read and one separator stepped over, so a
        // missing value, altitude included, stays 0.
        const std::wstring s = Text(coord).ToStdWstring();
        double values[3] = {0.0, 0.0, 0.0};
        size_t i = 0;
        for (double& value : values)
        {
            i = ReadNumber(s, i, value);
            if (i < s.size())
                ++i;
        }
        MapPoint p = record;
        p.lon = values[0];
        p.lat = values[1];
        p.alt = values[2];
        p.name = whens[used++];
        push_back(p);
    }
    // Points already pushed stay in the list whichever count is larger.
    if (ok && used < whens.size())
    {
        LOG_ERROR("MapList::LoadKMLTrack",
                  "Number of <when> elements exceeds number of <gx:coord> elements, at char # %i",
                  Offset(node));
        ok = false;
    }

    // The closing break is added even on failure.
    if (!joined)
        AddBreak();
    return ok;
}

bool MapList::LoadKMLExtendedData(pugi::xml_node node)
{
    // The first Data named ELEVATION in any letter case decides; an empty value leaves no data,
    // and later matches are never looked at.
    placemarkElevation = ALT_NO_DATA;
    for (pugi::xml_node data = node.child("Data"); data; data = data.next_sibling("Data"))
    {
        if (Attribute(data, "name").CmpNoCase("ELEVATION") != 0)
            continue;
        wxString value = Text(data.child("value"));
        if (!value.empty())
            placemarkElevation = StringToDoubleC(value);
        break;
    }
    return true;
}

wxString MapList::CleanKMLText(const wxString& text, bool cdata)
{
    static const wxString marker("<![CDATA[");
    wxString result = text;
    bool markup = cdata;
    if (!markup)
    {
        // Plain text may still hold a literal CDATA opening; everything up to and including it
        // goes, so "Intro <![CDATA[<b>Hill</b>]]>" keeps "<b>Hill</b>]]>" before the closing
        // marker is cut.
        size_t at = result.find(marker);
        if (at != wxString::npos)
        {
            result.erase(0, at + marker.length());
            markup = true;
        }
    }
    // Only text known to hold markup is cut at "]]>" and passed to HTMLToText; plain text keeps
    // its angle brackets.
    if (markup)
    {
        vmFileCommon::TrimLeft(result, " \t\n,");
        if (!result.empty())
        {
            size_t end = result.find("]]>");
            if (end != wxString::npos)
                result.erase(end);
            vmFileCommon::HTMLToText(result);
        }
    }
    result.Replace("\n", " ");
    vmFileCommon::TrimLeft(result, " \t,");
    vmFileCommon::TrimRight(result, " \t,");
    return result;
}

// ---------------------------------------------------------------------------
// Styles

bool KMLStyleList::FindStyle(const wxString& id, KMLStyle& out) const
{
    // The first entry of an identifier is the one that counts.
    auto firstOf = [this](const wxString& wanted) -> const KMLStyle* {
        for (const KMLStyle& style : *this)
            if (style.id == wanted)
                return &style;
        return nullptr;
    };

    const KMLStyle* entry = firstOf(id);
    if (!entry)
        return false;
    out = *entry;
    // A plain style has no styleUrl and needs no chain.
    if (entry->styleUrl.empty())
        return true;

    // A style map: follow its chain, with an index of the first entries so
    // that a long chain stays quick. A chain that comes back to an entry it
    // has visited is a cycle and finds nothing.
    std::unordered_map<wxString, const KMLStyle*> index;
    // emplace keeps the first entry of each identifier, matching the linear search above.
    for (const KMLStyle& style : *this)
        index.emplace(style.id, &style);
    std::unordered_set<const KMLStyle*> visited{entry};
    // out is overwritten at each step, so the end of the chain, an entry without styleUrl,
    // supplies the colours: map A pointing to B pointing to style C gives C. For A to B to A,
    // false comes back with out holding B.
    while (!entry->styleUrl.empty())
    {
        auto found = index.find(entry->styleUrl);
        if (found == index.end())
            return false;
        entry = found->second;
        if (!visited.insert(entry).second)
            return false;
        out = *entry;
    }
    return true;
}

bool MapList::DecodeKMLColorElement(pugi::xml_node node, wxColour& colour)
{
    // The reset comes first, so a style part without a color element restores the default colour
    // and still succeeds.
    colour = defaultColour;
    pugi::xml_node color = node.child("color");
    if (!color)
        return true;
    wxString text = Text(color);
    if (text.empty())
    {
        LOG_ERROR("MapList::DecodeKMLColorElement", "Invalid KML Style Color element. at char #: %i",
                  Offset(color));
        return false;
    }
    // aabbggrr
    int alpha = vmFileCommon::NextHexByte(text);
    int blue = vmFileCommon::NextHexByte(text);
    int green = vmFileCommon::NextHexByte(text);
    int red = vmFileCommon::NextHexByte(text);
    colour = wxColour(red, green, blue, alpha);
    return true;
}

bool MapList::LoadKMLStyle(pugi::xml_node node, wxString& id)
{
    // Colours go straight into the list's current colours, so an inline style applies at once to
    // the placemark being read.
    id = Attribute(node, "id");
    bool ok = true;
    for (pugi::xml_node child = node.first_child(); child && ok; child = child.next_sibling())
    {
        if (Is(child, "LineStyle"))
            ok = DecodeKMLColorElement(child, lineColour);
        else if (Is(child, "LabelStyle"))
            ok = DecodeKMLColorElement(child, labelColour);
        else if (Is(child, "PolyStyle"))
            ok = DecodeKMLColorElement(child, polyColour);
    }
    if (!ok)
    {
        id.clear();
        return false;
    }
    if (!id.empty())
        styles.push_back(CurrentStyle(*this, id, wxString()));
    return true;
}

bool MapList::LoadKMLStyleMap(pugi::xml_node node)
{
    wxString id = Attribute(node, "id");
    if (id.empty())
    {
        LOG_ERROR("MapList::LoadKMLStyleMap", "KML StyleMap missing id, at char #: %i", Offset(node));
        return false;
    }
    // Only pairs keyed "normal" count, and their key must come before their styleUrl; other pairs
    // are ignored.
    for (pugi::xml_node pair = node.child("Pair"); pair; pair = pair.next_sibling("Pair"))
    {
        bool normal = false;
        for (pugi::xml_node child = pair.first_child(); child; child = child.next_sibling())
        {
            if (Is(child, "key"))
                normal = Text(child) == "normal";
            else if (Is(child, "styleUrl") && normal)
            {
                // Resolving the target also applies its colours now; the entry stores the target
                // id as its styleUrl so FindStyle follows it later.
                wxString target = ApplyKMLStyleUrl(Text(child));
                if (target.empty())
                {
                    LOG_ERROR("MapList::LoadKMLStyleMap", "Invalid KML styleUrl, at char #: %i",
                              Offset(pair));
                    return false;
                }
                styles.push_back(CurrentStyle(*this, id, target));
                normal = false;
            }
        }
    }
    return true;
}

wxString MapList::ApplyKMLStyleUrl(const wxString& text)
{
    wxString url = text;
    url.Trim(true).Trim(false);
    // Only local references count: " #red " gives "red", while any other text gives an empty id
    // and leaves the colours alone.
    if (!url.StartsWith("#"))
        return wxString();
    wxString id = url.Mid(1);
    KMLStyle style;
    // An id with no style found is still returned, with the colours unchanged.
    if (!id.empty() && styles.FindStyle(id, style))
    {
        labelColour = style.labelColour;
        lineColour = style.lineColour;
        polyColour = style.polyColour;
    }
    return id;
}
