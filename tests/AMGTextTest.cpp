// AMG text: grid positions on three datums, continuation lines, and the
// errors that end a load.
#include "MapListTestHelpers.h"
#include "NumericRoutines.h"
#include "World.h"

class AMGTextTest : public MapListFileTest
{
protected:
    AMGTextTest() : MapListFileTest("sites.amg") {}

    // The only point of the list (the list also ends with a break).
    const MapPoint& OnlyPoint()
    {
        // A single position is stored followed by a closing break, so two entries mean exactly one
        // point. EXPECT is used rather than ASSERT because gtest's ASSERT macros return early and
        // so only work in functions returning void.
        EXPECT_EQ(list.size(), 2u) << Describe(list);
        return list.front();
    }
};

TEST_F(AMGTextTest, WorkedExampleOnEachDatum)
{
    // Grid values of Flinders Peak: GDA94 as read, and AGD66 shifted to GDA94.
    ASSERT_TRUE(Load("55,273741.2966,5796489.7769,Flinders Peak\n")) << TestLog().Dump();
    const MapPoint& gda = OnlyPoint();
    EXPECT_NEAR(gda.lat, -37.9510334, 5e-8);
    EXPECT_NEAR(gda.lon, 144.4248679, 5e-8);
    EXPECT_EQ(gda.name, "Flinders Peak");
    EXPECT_EQ(gda.alt, ALT_NO_DATA);
    EXPECT_EQ(gda.type, MP_WAYPOINT);
    EXPECT_EQ(list.datum, DATUM_GDA94);

    // Here the fields are separated by spaces. The same grid values are read on AGD66 and shifted
    // to GDA94. They land 0.0016301 degrees further north and 0.0013439 degrees further east than
    // the GDA94 reading above.
    ASSERT_TRUE(Load("D 66\n55 273741.2966 5796489.7769\n")) << TestLog().Dump();
    const MapPoint& agd = OnlyPoint();
    EXPECT_NEAR(agd.lat, -37.9494033, 5e-8);
    EXPECT_NEAR(agd.lon, 144.4262118, 5e-8);

    // A new file starts on GDA94 again.
    ASSERT_TRUE(Load("55 273741.2966 5796489.7769\n"));
    EXPECT_NEAR(OnlyPoint().lat, -37.9510334, 5e-8);
}

TEST_F(AMGTextTest, DatumCommands)
{
    double lat84, lon84, lat94, lon94;
    // The loop compares exactly, not within a tolerance, so the loader must give the same doubles
    // as these calls in this order. For AGD84 that means grid to AGD84 latitude and longitude
    // first, then the shift to GDA94.
    CWorld::AMGToLatLon(56, 334000, 6250000, DATUM_AGD84, lat84, lon84);
    CWorld::AGDToGDA94(lat84, lon84, DATUM_AGD84, lat84, lon84);
    CWorld::AMGToLatLon(56, 334000, 6250000, DATUM_GDA94, lat94, lon94);

    struct Case
    {
        const char* text;
        double lat, lon;
    };
    // The command letter may be lower case, and the number may follow directly or after a comma.
    // Words after the number are ignored, and a later D command overrides an earlier one.
    const Case cases[] = {
        {"D,84\n56,334000,6250000\n", lat84, lon84},
        {"d84 AGD\n56,334000,6250000\n", lat84, lon84},
        {"56,334000,6250000\n", lat94, lon94},
        {"D 84\nD 94\n56,334000,6250000\n", lat94, lon94},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Load(c.text)) << c.text << TestLog().Dump();
        EXPECT_EQ(OnlyPoint().lat, c.lat) << c.text;
        EXPECT_EQ(OnlyPoint().lon, c.lon) << c.text;
    }
    // Guards the cases above: if both datums gave nearly the same point, the AGD84 and GDA94 cases
    // could not tell each other apart.
    EXPECT_GT(std::abs(lat84 - lat94), 1e-4);

    for (const char* bad : {"D 90", "D", "D 66666666666666666666666"})
    {
        TestLog().Clear();
        // Each bad command follows a valid point and is padded with leading blanks and a trailing
        // comma. The expected message quotes only the command, so that padding is trimmed. The
        // failure empties the list and its fileName, which drops the earlier point too.
        EXPECT_FALSE(Load(std::string("56,334000,6250000\n  ") + bad + " ,\n56,334000,6250000\n"))
            << bad;
        EXPECT_TRUE(list.empty()) << bad;
        EXPECT_TRUE(list.fileName.empty()) << bad;
        EXPECT_TRUE(TestLog().HasError(wxString("Invalid Datum Command.\n\n") + bad +
                                           "\nValid values 66, 84 or 94 only.\n"
                                           "Terminating file load.\n",
                                       "MapList::AddFromAMGString"))
            << bad << TestLog().Dump();
    }
}

