// GPX reader: waypoints become single points, each route and each track
// segment a line.
#include "MapList.h"

#include <cstring>

#include "CNumber.h"
#include "LogHelper.h"
#include "MapListXML.h"
#include "NumericRoutines.h"

using MapListXML::Offset;
using MapListXML::Text;

bool MapList::LoadGPX(const wxString& name)
{
    // The list is cleared first. If the document cannot be loaded the list is empty, and if a
    // point fails later the records read before it remain.
    BeginLoad(name);

    pugi::xml_document doc;
    if (!MapListXML::LoadDocument(doc, name, "GPX", "gpx", "MapList::LoadGPX"))
        return false;

    bool ok = true;
    // Only the direct children of the root element are visited. Unknown tags skip the trailing
    // AddBreak through the continue.
    for (pugi::xml_node child = doc.first_child().first_child(); child && ok;
         child = child.next_sibling())
    {
        const char* tag = child.name();
        if (std::strcmp(tag, "wpt") == 0)
        {
            AddBreak();
            // Waypoints take the default colour, routes blue and tracks red. Every point copies
            // lineColour when it is added.
            lineColour = defaultColour;
            ok = AddGPXWaypoint(child, MP_WAYPOINT);
        }
        else if (std::strcmp(tag, "rte") == 0)
        {
            AddBreak();
            lineColour = ColourBlue;
            for (pugi::xml_node pt = child.child("rtept"); pt && ok; pt = pt.next_sibling("rtept"))
                ok = AddGPXWaypoint(pt, MP_VERTEX);
        }
        else if (std::strcmp(tag, "trk") == 0)
        {
            AddBreak();
            lineColour = ColourRed;
            for (pugi::xml_node seg = child.child("trkseg"); seg && ok;
                 seg = seg.next_sibling("trkseg"))
            {
                // A break before and after each segment turns every segment into a line of its
                // own. AddBreak drops the duplicate breaks this creates.
                AddBreak();
                for (pugi::xml_node pt = seg.child("trkpt"); pt && ok;
                     pt = pt.next_sibling("trkpt"))
                    ok = AddGPXWaypoint(pt, MP_VERTEX);
                AddBreak();
            }
        }
        else
            continue;
        AddBreak();
    }

    // The first failing point ends every loop through ok, and the whole load reports failure.
    if (!ok)
    {
        LOG_ERROR("MapList::LoadGPX", "Error in GPX file:\n%s", name);
        return false;
    }
    return true;
}

bool MapList::AddGPXWaypoint(pugi::xml_node element, MapPointType type)
{
    const char* latText = element.attribute("lat").value();
    const char* lonText = element.attribute("lon").value();
    // pugixml returns an empty value for a missing attribute, so a missing lat or lon fails the
    // whole load, not just this point.
    if (*latText == '\0' || *lonText == '\0')
    {
        LOG_ERROR("MapList::AddGPXWaypoint", "Invalid GPX Point element. at char #: %i",
                  Offset(element));
        return false;
    }

    MapPoint point;
    point.lat = StringToDoubleC(latText);
    point.lon = StringToDoubleC(lonText);
    point.type = type;
    point.colour = lineColour;
    point.alt = ALT_NO_DATA;
    point.altitudeRef = ALTREF_AMSL;

    // An empty ele element leaves the point without an altitude.
    if (pugi::xml_node ele = element.child("ele"))
    {
        wxString text = Text(ele);
        if (!text.empty())
            point.alt = StringToDoubleC(text);
    }
    if (pugi::xml_node nameNode = element.child("name"))
        point.name = Text(nameNode);

    push_back(point);
    return true;
}
