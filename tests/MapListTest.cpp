// The map list: breaks, circles, the bounding box, altitude queries and the
// choice of file format by extension.
#include "MapListTestHelpers.h"
#include "NumericRoutines.h"
#include "World.h"

#include <cmath>
#include <wx/filename.h>

namespace
{
MapPoint Point(double lat, double lon, double alt = ALT_NO_DATA, MapPointType type = MP_WAYPOINT,
               AltitudeRef ref = ALTREF_AMSL)
{
    MapPoint p;
    p.lat = lat;
    p.lon = lon;
    p.alt = alt;
    p.type = type;
    p.altitudeRef = ref;
    return p;
}

// Returns the third output of CWorld::VincentyInverse and drops both azimuths; the circle tests
// compare it with the radius given to AddCircle, in kilometres.
double DistanceKm(double lat1, double lon1, double lat2, double lon2)
{
    double az, back, d;
    CWorld::VincentyInverse(lat1, lon1, lat2, lon2, az, back, d);
    return d;
}
} // namespace

// The fixture derives from LogTest, so each test can read the errors the code under test records
// through TestLog().
class MapListTest : public LogTest
{
};

// A fresh list is empty with these colours, datum and point type, while a bare MapPoint defaults
// to black with no altitude.
TEST_F(MapListTest, NewListHasItsDefaults)
{
    MapList list;
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.defaultColour, ColourWhite);
    EXPECT_EQ(list.lineColour, ColourWhite);
    EXPECT_EQ(list.labelColour, ColourGrey);
    EXPECT_EQ(list.polyColour, ColourGrey);
    EXPECT_EQ(list.pointType, MP_VERTEX);
    EXPECT_EQ(list.datum, DATUM_AGD66);
    EXPECT_EQ(list.placemarkElevation, ALT_NO_DATA);
    EXPECT_FALSE(list.newFeature);
    MapPoint p;
    EXPECT_EQ(p.colour, ColourBlack);
    EXPECT_EQ(p.alt, ALT_NO_DATA);
    EXPECT_EQ(p.type, MP_VERTEX);
    EXPECT_EQ(MapListExtension, "maplist");
}

// AddBreak adds nothing to an empty list and nothing after a break, so a list never starts with a
// break and never holds two in a row.
TEST_F(MapListTest, BreaksNeverLeadAndNeverRepeat)
{
    MapList list;
    list.AddBreak();
    EXPECT_TRUE(list.empty());

    list.push_back(Point(-33, 151));
    list.AddBreak();
    // The second call finds a break already last and adds nothing, so the size stays 2.
    list.AddBreak();
    ASSERT_EQ(list.size(), 2u);
    const MapPoint& b = list.back();
    EXPECT_EQ(b.type, MP_BREAK);
    EXPECT_EQ(b.lat, BREAK_COORD);
    EXPECT_EQ(b.lon, BREAK_COORD);
    EXPECT_EQ(b.alt, ALT_NO_DATA);
    EXPECT_EQ(b.colour, ColourWhite);
    EXPECT_TRUE(b.name.empty());

    // A record that is not a position (latitude -900 or less) takes no break.
    list.push_back(Point(-900, 0));
    // The last record is not a position, so no break follows it and the size stays at 1 point, 1
    // break and the -900 record.
    list.AddBreak();
    EXPECT_EQ(list.size(), 3u);
}

