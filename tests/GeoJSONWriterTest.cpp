// GeoJSON writer: the document as written, features by colour, lines,
// points, circles and great-circle fill, the messages, and round trips
// through the reader.
#include "MapListTestHelpers.h"
#include "NumericRoutines.h"
#include "vmxJSON.h"

#include <cmath>
#include <locale.h>
#include <unistd.h>

using Json = nlohmann::ordered_json;

namespace
{
// The lines of a text as the writer ends them: CR LF.
std::string WithCRLF(const std::string& text)
{
    // Each LF gets a CR in front of it, so "a\nb" becomes "a\r\nb". A text that already holds CR
    // LF would come out as CR CR LF, so only LF-ended texts belong here.
    std::string out;
    for (char c : text)
    {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}



// The exact text the writer logs as an error when a written altitude refers to the ground. The
// tests compare it whole against the logged errors, so any change in wording must be made here
// too.
const std::string kWarning =
    "Warning: GeoJSON cannot differentiate altitude above sea level (AMSL) versus altitude "
    "above ground.\nApp assumes GeoJSON values are all AMSL, but data contains some altitudes "
    "reference to ground.\nConsider saving as maplist or kml file instead.";
} // namespace

// Each test gets a fresh temporary directory and an empty list, and reads the log through
// TestLog().
class GeoJSONWriterTest : public LogTest
{
protected:
    TempDir dir;
    MapList list;

    // Saves the list and parses what was written (after its byte-order
    // mark) with the JSON library.
    Json Save(const wxString& header = wxString(), const char* name = "out.geojson")
    {
        // Both ".geojson" and ".json" names are used across these tests, and both give GeoJSON
        // output.
        list.SaveData(dir.File(name), header);
        std::string bytes = ReadBytes(dir.File(name));
        // A missing mark only fails the expectation and does not stop the parse. The substr below
        // is clamped with min so that a file shorter than three bytes reaches the parser instead
        // of throwing out_of_range.
        EXPECT_EQ(bytes.compare(0, 3, kBOM), 0) << "no byte-order mark";
        // ordered_json keeps members in file order, so the dump() comparisons below also check the
        // order the writer uses.
        return Json::parse(bytes.substr(std::min<size_t>(3, bytes.size())));
    }

