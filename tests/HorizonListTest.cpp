// The horizon list: normalising, raising by segments, interpolation, the
// highest point, the peaks map and the horizon CSV byte for byte.
#include "CNumber.h"
#include "HorizonList.h"
#include "NumericRoutines.h"
#include "TestSupport.h"
#include "World.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <locale.h>
#include <unistd.h>
#include <vector>
#include <wx/filename.h>

namespace
{
// A number with its trailing fraction zeros removed: 350, 4.924, -0.25.
std::string Num(double value)
{
    // FormatC with "%.4f" always gives four decimals, so dropping trailing zeros and then a bare
    // dot turns "350.0000" into "350" and "4.9240" into "4.924". The expected strings of every
    // case below are written in this short form.
    std::string text = FormatC("%.4f", value);
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    // A value that rounds to zero from below, such as -0.00001, prints as "-0.0000" and trims to
    // "-0". It is reported as "0" so that the sign of a vanished value does not show.
    return text == "-0" ? "0" : text;
}

// "azimuth:elevation:label:distance" per point, "none" for NO_DISTANCE.
std::string Point(const HorizonPoint& p)
{
    // The fields keep the order of the expected strings. The label is written as it stands, so an
    // empty label shows as "::". Only the exact NO_DISTANCE value prints as "none".
    return Num(p.azimuth) + ":" + Num(p.elevation) + ":" + p.text.ToStdString() + ":" +
           (p.distance == NO_DISTANCE ? std::string("none") : Num(p.distance));
}

// Joins the points in the list's own order with " | ", so each comparison also checks the order.
// An empty list dumps as "".
std::string Dump(const HorizonList& list)
{
    std::string text;
    for (const HorizonPoint& p : list)
        text += (text.empty() ? "" : " | ") + Point(p);
    return text;
}

// Copies the raw points in order with push_back and does not normalise them, so each case sees
// exactly the input it lists.
HorizonList Make(const std::vector<HorizonPoint>& points)
{
    HorizonList list;
    for (const HorizonPoint& p : points)
        list.push_back(p);
    return list;
}

// Used as an azimuth for a point without a direction, and as a distance that must break a peaks
// line.
const double kInf = std::numeric_limits<double>::infinity();
} // namespace

// ---------------------------------------------------------------------------
// Normalise

TEST(HorizonListNormalise, WrapsRoundsCopiesNorthSortsAndMerges)
{
    // One row of the table: `what` names the case in failure output, `points` is the raw input,
    // and `expected` is the dump after Normalise.
    struct Case
    {
        const char* what;
        std::vector<HorizonPoint> points;
        const char* expected;
    };
    const Case cases[] = {
        {"wrapped into 0..360", {{370, 1, "a", 5}, {-10, 2, "b", 6}}, "10:1:a:5 | 350:2:b:6"},
        {"359.99999 rounds to 360 and is not copied", {{359.99999, 1, "", 5}}, "360:1::5"},
        {"rounded to 4 decimals", {{12.345678, 1, "", 5}}, "12.3457:1::5"},
        {"720 wraps to 360, then is copied to 0", {{720, 1, "n", 5}},
         "0:1:n:5 | 360:1:n:5"},
        {"-360 wraps to 0, then is copied to 360", {{-360, 1, "n", 5}},
         "0:1:n:5 | 360:1:n:5"},
        {"a huge azimuth wraps without looping", {{1e20, 1, "", 5}, {-1e20, 2, "", 6}},
         "80:2::6 | 280:1::5"},
        {"a point without a direction is dropped", {{kInf, 1, "", 5}, {10, 2, "", 6}},
         "10:2::6"},
        // The 0 point is met first: its copy goes to 360 and the higher wins there.
        {"0 and 360: 360 higher keeps its own",
         {{0, 1, "a", 5}, {180, 0, "", 9}, {360, 2, "b", 7}},
         "0:1:a:5 | 180:0::9 | 360:2:b:7"},
        {"0 and 360: 0 higher is taken at 360",
         {{0, 3, "a", 5}, {180, 0, "", 9}, {360, 2, "b", 7}},
         "0:3:a:5 | 180:0::9 | 360:3:a:5"},
        {"0 and 360: unlabelled 360 takes the label of 0",
         {{0, 1, "a", 5}, {360, 2, "", 7}}, "0:1:a:5 | 360:2:a:7"},
        {"only the first north point is copied", {{0, 1, "a", 5}, {0, 2, "b", 6}},
         "0:2:b:6 | 360:1:a:5"},
        {"equal elevation: first label kept, nearer distance",
         {{10, 1, "k", 8}, {10, 1, "x", 3}}, "10:1:k:3"},
        {"equal elevation: empty label takes the second's",
         {{10, 1, "", 3}, {10, 1, "x", 8}}, "10:1:x:3"},
        {"higher second point wins whole", {{10, 1, "k", 3}, {10, 2, "x", 8}}, "10:2:x:8"},
        {"a point without a distance does not erase one",
         {{10, 2, "k", 4}, {10, 2, "", NO_DISTANCE}, {10, 1, "", NO_DISTANCE}}, "10:2:k:4"},
        {"equal elevation gives a distance to a point without one",
         {{10, 1, "", NO_DISTANCE}, {10, 1, "", 4}}, "10:1::4"},
        {"a lower point's distance is not taken", {{10, 2, "k", 9}, {10, 1, "x", 3}},
         "10:2:k:9"},
        {"the sort is stable", {{20, 1, "a", 5}, {10, 1, "b", 5}, {20, 1, "c", 5}},
         "10:1:b:5 | 20:1:a:5"},
    };
    // A fresh list per case, so no state carries from one case to the next.
    for (const Case& c : cases)
    {
        HorizonList list = Make(c.points);
        list.Normalise();
        EXPECT_EQ(Dump(list), c.expected) << c.what;
    }
}

