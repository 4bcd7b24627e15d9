// OSM reader: named nodes become single points, every way a line through
// the nodes it refers to.
#include "MapList.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "CNumber.h"
#include "LogHelper.h"
#include "MapListXML.h"

using MapListXML::Attribute;
using MapListXML::Offset;

namespace
{
// The "name" and "ele" tags of a node or way; a later tag of a key wins.
void ReadOSMTags(pugi::xml_node element, wxString& name, double& alt)
{
    for (pugi::xml_node tag = element.child("tag"); tag; tag = tag.next_sibling("tag"))
    {
        const char* key = tag.attribute("k").value();
        if (std::strcmp(key, "name") == 0)
            name = Attribute(tag, "v");
        else if (std::strcmp(key, "ele") == 0)
            alt = StringToDoubleC(tag.attribute("v").value());
    }
}
} // namespace

bool MapList::LoadOSM(const wxString& name)
{
    BeginLoad(name);
    labelColour = defaultColour;

    pugi::xml_document doc;
    if (!MapListXML::LoadDocument(doc, name, "OSM", "osm", "MapList::LoadOSM"))
        return false;
    pugi::xml_node osm = doc.first_child();

    // Node pass: every node's record by its identifier (UTF-8 text, compared
    // exactly); a later node of the same identifier replaces the earlier one.
    std::unordered_map<std::string, MapPoint> nodes;
    for (pugi::xml_node node = osm.child("node"); node; node = node.next_sibling("node"))
    {
        const char* latText = node.attribute("lat").value();
        const char* lonText = node.attribute("lon").value();
        wxString id = Attribute(node, "id");
        if (*latText == '\0' || *lonText == '\0' || id.empty())
        {
            LOG_ERROR("MapList::LoadOSM", "Invalid OSM node elements. at char #: %i", Offset(node));
            LOG_ERROR("MapList::LoadOSM", "Error in OSM file:\n%s", name);
            return false;
        }
        MapPoint record;
        record.lat = StringToDoubleC(latText);
        record.lon = StringToDoubleC(lonText);
        record.alt = ALT_NO_DATA;
        record.type = MP_VERTEX;
        record.colour = lineColour;
        record.altitudeRef = ALTREF_AMSL;
        ReadOSMTags(node, record.name, record.alt);
        nodes[std::string(id.utf8_str())] = record;

        if (!record.name.empty())
        {
            MapPoint point = record;
            point.type = MP_WAYPOINT;
            point.colour = labelColour;
            push_back(point);
            AddBreak();
        }
    }
    if (nodes.empty())
    {
        LOG_ERROR("MapList::LoadOSM", "Found no valid OSM node elements.");
        LOG_ERROR("MapList::LoadOSM", "Error in OSM file:\n%s", name);
        return false;
    }

    // Way pass: each way a line through the nodes it names.
    bool ok = true;
    for (pugi::xml_node way = osm.child("way"); way && ok; way = way.next_sibling("way"))
    {
        AddBreak();
        wxString wayName;
        double wayAlt = ALT_NO_DATA;
        ReadOSMTags(way, wayName, wayAlt);

        bool firstVertex = true;
        for (pugi::xml_node nd = way.child("nd"); nd; nd = nd.next_sibling("nd"))
        {
            wxString ref = Attribute(nd, "ref");
            auto found = ref.empty() ? nodes.end() : nodes.find(std::string(ref.utf8_str()));
            if (found == nodes.end())
            {
                LOG_ERROR("MapList::LoadOSM", "Invalid OSM way node ref. at char #: %i", Offset(nd));
                ok = false;
                break;
            }
            MapPoint vertex = found->second;
            if (firstVertex)
                vertex.name = wayName;
            if (wayAlt > ALT_NO_DATA)
                vertex.alt = wayAlt;
            push_back(vertex);
            firstVertex = false;
        }
    }
    AddBreak();

    if (!ok)
    {
        LOG_ERROR("MapList::LoadOSM", "Error in OSM file:\n%s", name);
        return false;
    }
    return true;
}