    // The features as "kind colour" texts.
    static std::vector<std::string> Kinds(const Json& doc)
    {
        std::vector<std::string> kinds;
        // The stroke is read because the writer gives every feature a stroke equal to its color; a
        // feature without properties.stroke would make get<std::string>() throw.
        for (const Json& f : doc["features"])
            kinds.push_back(f["geometry"]["type"].get<std::string>() + " " +
                            f["properties"]["stroke"].get<std::string>());
        return kinds;
    }
};

// The records give a red three-vertex run (the last vertex with altitude 12.5), a lone vertex and
// a blue named waypoint. Output is pinned byte for byte: the lone vertex's MultiPoint comes before
// the line, and only the MultiLineString carries a "style" member. Every number keeps a decimal
// point (150.0). An altitude is a third element only where one was given. Indents are three spaces
// per level, lines end in CR LF, and nothing follows the last brace.
TEST_F(GeoJSONWriterTest, TheDocumentAsWritten)
{
    list.push_back(Rec(-33.0, 151.0));
    list.push_back(Rec(-33.1, 151.0));
    list.push_back(Rec(-33.2, 151.0, MP_VERTEX, ColourRed, 12.5));
    list.AddBreak();
    list.push_back(Rec(-34.0, 150.0));
    list.AddBreak();
    list.push_back(Rec(-35.0, 149.5, MP_WAYPOINT, ColourBlue, 7.0, wxString::FromUTF8("Mast \xC3\xA9")));
    list.AddBreak();

    list.SaveData(dir.File("out.json"), "//Horizon peaks\n//Site A");
    // Every altitude here refers to sea level, so not even the ground warning is logged.
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
    const char* feature1 =
        "      {\n"
        "         \"type\": \"Feature\",\n"
        "         \"geometry\": {\n"
        "            \"type\": \"MultiPoint\",\n"
        "            \"coordinates\": [\n"
        "               [\n"
        "                  150.0,\n"
        "                  -34.0\n"
        "               ]\n"
        "            ]\n"
        "         },\n"
        "         \"properties\": {\n"
        "            \"color\": \"#FF0000\",\n"
        "            \"stroke\": \"#FF0000\"\n"
        "         }\n"
        "      },\n";
    const char* feature2 =
        "      {\n"
        "         \"type\": \"Feature\",\n"
        "         \"geometry\": {\n"
        "            \"type\": \"MultiLineString\",\n"
        "            \"coordinates\": [\n"
        "               [\n"
        "                  [\n"
        "                     151.0,\n"
        "                     -33.0\n"
        "                  ],\n"
        "                  [\n"
        "                     151.0,\n"
        "                     -33.1\n"
        "                  ],\n"
        "                  [\n"
        "                     151.0,\n"
        "                     -33.2,\n"
        "                     12.5\n"
        "                  ]\n"
        "               ]\n"
        "            ]\n"
        "         },\n"
        "         \"properties\": {\n"
        "            \"color\": \"#FF0000\",\n"
        "            \"stroke\": \"#FF0000\"\n"
        "         },\n"
        "         \"style\": {\n"
        "            \"color\": \"#FF0000\",\n"
        "            \"stroke\": \"#FF0000\"\n"
        "         }\n"
        "      },\n";
    const char* feature3 =
        "      {\n"
        "         \"type\": \"Feature\",\n"
        "         \"geometry\": {\n"
        "            \"type\": \"Point\",\n"
        "            \"coordinates\": [\n"
        "               149.5,\n"
        "               -35.0,\n"
        "               7.0\n"
        "            ]\n"
        "         },\n"
        "         \"properties\": {\n"
        "            \"color\": \"#0000FF\",\n"
        "            \"stroke\": \"#0000FF\",\n"
        "            \"name\": \"Mast \xC3\xA9\",\n"
        "            \"title\": \"Mast \xC3\xA9\",\n"
        "            \"description\": \"Mast \xC3\xA9\"\n"
        "         }\n"
        "      }\n";
    // The header's lines lose their leading "//" and are joined with "\n" into a "//" member,
    // which is the first member of the document.
    EXPECT_EQ(ReadBytes(dir.File("out.json")),
              kBOM + WithCRLF(std::string("{\n   \"//\": \"Horizon peaks\\nSite A\",\n   \"type\": \"FeatureCollection\",\n"
                                          "   \"features\": [\n") +
                              feature1 + feature2 + feature3 + "   ]\n}"));
}

// An empty list logs exactly one error, attributed to MapList::SaveGeoJSON, and no file is
// created.
TEST_F(GeoJSONWriterTest, NothingToWrite)
{
    list.SaveGeoJSON(dir.File("empty.json"), "h");
    EXPECT_EQ(TestLog().Errors(), std::vector<wxString>{"Found no data to save!"});
    EXPECT_TRUE(TestLog().HasError("Found no data to save!", "MapList::SaveGeoJSON"));
    EXPECT_FALSE(wxFileExists(dir.File("empty.json")));

    TestLog().Clear();
    list.push_back(Rec(1, 2));
    // With data but an empty file name, the writer returns without logging anything at all.
    list.SaveGeoJSON("", "h");
    EXPECT_TRUE(TestLog().Records().empty()) << TestLog().Dump();
}

// Each run becomes its own feature. In the expected order, blue, red and blue lines come first,
// except that the lone blue vertex's MultiPoint comes out before the third blue line. The
// green-to-red split gives a green MultiPoint and a red two-position line.
TEST_F(GeoJSONWriterTest, FeaturesFollowTheColours)
{
    const wxColour green(0, 255, 0);
    // Blue line, red line, blue line: three line features in that order;
    // a lone position joins the points of its colour.
    for (const wxColour& c : {ColourBlue, ColourRed, ColourBlue})
    {
        list.push_back(Rec(0, 0, MP_VERTEX, c));
        list.push_back(Rec(0.5, 0.5, MP_VERTEX, c));
        list.AddBreak();
    }
    list.push_back(Rec(5, 5, MP_VERTEX, ColourBlue));
    list.AddBreak();
    // A colour change inside a run splits it, with no segment between.
    list.push_back(Rec(10, 10, MP_VERTEX, green));
    list.push_back(Rec(10.1, 10.1, MP_VERTEX, ColourRed));
    list.push_back(Rec(10.2, 10.2, MP_VERTEX, ColourRed));
    list.AddBreak();

    Json doc = Save();
    EXPECT_EQ(Kinds(doc), (std::vector<std::string>{
                              "MultiLineString #0000FF", "MultiLineString #FF0000",
                              "MultiPoint #0000FF", "MultiLineString #0000FF",
                              "MultiPoint #00FF00", "MultiLineString #FF0000"}));
    // Positions are written longitude first; with latitude equal to longitude here, only their
    // count and values are checked.
    EXPECT_EQ(doc["features"][2]["geometry"]["coordinates"].dump(), "[[5.0,5.0]]");
    EXPECT_EQ(doc["features"][4]["geometry"]["coordinates"].dump(), "[[10.0,10.0]]");
    EXPECT_EQ(doc["features"][5]["geometry"]["coordinates"].dump(),
              "[[[10.1,10.1],[10.2,10.2]]]");
    // An empty header gives no "//" member at all, not an empty one.
    EXPECT_FALSE(doc.contains("//")) << "no header, no comment member";
}

TEST_F(GeoJSONWriterTest, NamedVerticesAndWaypointsBecomePoints)
{
    list.push_back(Rec(0, 0));
    // The blue waypoint sits between red vertices, so the red run is split around it.
    list.push_back(Rec(0.2, 0.2, MP_WAYPOINT, ColourBlue, ALT_NO_DATA, "Hut"));
    list.push_back(Rec(0.4, 0.4, MP_VERTEX, ColourRed, 30.0, "Peak"));
    list.push_back(Rec(0.6, 0.6));
    list.AddBreak();
    Json doc = Save();
    // The blue waypoint takes no part in the line, but its colour change
    // closes the red run: the first vertex is left on its own.
    EXPECT_EQ(Kinds(doc), (std::vector<std::string>{"MultiPoint #FF0000",
                                                     "MultiLineString #FF0000",
                                                     "Point #0000FF", "Point #FF0000"}));
    // The named vertex stays in the line with its altitude of 30 and is also written again as a
    // Point.
    EXPECT_EQ(doc["features"][1]["geometry"]["coordinates"].dump(),
              "[[[0.4,0.4,30.0],[0.6,0.6]]]");
    // Properties come in a fixed order, and the name is repeated as name, title and description.
    EXPECT_EQ(doc["features"][3]["properties"].dump(),
              "{\"color\":\"#FF0000\",\"stroke\":\"#FF0000\",\"name\":\"Peak\",\"title\":"
              "\"Peak\",\"description\":\"Peak\"}");

    // A waypoint of the same colour inside a run leaves the line whole.
    list.clear();
    // A red waypoint inside a red run does not split it: the line goes straight from (0,0) to
    // (0.4,0.4).
    list.push_back(Rec(0, 0));
    list.push_back(Rec(0.2, 0.2, MP_WAYPOINT, ColourRed, ALT_NO_DATA, "Hut"));
    list.push_back(Rec(0.4, 0.4));
    list.AddBreak();
    doc = Save();
    EXPECT_EQ(Kinds(doc), (std::vector<std::string>{"MultiLineString #FF0000", "Point #FF0000"}));
    EXPECT_EQ(doc["features"][0]["geometry"]["coordinates"].dump(), "[[[0.0,0.0],[0.4,0.4]]]");
    // A Point's coordinates are a flat array, and without altitude data they hold only two
    // numbers.
    EXPECT_EQ(doc["features"][1]["geometry"]["coordinates"].dump(), "[0.2,0.2]");
}

// From (0,0) to (0,3) is three degrees of longitude, which gives four positions: one fill position
// per degree. Both runs are red, so they share one MultiLineString.
TEST_F(GeoJSONWriterTest, LongSegmentsFollowTheGeodesic)
{
    list.push_back(Rec(0, 0));
    list.push_back(Rec(0, 3));
    list.AddBreak();
    list.push_back(Rec(10, 179.5));
    list.push_back(Rec(10, -179.5));
    list.AddBreak();
    Json doc = Save();
    const Json& lines = doc["features"][0]["geometry"]["coordinates"];
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].size(), 4u) << lines[0].dump();
    for (int i = 1; i <= 2; ++i)
    {
        // Fill positions are computed along the great circle, so longitude is only near 1 and 2,
        // while latitude stays on the equator to within 1e-9.
        EXPECT_NEAR(lines[0][i][0].get<double>(), i, 1e-6);
        EXPECT_NEAR(lines[0][i][1].get<double>(), 0.0, 1e-9);
        EXPECT_EQ(lines[0][i][2].dump(), "0.0") << "intermediate positions carry altitude 0";
    }
    // The end position is written exactly as given, with no altitude because none was given.
    EXPECT_EQ(lines[0][3].dump(), "[3.0,0.0]");
    // Across the antimeridian the difference counts as one degree.
    EXPECT_EQ(lines[1].dump(), "[[179.5,10.0],[-179.5,10.0]]");
}