// The fourth field is an altitude when it reads as a finite number, otherwise it is the name, so
// Inf stays a name. Quotes are removed from a name in the fourth field, with doubled quotes giving
// one, but a name after an altitude keeps its quotes.
TEST_F(AMGTextTest, AltitudesAndNames)
{
    struct Case
    {
        const char* text;
        double alt;
        const char* name;
    };
    const Case cases[] = {
        {"55,273741.2966,5796489.7769,120,Flinders Peak", 120, "Flinders Peak"},
        {"55 273741.2966 5796489.7769 Flinders Peak", ALT_NO_DATA, "Flinders Peak"},
        {"55\t273741.2966\t5796489.7769\t-3.5", -3.5, ""},
        {"55,273741.2966,5796489.7769,\"Peak, North\"", ALT_NO_DATA, "Peak, North"},
        {"55,273741.2966,5796489.7769,\"Say \"\"hi\"\"\"", ALT_NO_DATA, "Say \"hi\""},
        {"55,273741.2966,5796489.7769,120,\"Quoted\"", 120, "\"Quoted\""},
        {"55,273741.2966,5796489.7769,Inf", ALT_NO_DATA, "Inf"},
        {"55,273741.2966,5796489.7769,,,", ALT_NO_DATA, ""},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Load(std::string(c.text) + "\n")) << c.text << TestLog().Dump();
        const MapPoint& p = OnlyPoint();
        EXPECT_NEAR(p.lat, -37.9510334, 5e-8) << c.text;
        EXPECT_EQ(p.alt, c.alt) << c.text;
        EXPECT_EQ(p.name, wxString::FromUTF8(c.name)) << c.text;
    }
}

// A position may break after the zone or after the easting. Fields after the northing on the line
// that completes the grid are not read, so 120 and ignored 99 are dropped. The whole next line is
// the name: it keeps its quotes and inner comma, while outer blanks and a trailing comma go.
TEST_F(AMGTextTest, ContinuationLines)
{
    struct Case
    {
        const char* text;
        const char* name;
    };
    const Case cases[] = {
        {"55\n273741.2966 5796489.7769\nFlinders Peak\n", "Flinders Peak"},
        {"55,\n,273741.2966,5796489.7769,120\n  Flinders Peak, \n", "Flinders Peak"},
        {"55\n273741.2966\n5796489.7769 ignored 99\nName Four\n", "Name Four"},
        {"55\n273741.2966 5796489.7769\n\"Kept, as is\"\n", "\"Kept, as is\""},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Load(c.text)) << c.text << TestLog().Dump();
        const MapPoint& p = OnlyPoint();
        EXPECT_NEAR(p.lat, -37.9510334, 5e-8) << c.text;
        EXPECT_NEAR(p.lon, 144.4248679, 5e-8) << c.text;
        EXPECT_EQ(p.alt, ALT_NO_DATA) << c.text;
        EXPECT_EQ(p.name, c.name) << c.text;
    }
}

TEST_F(AMGTextTest, ErrorsEndTheLoad)
{
    const wxString missing =
        "Invalid file format.\n\nExpected AMG data missing.\nTerminating file load.\n";
    const wxString invalid =
        "Invalid file format.\n\nAMG coordinates invalid.\nTerminating file load.\n";
    struct Case
    {
        const char* text;
        // A reference is enough because missing and invalid outlive cases.
        const wxString& message;
    };
    const Case cases[] = {
        {"55\n", missing},
        {"55\n273741.2966\n", missing},
        {"55,273741.2966\n", missing},
        {"-55,273741,5796489\n", invalid},
        {"55,-1,5796489\n", invalid},
        {"55,273741,-5\n", invalid},
        // A heading line is no position (it reads as zone 0).
        {"Zone,Easting,Northing\n", invalid},
        {"0,273741,5796489\n", invalid},
        {"61,273741,5796489\n", invalid},
        {"99999999999999999999,273741,5796489\n", invalid},
        // Grid values far outside any zone give no latitude or longitude.
        {"55,500000,50000000\n", invalid},
        {"55,1e9,5796489\n", invalid},
    };
    for (const Case& c : cases)
    {
        TestLog().Clear();
        // Each case follows a good point, so the empty list shows that an error discards what was
        // already read.
        std::string text = std::string("55,273741.2966,5796489.7769,Before\n") + c.text;
        EXPECT_FALSE(Load(text)) << c.text;
        EXPECT_TRUE(list.empty()) << c.text << Describe(list);
        EXPECT_TRUE(TestLog().HasError(c.message, "MapList::AddFromAMGString"))
            << c.text << TestLog().Dump();
        // Exactly one error, because the load stops at the first one.
        EXPECT_EQ(TestLog().Errors().size(), 1u) << c.text << TestLog().Dump();
    }
}