TEST_F(MapListTest, CircleOfTwoKilometres)
{
    MapList list;
    list.AddCircle(-33.0, 151.0, 2.0, ColourRed, "Mast", 50.0, ALTREF_GROUND);
    // r holds the list's records in order, as the helper returns them.
    std::vector<MapPoint> r = Records(list);
    // header, centre, 361 perimeter points, closing break
    ASSERT_EQ(r.size(), 364u);
    // Every record from the header to the last perimeter point carries the circle type, colour and
    // reference; only the closing break differs.
    for (size_t i = 0; i < 363; ++i)
    {
        EXPECT_EQ(r[i].type, MP_CIRCLE) << i;
        EXPECT_EQ(r[i].colour, ColourRed) << i;
        EXPECT_EQ(r[i].altitudeRef, ALTREF_GROUND) << i;
    }
    EXPECT_EQ(r[363].type, MP_BREAK);

    // The header holds the radius in its latitude field, here 2.0, with longitude 0 and no
    // altitude or name.
    EXPECT_EQ(r[0].lat, 2.0);
    EXPECT_EQ(r[0].lon, 0.0);
    EXPECT_EQ(r[0].alt, ALT_NO_DATA);
    EXPECT_TRUE(r[0].name.empty());

    EXPECT_EQ(r[1].lat, -33.0);
    EXPECT_EQ(r[1].lon, 151.0);
    EXPECT_EQ(r[1].alt, 50.0);
    EXPECT_EQ(r[1].name, "Mast");

    // The perimeter runs from r[2] to r[362]: 361 points in 1-degree steps, so r[2+k] lies at
    // azimuth k and the last point repeats the first to close the ring.
    const MapPoint& first = r[2];
    const MapPoint& last = r[362];
    EXPECT_EQ(first.lat, last.lat);
    EXPECT_EQ(first.lon, last.lon);
    // Azimuth 0 is due north, so the first point has a higher latitude and the centre's longitude.
    EXPECT_GT(first.lat, -33.0);
    EXPECT_NEAR(first.lon, 151.0, 1e-9);
    // The 1e-4 tolerance is 10 cm on a 2 km radius.
    EXPECT_NEAR(DistanceKm(-33.0, 151.0, first.lat, first.lon), 2.0, 1e-4);
    EXPECT_NEAR(DistanceKm(-33.0, 151.0, r[92].lat, r[92].lon), 2.0, 1e-4); // azimuth 90
    EXPECT_GT(r[92].lon, 151.0);
    // Every perimeter point takes the centre's altitude of 50; only the last one, r[362], also
    // takes the name.
    for (size_t i = 2; i < 362; ++i)
    {
        EXPECT_TRUE(r[i].name.empty()) << i;
        EXPECT_EQ(r[i].alt, 50.0) << i;
    }
    EXPECT_EQ(last.name, "Mast");
}

TEST_F(MapListTest, CircleWithoutRadiusAddsNothing)
{
    MapList list;
    // A radius of zero or less adds no circle at all.
    list.AddCircle(-33.0, 151.0, 0.0, ColourRed, "x", 0.0, ALTREF_AMSL);
    list.AddCircle(-33.0, 151.0, -1.0, ColourRed, "x", 0.0, ALTREF_AMSL);
    EXPECT_TRUE(list.empty());

    // After a point only the break that ends it is added.
    list.push_back(Point(-33, 151));
    list.AddCircle(-33.0, 151.0, 0.0, ColourRed, "x", 0.0, ALTREF_AMSL);
    // The zero-radius call still ends the point with a break, shown as the trailing "|".
    EXPECT_EQ(Describe(list), "P -33,151 |");
}

TEST_F(MapListTest, CircleBeyondTheAntimeridianKeepsItsCentre)
{
    MapList list;
    // The centre at 181 lies past the antimeridian; only the perimeter is wrapped into range.
    list.AddCircle(-10.0, 181.0, 1.0, ColourBlue, "", ALT_NO_DATA, ALTREF_AMSL);
    std::vector<MapPoint> r = Records(list);
    ASSERT_EQ(r.size(), 364u);
    EXPECT_EQ(r[1].lon, 181.0);
    // Due north of 181 is 181 - 360 = -179.
    EXPECT_NEAR(r[2].lon, -179.0, 1e-9);
    // r[100] lies at azimuth 98, and its distance is measured from the wrapped centre at -179.
    EXPECT_NEAR(DistanceKm(-10.0, -179.0, r[100].lat, r[100].lon), 1.0, 1e-4);
}