// Rec takes latitude then longitude. The list holds NaN and infinite coordinates, an infinite
// altitude, a waypoint at NaN, huge values and two segments to an antipode.
TEST_F(GeoJSONWriterTest, PositionsThatAreNoNumbersAreLeftOut)
{
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    list.push_back(Rec(0, 0));
    list.push_back(Rec(nan, 1));
    list.push_back(Rec(0.5, inf));
    // This record survives as [0.5,0.5]: only its infinite altitude is dropped, as lines[0] shows.
    list.push_back(Rec(0.5, 0.5, MP_VERTEX, ColourRed, inf));
    list.AddBreak();
    list.push_back(Rec(nan, nan, MP_WAYPOINT, ColourRed, 0, "Lost"));
    // Far-off coordinates (nothing stops a maplist file from holding them)
    // and a segment to the antipode.
    list.push_back(Rec(0, 0));
    // These make up the second line, (0,0) to (1e9,0) to (5e300,1e300). The third and fourth lines
    // each run to an antipode: (0,0)-(0,180) and (10,20)-(-10,-160).
    list.push_back(Rec(1e9, 0));
    list.push_back(Rec(5e300, 1e300));
    list.AddBreak();
    list.push_back(Rec(0, 0));
    list.push_back(Rec(0, 180));
    list.AddBreak();
    list.push_back(Rec(10, 20));
    list.push_back(Rec(-10, -160));
    list.AddBreak();

    list.SaveData(dir.File("odd.json"), "");
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
    std::string bytes = ReadBytes(dir.File("odd.json"));
    // The JSON library writes NaN and infinity as null, so searching the raw bytes catches any
    // that slip through.
    EXPECT_EQ(bytes.find("null"), std::string::npos) << "a number became null";
    Json doc = Json::parse(bytes.substr(3));
    const Json& lines = doc["features"][0]["geometry"]["coordinates"];
    // Four runs give four lines in the one red feature; the records with non-finite coordinates
    // add no lines.
    ASSERT_EQ(lines.size(), 4u) << lines.dump();
    EXPECT_EQ(lines[0].dump(), "[[0.0,0.0],[0.5,0.5]]");
    for (const Json& line : lines)
        EXPECT_LE(line.size(), 2u + 2 * 180u) << "at most 180 positions per segment";
    EXPECT_EQ(doc["features"].size(), 1u) << "the lost waypoint is not written";

    // What was written reads back.
    MapList back;
    EXPECT_TRUE(back.LoadFile(dir.File("odd.json"))) << TestLog().Dump();
}