// A DEM run gives one point per degree from 0 to 360, so both north azimuths are there before
// Normalise.
TEST(HorizonListNormalise, TheDEMHorizonKeepsBothNorthPoints)
{
    HorizonList list;
    // Only the 0 point stands at 2. The expected 360 point also stands at 2 while the count stays
    // 361, so the higher north point is taken at 360 without adding or dropping a point.
    for (int az = 0; az <= 360; ++az)
        list.push_back({double(az), az == 0 ? 2.0 : 1.0, "", 10.0});
    list.Normalise();
    ASSERT_EQ(list.size(), 361u);
    EXPECT_EQ(Point(list.front()), "0:2::10");
    EXPECT_EQ(Point(list.back()), "360:2::10");
    // A second call changes nothing.
    std::string once = Dump(list);
    // Normalising an already normalised list must give the same dump.
    list.Normalise();
    EXPECT_EQ(Dump(list), once);
}

// ---------------------------------------------------------------------------
// AddSegment

TEST(HorizonListAddSegment, RaisesInsertsAndCrossesNorth)
{
    // Labelled by azimuth so that the output shows which neighbour's label a new point takes.
    const std::vector<HorizonPoint> base = {
        {10, 1, "p10", 10}, {20, 1, "p20", 10}, {30, 1, "p30", 10}};
    // A sparse flat horizon such as the GIS horizons start from.
    const std::vector<HorizonPoint> flat = {{0, 0, "", NO_DISTANCE},
                                            {90, 0, "", NO_DISTANCE},
                                            {180, 0, "", NO_DISTANCE},
                                            {270, 0, "", NO_DISTANCE},
                                            {360, 0, "", NO_DISTANCE}};
    // Shared result of the four ways of writing the 350-to-10 segment at distance 5. At north the
    // chord lies 5·cos10° ≈ 4.924 away, and the elevation is the mean of the ends, 2.
    const char* flatNorth = "0:2:L:4.924 | 10:2:L:5 | 90:0::none | 180:0::none | "
                            "270:0::none | 350:2:L:5 | 360:2:L:4.924";
    struct Case
    {
        const char* what;
        std::vector<HorizonPoint> points;
        // The two ends of the segment. Every call passes "L" as the label for the points it raises
        // or adds.
        HorizonPoint a, b;
        const char* expected;
    };
    // Worked distance for "below": the chord from 10° to 20°, both 10 away, has its midpoint at
    // 15°, 10·cos5° ≈ 9.9619 away. At 12° the chord is 9.9619/cos3° ≈ 9.9756 away. "Past the last
    // point" works the same way: 3·cos7.5°/cos2.5° ≈ 2.9772 at 30°.
    const Case cases[] = {
        {"empty list: the two ends, labelled", {}, {15, 4, "x", 3}, {5, 2, "y", 3},
         "5:2:L:3 | 15:4:L:3"},
        {"between two points, above", base, {12, 5, "", 3}, {18, 5, "", 3},
         "10:1:p10:10 | 12:5:L:3 | 18:5:L:3 | 20:1:p20:10 | 30:1:p30:10"},
        {"between two points, below: ends on the horizon with the neighbours' labels",
         base, {12, 0, "", 3}, {18, 0, "", 3},
         "10:1:p10:10 | 12:1:p20:9.9756 | 18:1:p10:9.9756 | 20:1:p20:10 | 30:1:p30:10"},
        {"raises only where it stands higher", base, {10, 0, "", 5}, {30, 4, "", 5},
         "10:1:p10:10 | 20:2:L:4.924 | 30:4:L:5"},
        {"past the last point", base, {25, 5, "", 3}, {40, 5, "", 3},
         "10:1:p10:10 | 20:1:p20:10 | 25:5:L:3 | 30:5:L:2.9772 | 40:5:L:3"},
        {"before the first point the horizon runs from 0 at north", base, {2, 0.5, "", 3},
         {5, 0.5, "", 3}, "2:0.5:L:3 | 5:0.5::none | 10:1:p10:10 | 20:1:p20:10 | 30:1:p30:10"},
        {"a single point on an existing azimuth", base, {20, 3, "", 2}, {20, 3, "", 2},
         "10:1:p10:10 | 20:3:L:2 | 30:1:p30:10"},
        {"a single point below changes nothing", base, {20, 0.5, "", 2}, {20, 0.5, "", 2},
         "10:1:p10:10 | 20:1:p20:10 | 30:1:p30:10"},
        {"350 to 10 crosses north", flat, {350, 2, "", 5}, {10, 2, "", 5}, flatNorth},
        {"10 to 350 crosses north too", flat, {10, 2, "", 5}, {350, 2, "", 5}, flatNorth},
        {"-10 to 10 is the same segment", flat, {-10, 2, "", 5}, {10, 2, "", 5}, flatNorth},
        {"370 to 350 is the same segment", flat, {370, 2, "", 5}, {350, 2, "", 5}, flatNorth},
        // Ends rounded to 0 and 360 stand on one azimuth: north takes the higher.
        {"0 to 360", {{0, 0, "", NO_DISTANCE}, {180, 0, "", NO_DISTANCE}, {360, 0, "", NO_DISTANCE}},
         {0, 1, "", 4}, {360, 3, "", 6}, "0:3:L:6 | 180:0::none | 360:3:L:6"},
        {"an end without a direction adds nothing", base, {kInf, 5, "", 3}, {20, 5, "", 3},
         "10:1:p10:10 | 20:1:p20:10 | 30:1:p30:10"},
    };
    // Each case starts from its own copy of the points, and the segment is added once.
    for (const Case& c : cases)
    {
        HorizonList list = Make(c.points);
        list.AddSegment(c.a, c.b, "L");
        EXPECT_EQ(Dump(list), c.expected) << c.what;
        // No result may hold an infinite or NaN elevation or distance, not even with an end at
        // kInf. This also needs NO_DISTANCE itself to be finite, since the flat cases keep it.
        for (const HorizonPoint& p : list)
            EXPECT_TRUE(std::isfinite(p.elevation) && std::isfinite(p.distance)) << c.what;
    }
}