// Each case loads its records into a fresh list and compares the four GetExtent outputs with the
// expected box.
TEST_F(MapListTest, ExtentTable)
{
    struct Case
    {
        const char* what;
        std::vector<MapPoint> records;
        double minLon, maxLon, minLat, maxLat;
    };
    MapPoint brk;
    brk.type = MP_BREAK;
    brk.lat = brk.lon = BREAK_COORD;
    // In the east case the first point at 179 is kept and -179 becomes 181, giving 179 to 181. In
    // the west case -179 is kept and 179 becomes -181. Longitudes 0 to 510 span 510 degrees, which
    // is at least 360, so the box spans -180 to 180.
    const Case cases[] = {
        {"empty", {}, 0, 1, 0, 1},
        {"one point", {Point(-33, 151)}, 151, 151, -33, -33},
        {"breaks are skipped", {Point(-33, 151), brk, Point(-34, 152)}, 151, 152, -34, -33},
        {"east across the antimeridian", {Point(-10, 179), Point(-11, -179)}, 179, 181, -11, -10},
        {"west across the antimeridian", {Point(-10, -179), Point(-11, 179)}, -181, -179, -11, -10},
        // Nothing that counts: the empty list's box, not a box of garbage.
        {"only a circle header", {Point(5, 0, ALT_NO_DATA, MP_CIRCLE)}, 0, 1, 0, 1},
        {"only breaks", {brk}, 0, 1, 0, 1},
        {"a span of 360 or more",
         {Point(0, 0), Point(1, 170), Point(2, 340), Point(3, 510)}, -180, 180, 0, 3},
    };
    for (const Case& c : cases)
    {
        MapList list;
        for (const MapPoint& p : c.records)
            list.push_back(p);
        // Setting the outputs to -1 first makes a case fail if GetExtent leaves any of them unset.
        double a = -1, b = -1, d = -1, e = -1;
        list.GetExtent(a, b, d, e);
        EXPECT_EQ(a, c.minLon) << c.what;
        EXPECT_EQ(b, c.maxLon) << c.what;
        EXPECT_EQ(d, c.minLat) << c.what;
        EXPECT_EQ(e, c.maxLat) << c.what;
    }
}

// The header's latitude field holds the radius of 2, yet only the centre and perimeter fix the
// box.
TEST_F(MapListTest, ExtentOfACircleLeavesOutItsRadius)
{
    MapList list;
    list.AddCircle(-33.0, 151.0, 2.0, ColourRed, "", ALT_NO_DATA, ALTREF_AMSL);
    double minLon, maxLon, minLat, maxLat;
    list.GetExtent(minLon, maxLon, minLat, maxLat);
    // About 0.018 degrees of latitude and 0.0215 of longitude either way.
    EXPECT_NEAR(maxLat, -33.0 + 0.018, 0.001);
    EXPECT_NEAR(minLat, -33.0 - 0.018, 0.001);
    EXPECT_NEAR(minLon, 151.0 - 0.0215, 0.001);
    EXPECT_NEAR(maxLon, 151.0 + 0.0215, 0.001);

}

// Breaks and records with no altitude do not count. Any real altitude does, even a negative one
// measured from the ground.
TEST_F(MapListTest, HasAltitude)
{
    MapList list;
    EXPECT_FALSE(list.HasAltitude());
    list.push_back(Point(-33, 151));
    list.AddBreak();
    EXPECT_FALSE(list.HasAltitude());
    list.push_back(Point(-33, 151, -100.0, MP_VERTEX, ALTREF_GROUND));
    EXPECT_TRUE(list.HasAltitude());
}

