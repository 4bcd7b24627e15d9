// Small helpers of the map list tests: a compact text of a list's records
// and loading a text file made on the spot.
#pragma once
#include <cstdio>
#include <string>
#include <vector>
#include <wx/string.h>

#include "MapList.h"
#include "NumericRoutines.h"
#include "TestSupport.h"

// A record made on the spot.
inline MapPoint Rec(double lat, double lon, MapPointType type = MP_VERTEX,
                    const wxColour& colour = ColourRed, double alt = ALT_NO_DATA,
                    const wxString& name = wxString(), AltitudeRef ref = ALTREF_AMSL)
{
    MapPoint p;
    p.lat = lat;
    p.lon = lon;
    p.type = type;
    p.colour = colour;
    p.alt = alt;
    p.name = name;
    p.altitudeRef = ref;
    return p;
}

// One record as text: "|" for a break, else a type letter (V vertex,
// P waypoint, C circle), the position, ",alt" when it has one, " G" when
// the altitude is above ground, and the name in single quotes.
inline std::string DescribePoint(const MapPoint& p)
{
    if (p.type == MP_BREAK)
        return "|";
    const char* letters = "VPBC";
    std::string s(1, letters[p.type & 3]);
    char buf[96];
    std::snprintf(buf, sizeof buf, " %.10g,%.10g", p.lat, p.lon);
    s += buf;
    if (p.alt != ALT_NO_DATA)
    {
        std::snprintf(buf, sizeof buf, ",%.10g", p.alt);
        s += buf;
    }
    if (p.altitudeRef == ALTREF_GROUND)
        s += " G";
    if (!p.name.empty())
        s += " '" + std::string(p.name.utf8_str()) + "'";
    return s;
}

// All records, separated by blanks.
inline std::string Describe(const MapList& list)
{
    std::string out;
    for (const MapPoint& p : list)
    {
        if (!out.empty())
            out += " ";
        out += DescribePoint(p);
    }
    return out;
}

// The records as a vector, for indexed checks.
inline std::vector<MapPoint> Records(const MapList& list)
{
    return std::vector<MapPoint>(list.begin(), list.end());
}

// Writes `bytes` as the file `name` in the folder and loads it.
inline bool LoadBytes(MapList& list, const TempDir& dir, const wxString& name,
                      const std::string& bytes)
{
    return list.LoadFile(dir.Write(name, bytes));
}