TEST(HorizonListAddSegment, NeverLowersTheDEMHorizon)
{
    HorizonList list;
    for (int az = 0; az <= 360; ++az)
        list.push_back({double(az), 1.0, "", 10.0});
    HorizonList before = list;
    // The segment runs from 340° at 0.5 to 20° at 3.0, 2 away, across north. The elevation climbs
    // 2.5 over 40°, that is 0.0625 per degree.
    list.AddSegment({340, 0.5, "", 2}, {20, 3.0, "", 2}, "Mast");
    ASSERT_EQ(list.size(), 361u);
    HorizonList::const_iterator old = before.begin();
    for (const HorizonPoint& p : list)
    {
        EXPECT_EQ(p.azimuth, old->azimuth);
        EXPECT_GE(p.elevation, old->elevation) << p.azimuth;
        // A point carries "Mast" exactly where it was raised above its old elevation, so the label
        // marks the raised span and nothing else.
        EXPECT_EQ(p.text == "Mast", p.elevation > old->elevation) << p.azimuth;
        ++old;
    }
    // Both sides of north are raised, from where the segment climbs above 1.
    std::vector<const HorizonPoint*> at;
    // With 361 points one degree apart, the index of each pointer equals its azimuth.
    for (const HorizonPoint& p : list)
        at.push_back(&p);
    // At 348° the segment stands at 0.5 + 8·0.0625 = 1.0, not above the horizon's 1, so the point
    // is left untouched.
    EXPECT_EQ(at[348]->text, "");
    // At 349°: 0.5 + 9·0.0625 = 1.0625. The distance is read back from the point, so only the
    // elevation and the label are checked here.
    EXPECT_EQ(Point(*at[349]), "349:1.0625:Mast:" + Num(at[349]->distance));
    // North is the midpoint of 340..20: mean elevation 1.75 and distance 2·cos20° ≈ 1.8794, the
    // same on both north points.
    EXPECT_EQ(Point(*at[0]), "0:1.75:Mast:1.8794");
    EXPECT_EQ(Point(*at[360]), "360:1.75:Mast:1.8794");
    EXPECT_EQ(Point(*at[20]), "20:3:Mast:2");
}

