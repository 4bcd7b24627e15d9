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

// The colour of a record as "r,g,b,a" ("unset" for a colour that is not set).
inline std::string ColourOf(const MapPoint& p)
{
    if (!p.colour.IsOk())
        return "unset";
    char text[32];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", p.colour.Red(), p.colour.Green(),
                  p.colour.Blue(), p.colour.Alpha());
    return text;
}

// Fixture of the reader tests: a temporary folder and a list. Load writes
// the bytes as a file (by default of the reader's own name) and reads it
// through MapList::LoadFile.
class MapListFileTest : public LogTest
{
protected:
    explicit MapListFileTest(const char* defaultName) : defaultName(defaultName) {}

    bool Load(const std::string& bytes) { return LoadBytes(list, dir, defaultName, bytes); }
    bool Load(const std::string& bytes, const char* name) { return LoadBytes(list, dir, name, bytes); }

    TempDir dir;
    MapList list;

private:
    const char* defaultName;
};