// The query must lie inside the box of the records. The answer comes from the nearest record with
// an ALTREF_AMSL altitude, so the ground record at 999 and the record with no altitude are passed
// over.
TEST_F(MapListTest, NearestAltitude)
{
    MapList list;
    list.push_back(Point(-33.0, 151.0, 100.0));
    list.push_back(Point(-33.5, 151.5, 200.0));
    list.push_back(Point(-33.2, 151.2, 999.0, MP_WAYPOINT, ALTREF_GROUND)); // not above sea level
    list.push_back(Point(-33.3, 151.3));                                    // no altitude
    list.AddBreak();

    double alt = 0;
    EXPECT_TRUE(list.GetNearestAltitude(-33.1, 151.1, alt));
    EXPECT_EQ(alt, 100.0);
    // The query is 0.21 from -33.5 in each axis but 0.29 from -33.0, so it picks 200. The nearer
    // record at -33.3 has no altitude and is skipped.
    EXPECT_TRUE(list.GetNearestAltitude(-33.29, 151.29, alt));
    EXPECT_EQ(alt, 200.0);
    // The corners of the box are inside.
    EXPECT_TRUE(list.GetNearestAltitude(-33.5, 151.0, alt));

    // Just outside the box: no answer, alt untouched.
    alt = 123.0;
    EXPECT_FALSE(list.GetNearestAltitude(-32.9999, 151.0, alt));
    EXPECT_FALSE(list.GetNearestAltitude(-33.0, 151.5001, alt));
    EXPECT_EQ(alt, 123.0);

    // Only altitudes above ground: false, with alt set to "no altitude".
    MapList ground;
    ground.push_back(Point(-33.0, 151.0, 10.0, MP_WAYPOINT, ALTREF_GROUND));
    ground.push_back(Point(-34.0, 152.0, 20.0, MP_WAYPOINT, ALTREF_GROUND));
    alt = 5.0;
    // The query lies inside the box but finds only ground altitudes. This case returns false and
    // sets alt to ALT_NO_DATA, unlike a query outside the box.
    EXPECT_FALSE(ground.GetNearestAltitude(-33.5, 151.5, alt));
    EXPECT_EQ(alt, ALT_NO_DATA);

    // No altitude at all: false, alt untouched.
    MapList none;
    none.push_back(Point(-33.0, 151.0));
    alt = 7.0;
    EXPECT_FALSE(none.GetNearestAltitude(-33.0, 151.0, alt));
    EXPECT_EQ(alt, 7.0);
}

// The box runs from -181 to -179 for the west list; a query at 179.1 becomes -180.9 there.
TEST_F(MapListTest, NearestAltitudeAcrossTheAntimeridian)
{
    // The box runs from 179 to 181; positions on either side of the
    // antimeridian lie inside it.
    MapList list;
    list.push_back(Point(-10.0, 179.0, 100.0, MP_VERTEX));
    list.push_back(Point(-10.5, -179.0, 200.0, MP_VERTEX));
    double alt = 0;
    EXPECT_TRUE(list.GetNearestAltitude(-10.4, -179.2, alt));
    EXPECT_EQ(alt, 200.0);
    EXPECT_TRUE(list.GetNearestAltitude(-10.1, 179.5, alt));
    EXPECT_EQ(alt, 100.0);
    // -178.9 becomes 181.1, just past the box's east edge of 181.
    EXPECT_FALSE(list.GetNearestAltitude(-10.1, -178.9, alt));

    MapList west;
    west.push_back(Point(-10.0, -179.0, 300.0, MP_VERTEX));
    west.push_back(Point(-10.5, 179.0, 400.0, MP_VERTEX));
    // -180.9 is nearest the record at 179 (-181), so the answer is 400.
    EXPECT_TRUE(west.GetNearestAltitude(-10.45, 179.1, alt));
    EXPECT_EQ(alt, 400.0);
}

// A failed load returns false and logs the not-found error. The existing records and fileName stay
// as they were.
TEST_F(MapListTest, MissingFileLeavesTheListAlone)
{
    TempDir dir;
    MapList list;
    list.push_back(Point(1, 2));
    list.fileName = "old";
    wxString name = dir.File("nothing.maplist");
    EXPECT_FALSE(list.LoadFile(name));
    EXPECT_TRUE(TestLog().HasError("Error - File not found:\n" + name,
                                   "vmFileCommon::FileNotFoundMessage"))
        << TestLog().Dump();
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(list.fileName, "old");
}