// ---------------------------------------------------------------------------
// InterpolatePoint

TEST(HorizonListInterpolate, ElevationAndDistanceOnTheRay)
{
    struct Case
    {
        const char* what;
        HorizonPoint p1, p2;
        double azimuth;
        const char* expected;
    };
    // Worked numbers: the quarter circle gives 5·cos45° ≈ 3.5355. Across north, 330 to 390 at 10
    // gives 10·cos30° ≈ 8.6603 at 360. The parallel ray still gets the linear elevation 0 +
    // 4·135/90 = 6, but no distance.
    const Case cases[] = {
        {"between two points on one circle", {10, 1, "a", 10}, {20, 3, "b", 10}, 15,
         "15:2::9.9619"},
        {"quarter circle", {0, 0, "", 5}, {90, 4, "", 5}, 45, "45:2::3.5355"},
        // The chord runs east-west: its north ray meets it where both ends stand
        // at the same northing.
        {"across north, ends level in northing", {330, 2, "", 10}, {390, 4, "", 10}, 360,
         "360:3::8.6603"},
        {"ray parallel to the line", {0, 0, "", 5}, {90, 4, "", 5}, 135, "135:6::none"},
        {"an end without a distance", {0, 0, "", NO_DISTANCE}, {90, 4, "", 5}, 45,
         "45:2::none"},
        {"both ends at the site", {10, 1, "", 0}, {20, 3, "", 0}, 15, "15:2::none"},
        {"ends on one azimuth: the higher", {360, 1, "", 4}, {360, 3, "", 6}, 360,
         "360:3::6"},
        {"ends on one azimuth, level: the first", {0, 2, "", 4}, {0, 2, "", 6}, 0, "0:2::4"},
    };
    // InterpolatePoint is called as a static member and needs no list.
    for (const Case& c : cases)
        EXPECT_EQ(Point(HorizonList::InterpolatePoint(c.p1, c.p2, c.azimuth)), c.expected)
            << c.what;
}

// ---------------------------------------------------------------------------
// GetMaxElevation