// An altitude above ground is written as the bare number 100.0, with one warning logged and
// geoJSONGroundAlt set.
TEST_F(GeoJSONWriterTest, AltitudeAboveGroundIsWrittenWithAWarning)
{
    list.push_back(Rec(-33, 151, MP_VERTEX, ColourRed, 100.0, "", ALTREF_GROUND));
    list.push_back(Rec(-33.1, 151, MP_VERTEX, ColourRed, 5.0));
    list.AddBreak();
    Json doc = Save();
    EXPECT_EQ(doc["features"][0]["geometry"]["coordinates"].dump(),
              "[[[151.0,-33.0,100.0],[151.0,-33.1,5.0]]]");
    EXPECT_EQ(TestLog().Errors(), std::vector<wxString>{kWarning});
    EXPECT_TRUE(TestLog().HasError(kWarning, "MapList::SaveGeoJSON"));
    EXPECT_TRUE(list.geoJSONGroundAlt);

    // Above ground without an altitude writes nothing to warn about.
    TestLog().Clear();
    list.clear();
    list.push_back(Rec(-33, 151, MP_WAYPOINT, ColourRed, ALT_NO_DATA, "", ALTREF_GROUND));
    doc = Save();
    EXPECT_EQ(doc["features"][0]["geometry"]["coordinates"].dump(), "[151.0,-33.0]");
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
    EXPECT_FALSE(list.geoJSONGroundAlt);
}