TEST_F(MapListTest, FormatIsChosenByExtensionInAnyCase)
{
    TempDir dir;
    // Upper-case AMG is AMG text: the grid position is converted.
    for (const char* name : {"SITES.AMG", "sites.Amg"})
    {
        MapList list;
        ASSERT_TRUE(LoadBytes(list, dir, name, "55,273741.2966,5796489.7769,Flinders Peak\n"))
            << name << TestLog().Dump();
        // One point plus the break that closes it.
        ASSERT_EQ(list.size(), 2u);
        EXPECT_NEAR(list.front().lat, -37.9510334, 5e-8) << name;
        EXPECT_NEAR(list.front().lon, 144.4248679, 5e-8) << name;
    }
    // Upper-case KML is KML, never maplist text: maplist lines are no KML.
    for (const char* name : {"TRACK.KML", "track.Gpx", "MAP.OSM", "SHAPE.JSON", "a.GeoJSON"})
    {
        MapList list;
        EXPECT_FALSE(LoadBytes(list, dir, name, "-33.86,151.21,58,Sydney Tower\n")) << name;
        EXPECT_TRUE(list.empty()) << name;
    }
    // Other extensions, also "maplist.txt" and none at all, are maplist text.
    for (const char* name : {"a.maplist", "b.maplist.txt", "c.CSV", "d.txt", "noext"})
    {
        MapList list;
        EXPECT_TRUE(LoadBytes(list, dir, name, "-33.86,151.21,58,Sydney Tower\n")) << name;
        EXPECT_EQ(Describe(list), "P -33.86,151.21,58 'Sydney Tower' |") << name;
    }
}

TEST_F(MapListTest, SaveChoosesTheWriterByExtensionInAnyCase)
{
    TempDir dir;
    MapList list;
    list.push_back(Point(-33.5, 151.25, 20.0));
    list.AddBreak();

    // The JSON and GEOJSON extensions are both written as GeoJSON, and KML as KML, whatever their
    // case.
    for (const char* name : {"PEAKS.KML", "peaks.JSON", "peaks.GEOJSON"})
    {
        list.SaveData(dir.File(name), "head");
        std::string bytes = ReadBytes(dir.File(name));
        // Whatever the KML or GeoJSON writer makes of it, it is no maplist text.
        EXPECT_EQ(bytes.find("C,0,0,0"), std::string::npos) << name << bytes;
        EXPECT_EQ(bytes.find("-33.5,151.25"), std::string::npos) << name << bytes;
    }
    for (const char* name : {"peaks.maplist", "PEAKS.TXT", "peaks.maplist.txt", "peaks.csv"})
    {
        list.SaveData(dir.File(name), "");
        // Each line of the maplist text ends in CR LF, after the kBOM prefix. SaveData also stores
        // the path it wrote in fileName.
        EXPECT_EQ(ReadBytes(dir.File(name)), kBOM + "C,0,0,0\r\n-33.5,151.25,20\r\n\r\n\r\n\r\n")
            << name;
        EXPECT_EQ(list.fileName, dir.File(name));
    }
}

// An empty list logs an error and creates no file. An empty name saves nothing, logs nothing and
// leaves fileName empty.
TEST_F(MapListTest, SaveNeedsDataAndAName)
{
    TempDir dir;
    MapList list;
    wxString name = dir.File("empty.maplist");
    list.SaveData(name, "header");
    EXPECT_TRUE(TestLog().HasError("Found no data to save!  ", "MapList::SaveData"))
        << TestLog().Dump();
    EXPECT_FALSE(wxFileName::FileExists(name));

    TestLog().Clear();
    list.push_back(Point(1, 2));
    list.SaveData("", "header");
    EXPECT_TRUE(TestLog().Records().empty()) << TestLog().Dump();
    EXPECT_TRUE(list.fileName.empty());
}