TEST(HorizonListMaxElevation, FirstOfTheHighestOrNorthAtZero)
{
    struct Case
    {
        std::vector<HorizonPoint> points;
        const char* expected;
    };
    // A maximum must stand above 0 to be reported: the all-below-or-level list and the empty list
    // both give north at 0 without a distance. Of the two points at 3, the first (20°) is
    // expected.
    const Case cases[] = {
        {{}, "0:0::none"},
        {{{10, -1, "a", 3}, {20, 0, "b", 4}}, "0:0::none"},
        {{{10, 1, "a", 3}, {20, 3, "b", 2}, {30, 3, "c", 1}, {40, 2, "d", 1}}, "20:3:b:2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Point(Make(c.points).GetMaxElevation()), c.expected);
}

// ---------------------------------------------------------------------------
// MakePeaksMap

TEST(HorizonListPeaks, SiteThenLinesBrokenWherePointsHaveNoDistance)
{
    // An empty horizon gives an empty map, without even the site.
    EXPECT_TRUE(HorizonList().MakePeaksMap(-34, 151, 10).empty());

    // Only the distances 5, 5 and 6 (at 10°, 50° and 60°) should make peaks. Zero, negative,
    // NO_DISTANCE and infinite distances each stand for a gap in the line.
    HorizonList list = Make({{10, 1, "", 5},
                             {20, 1, "", 0},
                             {30, 1, "", NO_DISTANCE},
                             {40, 1, "", -1},
                             {50, 1, "a", 5},
                             {60, 1, "", 6},
                             {70, 1, "", kInf}});
    MapList map = list.MakePeaksMap(-34, 151, 120);

    std::string kinds;
    for (const MapPoint& p : map)
        kinds += p.type == MP_WAYPOINT ? 'S' : p.type == MP_VERTEX ? 'V' : p.type == MP_BREAK ? '|' : '?';
    // Site, break, the 10° vertex, one break for the whole 20..40 run, the vertices at 50° and
    // 60°, and a break for 70°.
    EXPECT_EQ(kinds, "S|V|VV|");

    // Record indices: 0 site, 1 break, 2 vertex at 10°, 3 break, 4 and 5 vertices at 50° and 60°,
    // 6 break.
    std::vector<const MapPoint*> records;
    for (const MapPoint& p : map)
        records.push_back(&p);
    const MapPoint& site = *records[0];
    EXPECT_EQ(site.lat, -34);
    EXPECT_EQ(site.lon, 151);
    // The site is placed at the altitude passed in, above mean sea level, while the peaks below
    // are placed on the ground with altitude 0.
    EXPECT_EQ(site.alt, 120);
    EXPECT_EQ(site.colour, ColourRed);
    EXPECT_EQ(site.altitudeRef, ALTREF_AMSL);
    EXPECT_TRUE(site.name.empty());

    const double azimuths[] = {10, 50, 60};
    const double distances[] = {5, 5, 6};
    const MapPoint* peaks[] = {records[2], records[4], records[5]};
    for (int i = 0; i < 3; ++i)
    {
        double lat, lon, back;
        // Positions are compared exactly, so the map must come from the same direct Vincenty call
        // with the same site, azimuth and distance. The back azimuth is not used.
        CWorld::VincentyDirect(-34, 151, azimuths[i], distances[i], lat, lon, back);
        EXPECT_EQ(peaks[i]->lat, lat);
        EXPECT_EQ(peaks[i]->lon, lon);
        EXPECT_EQ(peaks[i]->alt, 0);
        EXPECT_EQ(peaks[i]->colour, ColourRed);
        EXPECT_EQ(peaks[i]->altitudeRef, ALTREF_GROUND);
        EXPECT_TRUE(peaks[i]->name.empty());
    }
}

// ---------------------------------------------------------------------------
// SaveFile

class HorizonListSave : public LogTest
{
protected:
    TempDir dir;
    HorizonList list = Make({{0, -0.254, "", 5},
                             {123, 1.5, wxString::FromUTF8("Tower, \"Höhe\""), 3},
                             {360, 12.3456, "Line\r\nTwo\nThree", 2}});
    // Expected bytes for `list`: two decimals (-0.254 → -0.25, 12.3456 → 12.35), no distance
    // column, and the label written unquoted after the second comma. CR and LF in a label each
    // become one space, every line ends in CR LF, and two empty lines close the file.
    const std::string body = "0.00,-0.25,\r\n"
                             "123.00,1.50,Tower, \"H\xC3\xB6he\"\r\n"
                             "360.00,12.35,Line  Two Three\r\n"
                             "\r\n\r\n";
};

TEST_F(HorizonListSave, HeaderLinesBodyAndEnd)
{
    struct Case
    {
        const char* what;
        const char* header;
        const char* lines;
    };
    // The cases show the header rules. Each line is trimmed, empty lines are dropped and every
    // "//" is removed, then the line is written after a fresh "//". An empty CR LF line ends the
    // header, even when only blanks were given. A header that leaves nothing writes no lines at
    // all.
    const Case cases[] = {
        {"no header", "", ""},
        {"indented, empty and slashed lines",
         "File Created by Ostrabel\n   Site Lat: -34\n\n\t//Note a//b\n",
         "//File Created by Ostrabel\r\n//Site Lat: -34\r\n//Note ab\r\n\r\n"},
        {"CR LF and CR line ends", "One\r\nTwo\rThree", "//One\r\n//Two\r\n//Three\r\n\r\n"},
        {"a quote does not join lines", "Obstructions file: a\"b.kml\nMaximum: 1\n",
         "//Obstructions file: a\"b.kml\r\n//Maximum: 1\r\n\r\n"},
        {"only blanks still ends the header", " \n\t", "\r\n"},
        {"only slashes is no header", "////", ""},
    };
    for (const Case& c : cases)
    {
        wxString path = dir.File("horizon.csv");
        // An older, longer file is replaced.
        ASSERT_TRUE(WriteBytes(path, std::string(1000, 'x')));
        list.SaveFile(path, wxString::FromUTF8(c.header));
        EXPECT_EQ(ReadBytes(path), kBOM + c.lines + body) << c.what;
    }
    // A good save logs nothing at all, not even a warning.
    EXPECT_TRUE(TestLog().Records().empty()) << TestLog().Dump();
}

TEST_F(HorizonListSave, FullStopsUnderADecimalCommaLocale)
{
    // newlocale and uselocale change the locale of this thread only. The test is skipped when the
    // locale is not installed.
    locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", (locale_t)0);
    if (german == (locale_t)0)
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    locale_t previous = uselocale(german);
    char probe[16];
    // Formatted while the German locale is in force, to prove below that a decimal comma really
    // was in effect during the save.
    std::snprintf(probe, sizeof probe, "%.2f", 1.5);
    wxString path = dir.File("horizon.csv");
    list.SaveFile(path, "Header");
    // The previous locale is restored before the German one is freed, because a locale must not be
    // freed while it is in use.
    uselocale(previous);
    freelocale(german);

    EXPECT_STREQ(probe, "1,50"); // the locale was really in force
    EXPECT_EQ(ReadBytes(path), kBOM + "//Header\r\n\r\n" + body);
}

TEST_F(HorizonListSave, AWriteFailureIsReportedOnce)
{
    // /dev/full opens for writing but fails every write for lack of space, so the failure comes
    // from the device and not from the path.
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    HorizonList big;
    for (int i = 0; i < 20000; ++i)
        big.push_back({i * 0.01, 1.0, "Tower", 5});
    // The small list fails only when it is flushed, the big one while writing.
    for (const HorizonList* which : {&list, &big})
    {
        TestLog().Clear();
        which->SaveFile("/dev/full", "Header");
        // Exactly one error per save, however many writes fail.
        EXPECT_EQ(TestLog().Errors().size(), 1u) << TestLog().Dump();
        EXPECT_TRUE(TestLog().HasError("Error Writing to File:\n/dev/full",
                                       "vmFileCommon::FileWriteErrorMessage"))
            << TestLog().Dump();
    }
}

TEST_F(HorizonListSave, NothingToSaveNoNameOrNoFolder)
{
    wxString path = dir.File("horizon.csv");
    // An empty list logs an error and creates no file.
    HorizonList().SaveFile(path, "Header");
    EXPECT_TRUE(TestLog().HasError("Found no horizon data to save!", "HorizonList::SaveFile"));
    EXPECT_FALSE(wxFileName::FileExists(path));

    TestLog().Clear();
    // An empty file name is skipped without any log record.
    list.SaveFile("", "Header");
    EXPECT_TRUE(TestLog().Records().empty()) << TestLog().Dump();

    wxString missing = dir.File("missing/horizon.csv");
    list.SaveFile(missing, "Header");
    EXPECT_TRUE(TestLog().HasError("Error - Failed to open file:\n" + missing,
                                   "vmFileCommon::OpenFailedMessage"))
        << TestLog().Dump();
    // Only the open failure is logged for the missing folder; no write error follows it.
    EXPECT_EQ(TestLog().Errors().size(), 1u);
}