// The ground-referenced waypoint makes the warning appear too. It is logged after all three
// failure messages, so a failed save still warns.
TEST_F(GeoJSONWriterTest, WriteFailuresAreReported)
{
    list.push_back(Rec(-33, 151, MP_WAYPOINT, ColourRed, 10.0, "A", ALTREF_GROUND));
    const wxString missing = dir.File("none/out.json");
    list.SaveGeoJSON(missing, "");
    EXPECT_EQ(TestLog().Errors(),
              (std::vector<wxString>{"Error - Failed to open file:\n" + missing,
                                     "Error saving to JSON file:\n" + missing,
                                     "Failed to save GeoJSON output file.", kWarning}));

    // /dev/full opens but fails on write. The first message then reports the write instead of the
    // open. The 3000 vertices carry no altitude, so no warning is expected.
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    TestLog().Clear();
    list.clear();
    for (int i = 0; i < 3000; ++i)
        list.push_back(Rec(-33 - i * 1e-4, 151, MP_VERTEX));
    list.SaveGeoJSON("/dev/full", "");
    EXPECT_EQ(TestLog().Errors(),
              (std::vector<wxString>{"Error Writing to File:\n/dev/full",
                                     "Error saving to JSON file:\n/dev/full",
                                     "Failed to save GeoJSON output file."}));
}

// The circle's records are the ring and then a named point at index 362. Ring positions 1 to 360
// equal records 2 to 361 exactly, which means the written decimals read back as the same doubles.
// The count of 361 shows that no fill positions were added to the ring.
TEST_F(GeoJSONWriterTest, ACircleIsOneLineAndANamedPoint)
{
    list.AddCircle(-33.0, 151.0, 2.0, ColourBlue, "Mast", 50.0, ALTREF_AMSL);
    std::vector<MapPoint> r = Records(list);
    Json doc = Save();
    EXPECT_EQ(Kinds(doc), (std::vector<std::string>{"MultiLineString #0000FF", "Point #0000FF"}));
    const Json& line = doc["features"][0]["geometry"]["coordinates"][0];
    ASSERT_EQ(line.size(), 361u);
    // The first ring position carries the circle's altitude of 50.
    EXPECT_EQ(line[0].dump(), "[151.0,-33.0,50.0]");
    for (size_t i = 1; i < 361; ++i)
    {
        EXPECT_EQ(line[i][0].get<double>(), r[i + 1].lon) << i;
        EXPECT_EQ(line[i][1].get<double>(), r[i + 1].lat) << i;
    }
    const Json& point = doc["features"][1];
    EXPECT_EQ(point["geometry"]["coordinates"][0].get<double>(), r[362].lon);
    EXPECT_EQ(point["geometry"]["coordinates"][1].get<double>(), r[362].lat);
    EXPECT_EQ(point["properties"]["name"], "Mast");
}