TEST_F(AMGTextTest, CommandsOnlyGiveFalseQuietly)
{
    // Comments, blank lines, and drawing or datum commands with no position make a failed load
    // that logs nothing, unlike the errors above.
    EXPECT_FALSE(Load("// grid sites\n; none yet\nD 66\nC 255 0 0\nW\nH\n\n"));
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(TestLog().Records().empty()) << TestLog().Dump();
}

TEST_F(AMGTextTest, DrawingStateAsInMaplistText)
{
    // Lone points, a colour, a reference above ground for altitudes only,
    // and a circle.
    ASSERT_TRUE(Load("L\nC 255 0 0\nH\n"
                     "55,273741.2966,5796489.7769,12,A\n"
                     "55,273741.2966,5796489.7769,B\n"
                     "R 1\n"
                     "55,273741.2966,5796489.7769,C\n"))
        << TestLog().Dump();
    // H marks only A, the point with an altitude, as above ground, while B keeps ALTREF_AMSL. L
    // puts a break after each point. R 1 adds an MP_CIRCLE entry, holding the 1 in lat, before C,
    // and C keeps the colour.
    std::vector<MapPoint> r = Records(list);
    ASSERT_EQ(r.size(), 4u + 364u) << Describe(list);
    EXPECT_EQ(r[0].name, "A");
    EXPECT_EQ(r[0].alt, 12.0);
    EXPECT_EQ(r[0].altitudeRef, ALTREF_GROUND);
    EXPECT_EQ(r[0].colour, ColourRed);
    EXPECT_EQ(r[1].type, MP_BREAK);
    EXPECT_EQ(r[2].name, "B");
    EXPECT_EQ(r[2].altitudeRef, ALTREF_AMSL);
    EXPECT_EQ(r[3].type, MP_BREAK);
    EXPECT_EQ(r[4].type, MP_CIRCLE);
    EXPECT_EQ(r[4].lat, 1.0);
    EXPECT_EQ(r[5].name, "C");
    EXPECT_EQ(r[5].colour, ColourRed);
    EXPECT_EQ(r.back().type, MP_BREAK);

    // A star: the hub, then a segment to each further point.
    ASSERT_TRUE(Load("S\n55,273741.2966,5796489.7769,Hub\n55,273000,5796000,One\n"
                     "55,274000,5797000,Two\n"));
    // Breaks are shown as |. With S the hub alone gives only its break, then each further point
    // gives hub, point and a break.
    std::vector<wxString> names;
    for (const MapPoint& p : list)
        names.push_back(p.type == MP_BREAK ? wxString("|") : p.name);
    EXPECT_EQ(names, (std::vector<wxString>{"Hub", "|", "Hub", "One", "|", "Hub", "Two", "|"}));
}

TEST_F(AMGTextTest, UnreadableInput)
{
    // A folder opens but cannot be read: a read error, never an empty success.
    EXPECT_FALSE(list.LoadAMGFile(dir.Path()));
    EXPECT_TRUE(TestLog().HasError("Error Reading from File:\n" + dir.Path(),
                                   "vmFileCommon::FileReadErrorMessage"))
        << TestLog().Dump();

    // A missing file fails earlier, at open, with its own message and a single error.
    TestLog().Clear();
    wxString name = dir.File("absent.amg");
    EXPECT_FALSE(list.LoadAMGFile(name));
    EXPECT_TRUE(TestLog().HasError("Error - Failed to open file:\n" + name,
                                   "vmFileCommon::OpenFailedMessage"))
        << TestLog().Dump();
    EXPECT_EQ(TestLog().Errors().size(), 1u) << TestLog().Dump();
}