// Each case is written with a header and read back, and the reader's description is compared. "|"
// marks a break; a named vertex also comes back as a point. Altitudes above ground return as
// sea-level altitudes with the same numbers. The altitudes case has no final break yet still ends
// in "|".
TEST_F(GeoJSONWriterTest, WhatIsWrittenReadsBack)
{
    struct Case
    {
        const char* what;
        std::vector<MapPoint> records;
        const char* back;
    };
    // A break record built directly, so that case lists can hold breaks without AddBreak.
    const MapPoint brk = Rec(BREAK_COORD, BREAK_COORD, MP_BREAK, ColourWhite);
    const wxColour translucent(255, 0, 0, 128);
    const Case cases[] = {
        {"points",
         {Rec(-33, 151, MP_WAYPOINT, ColourRed, 10, "A"), brk, Rec(-34, 152, MP_WAYPOINT), brk},
         "P -33,151,10 'A' | P -34,152 |"},
        {"a line",
         {Rec(-33, 151, MP_VERTEX, ColourRed, 5), Rec(-33.5, 151.5), brk},
         "V -33,151,5 V -33.5,151.5 |"},
        {"a polygon ring",
         {Rec(0, 0), Rec(0, 0.5), Rec(0.5, 0.5), Rec(0, 0), brk},
         "V 0,0 V 0,0.5 V 0.5,0.5 V 0,0 |"},
        {"lone vertices",
         {Rec(1, 2), brk, Rec(3, 4), brk},
         "P 1,2 | P 3,4 |"},
        {"a named vertex",
         {Rec(1, 2, MP_VERTEX, ColourRed, ALT_NO_DATA, "Top"), Rec(1.5, 2), brk},
         "V 1,2 V 1.5,2 | P 1,2 'Top' |"},
        {"altitudes above ground and above sea level",
         {Rec(-33, 151, MP_VERTEX, ColourRed, 100, "", ALTREF_GROUND),
          Rec(-33.1, 151, MP_VERTEX, ColourRed, 20, "", ALTREF_AMSL), brk,
          Rec(-34, 150, MP_WAYPOINT, ColourRed, 3, "G", ALTREF_GROUND)},
         "V -33,151,100 V -33.1,151,20 | P -34,150,3 'G' |"},
        {"colours with alpha",
         {Rec(1, 2, MP_VERTEX, translucent), Rec(1.5, 2, MP_VERTEX, translucent), brk,
          Rec(5, 6, MP_WAYPOINT, wxColour(0, 0, 255, 64), ALT_NO_DATA, "See-through")},
         "V 1,2 V 1.5,2 | P 5,6 'See-through' |"},
    };
    for (const Case& c : cases)
    {
        TestLog().Clear();
        // assign replaces the whole list, so nothing from an earlier case leaks into the next
        // file.
        list.assign(c.records.begin(), c.records.end());
        list.SaveData(dir.File("round.geojson"), "//written by a test");
        MapList back;
        ASSERT_TRUE(back.LoadFile(dir.File("round.geojson"))) << c.what << TestLog().Dump();
        EXPECT_EQ(Describe(back), c.back) << c.what;
        // GeoJSON holds no altitude reference, so everything read back refers to sea level.
        for (const MapPoint& p : back)
            EXPECT_EQ(p.altitudeRef, ALTREF_AMSL) << c.what;
    }

    // The colours of the last case came back with their alpha.
    list.assign(cases[6].records.begin(), cases[6].records.end());
    list.SaveData(dir.File("alpha.json"), "");
    EXPECT_NE(ReadBytes(dir.File("alpha.json")).find("\"#FF000080\""), std::string::npos);
    MapList back;
    ASSERT_TRUE(back.LoadFile(dir.File("alpha.json")));
    std::vector<MapPoint> r = Records(back);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(ColourOf(r[0]), "255,0,0,128");
    EXPECT_EQ(ColourOf(r[1]), "255,0,0,128");
    EXPECT_EQ(ColourOf(r[3]), "0,0,255,64");

    // Intermediate positions of a long segment come back as vertices at
    // altitude 0.
    list.clear();
    list.push_back(Rec(0, 0));
    list.push_back(Rec(2, 0, MP_VERTEX, ColourRed, 9.0));
    list.AddBreak();
    list.SaveData(dir.File("long.json"), "");
    ASSERT_TRUE(back.LoadFile(dir.File("long.json")));
    r = Records(back);
    ASSERT_EQ(r.size(), 4u) << Describe(back);
    EXPECT_EQ(DescribePoint(r[0]), "V 0,0");
    EXPECT_EQ(r[1].type, MP_VERTEX);
    EXPECT_NEAR(r[1].lat, 1.0, 1e-4);
    EXPECT_EQ(r[1].lon, 0.0);
    EXPECT_EQ(r[1].alt, 0.0);
    EXPECT_EQ(DescribePoint(r[2]), "V 2,0,9");
}

// A circle above ground reads back as 361 vertices, a break, its named point at altitude 40 and a
// break. The save logs the ground warning.
TEST_F(GeoJSONWriterTest, ACircleReadsBackAsALineAndAPoint)
{
    list.AddCircle(-33.0, 151.0, 1.0, ColourRed, "Tower", 40.0, ALTREF_GROUND);
    list.SaveData(dir.File("circle.json"), "");
    MapList back;
    ASSERT_TRUE(back.LoadFile(dir.File("circle.json"))) << TestLog().Dump();
    std::vector<MapPoint> r = Records(back);
    // 361 vertices and a break, then the named point and a break.
    ASSERT_EQ(r.size(), 364u);
    EXPECT_EQ(DescribePoint(r[0]), "V -33,151,40");
    for (size_t i = 0; i < 361; ++i)
        EXPECT_EQ(r[i].type, MP_VERTEX) << i;
    EXPECT_EQ(r[361].type, MP_BREAK);
    EXPECT_EQ(r[362].type, MP_WAYPOINT);
    EXPECT_EQ(r[362].name, "Tower");
    EXPECT_EQ(r[362].alt, 40.0);
    EXPECT_EQ(r[363].type, MP_BREAK);
    EXPECT_TRUE(TestLog().HasError(kWarning, "MapList::SaveGeoJSON"));
}

// The file is saved and loaded under a German locale, where the C library writes decimal commas.
// The test is skipped when that locale is missing.
TEST_F(GeoJSONWriterTest, NumbersIgnoreTheLocale)
{
    MapList back;
    {
        ThreadLocale german("de_DE.UTF-8");
        if (!german.Active())
            GTEST_SKIP() << "no German locale";
        list.push_back(Rec(-33.865, 151.2094, MP_WAYPOINT, ColourRed, 58.5, "Sydney"));
        list.SaveData(dir.File("de.json"), "");
        ASSERT_TRUE(back.LoadFile(dir.File("de.json"))) << TestLog().Dump();
    }
    std::string bytes = ReadBytes(dir.File("de.json"));
    // The raw bytes must hold the Point's coordinates with decimal points, in the writer's
    // indentation and CR LF endings.
    EXPECT_NE(bytes.find("151.2094,\r\n               -33.865,\r\n               58.5\r\n"),
              std::string::npos)
        << bytes;
    // (Described outside the German locale: the helper formats with it.)
    EXPECT_EQ(Describe(back), "P -33.865,151.2094,58.5 'Sydney' |");
}
