// GPX reader: waypoints, routes and track segments, their colours, the
// load, format and point errors with the offsets the XML library reports.
#include "MapListXMLTestHelpers.h"
#include "NumericRoutines.h"

// Fixture for the GPX reader, built with the name "t.gpx", which the tests later expect back as
// list.fileName.
class GPXTest : public MapListFileTest
{
protected:
    GPXTest() : MapListFileTest("t.gpx") {}
    // Wraps a body in a GPX 1.1 root element after an XML declaration, so each case lists only the
    // children of the root; an empty body gives a root with no children.
    static std::string Gpx(const std::string& body)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n" +
               body + "</gpx>\n";
    }
};

TEST_F(GPXTest, PointsRoutesAndTracks)
{
    struct Case
    {
        const char* body;
        const char* records;
    };
    // Each record reads as P (waypoint) or V (vertex) with lat,lon, an elevation when the ele
    // element had text, a quoted name, and | for a break. A break follows every waypoint, route
    // and track segment, but a track or route with no points adds none. A missing or empty ele
    // gives no elevation, while text that is no number gives 0.
    const Case cases[] = {
        {"", ""},
        {"<metadata><name>x</name></metadata><extensions><a/></extensions>", ""},
        {"<wpt lat=\"-33.5\" lon=\"151.25\"><ele>58.5</ele><name>Tower</name></wpt>"
         "<wpt lat=\"-34\" lon=\"152\"/>"
         "<wpt lat=\"-35\" lon=\"153\"><name>Caf\xC3\xA9</name></wpt>",
         "P -33.5,151.25,58.5 'Tower' | P -34,152 | P -35,153 'Caf\xC3\xA9' |"},
        {"<rte><name>r</name><rtept lat=\"1\" lon=\"2\"/><rtept lat=\"3\" lon=\"4\"/></rte>"
         "<trk><name>t</name><trkseg><trkpt lat=\"5\" lon=\"6\"/><trkpt lat=\"7\" lon=\"8\"/>"
         "</trkseg><trkseg><trkpt lat=\"9\" lon=\"10\"/></trkseg></trk>",
         "V 1,2 V 3,4 | V 5,6 V 7,8 | V 9,10 |"},
        // A track without segments; points outside their parents are ignored.
        {"<trk><name>t</name></trk><rtept lat=\"1\" lon=\"2\"/>"
         "<trk><trkpt lat=\"1\" lon=\"2\"/></trk>",
         ""},
        {"<wpt lat=\"1\" lon=\"2\"/><trk/><trk/><rte/>", "P 1,2 |"},
        // Numbers: letters read as 0, a numeric prefix is taken, only finite
        // decimal numbers count.
        {"<wpt lat=\"north\" lon=\" 12.5abc\"/>", "P 0,12.5 |"},
        {"<wpt lat=\"1e999\" lon=\"nan\"><ele>inf</ele></wpt>", "P 0,0,0 |"},
        {"<wpt lat=\"0x10\" lon=\"-1.5e1\"><ele></ele></wpt>", "P 0,-15 |"},
        {"<wpt lat=\"1\" lon=\"2\"><ele>high</ele><name><![CDATA[A & B]]></name></wpt>",
         "P 1,2,0 'A & B' |"},
        {"<wpt lat=\"1\" lon=\"2\"><ele>\n  12  </ele><name>&lt;x&gt; &#233;</name></wpt>",
         "P 1,2,12 '<x> \xC3\xA9' |"},
    };
    for (const Case& c : cases)
    {
        TestLog().Clear();
        EXPECT_TRUE(Load(Gpx(c.body))) << c.body << TestLog().Dump();
        EXPECT_EQ(Describe(list), c.records) << c.body;
        // Records, not just Errors, must be empty: numbers that read as 0 are taken without even a
        // warning.
        EXPECT_TRUE(TestLog().Records().empty()) << c.body << TestLog().Dump();
    }
}

TEST_F(GPXTest, ColoursOfWaypointsRoutesAndTracks)
{
    // Waypoints take the list's default colour, while routes and tracks get fixed colours, so an
    // unusual default shows which records drew on it.
    list.defaultColour = wxColour(10, 20, 30);
    ASSERT_TRUE(Load(Gpx("<rte><rtept lat=\"1\" lon=\"2\"/></rte>"
                         "<wpt lat=\"3\" lon=\"4\"/>"
                         "<trk><trkseg><trkpt lat=\"5\" lon=\"6\"/></trkseg></trk>")));
    std::vector<MapPoint> r = Records(list);
    // Each one-point item gives its point and a break, in file order: route vertex, break,
    // waypoint, break, track vertex, break.
    ASSERT_EQ(r.size(), 6u) << Describe(list);
    EXPECT_EQ(r[0].colour, ColourBlue);
    EXPECT_EQ(r[2].colour, wxColour(10, 20, 30));
    EXPECT_EQ(r[2].type, MP_WAYPOINT);
    EXPECT_EQ(r[4].colour, ColourRed);
    EXPECT_EQ(r[4].type, MP_VERTEX);
    for (const MapPoint& p : r)
        EXPECT_EQ(p.altitudeRef, ALTREF_AMSL);
    // A break is white whatever kind of item it closes.
    EXPECT_EQ(r[1].colour, ColourWhite); // a break
    EXPECT_EQ(list.fileName, dir.File("t.gpx"));
}

TEST_F(GPXTest, PointWithoutPositionStopsTheLoad)
{
    struct Case
    {
        std::string body;
        std::string tag; // the failing element
        int nth;
        const char* kept;
    };
    // An absent or empty lat or lon stops the load, unlike letters, which read as 0. nth counts
    // elements of that tag from zero across the whole text, so the second wpt is nth 1. Points
    // read before the bad one stay, each closed by a break, as in "P 1,2 | V 3,4 |".
    const Case cases[] = {
        {"<wpt lat=\"1\" lon=\"2\"/><wpt lon=\"3\"/><wpt lat=\"5\" lon=\"6\"/>", "wpt", 1,
         "P 1,2 |"},
        {"<wpt lat=\"1\" lon=\"2\"/><rte><rtept lat=\"3\" lon=\"4\"/><rtept lat=\"5\" lon=\"\"/>"
         "<rtept lat=\"7\" lon=\"8\"/></rte><wpt lat=\"9\" lon=\"9\"/>",
         "rtept", 1, "P 1,2 | V 3,4 |"},
        {"<trk><trkseg><trkpt lat=\"1\" lon=\"2\"/></trkseg><trkseg><trkpt lat=\"\" lon=\"1\"/>"
         "<trkpt lat=\"3\" lon=\"4\"/></trkseg></trk>",
         "trkpt", 1, "V 1,2 |"},
        {"<wpt/>", "wpt", 0, ""},
    };
    for (const Case& c : cases)
    {
        TestLog().Clear();
        std::string text = Gpx(c.body);
        EXPECT_FALSE(Load(text)) << c.body;
        EXPECT_EQ(Describe(list), c.kept) << c.body;
        // The expected text holds the point's error, with the character offset of the failing
        // element, followed by the file-level message naming the path.
        EXPECT_EQ(ErrorTexts(), "Invalid GPX Point element. at char #: " +
                                    std::to_string(ElementOffset(text, c.tag, c.nth)) +
                                    " | Error in GPX file:\n" + std::string(dir.File("t.gpx").utf8_str()))
            << c.body;
        EXPECT_TRUE(TestLog().HasError("Error in GPX file:\n" + dir.File("t.gpx"), "MapList::LoadGPX"));
        // The first logged record comes from AddGPXWaypoint, so the point error is logged before
        // LoadGPX's summary.
        EXPECT_EQ(TestLog().Records().front().func, "MapList::AddGPXWaypoint");
    }
}

TEST_F(GPXTest, DocumentsThatAreNotGPX)
{
    const wxString name = dir.File("t.gpx");
    struct Case
    {
        std::string bytes;
        wxString message;
    };
    // The root name is compared exactly, so an upper-case or prefixed gpx root is rejected and
    // reported by that name as Type. Parse errors carry the offset the XML library gives. For
    // example, "<gpx>" takes 5 characters and the open wpt tag 21, so "</" sits at 26 and 27 and
    // the mismatched end tag's name begins at 28.
    const Case cases[] = {
        {"<GPX><wpt lat=\"1\" lon=\"2\"/></GPX>",
         "XML file is not valid GPX format.\n" + name + "\nType: GPX\n"},
        {"<gpx:gpx xmlns:gpx=\"http://www.topografix.com/GPX/1/1\"/>",
         "XML file is not valid GPX format.\n" + name + "\nType: gpx:gpx\n"},
        {"<kml/>", "XML file is not valid GPX format.\n" + name + "\nType: kml\n"},
        {"", "Error loading GPX file:\n" + name + "\nResult: No document element found\nAt char #: 0"},
        {"<gpx><wpt lat=\"1\" lon=\"2\"></gpx>",
         "Error loading GPX file:\n" + name + "\nResult: Start-end tags mismatch\nAt char #: 28"},
        {"<gpx><wpt lat=\"1\" lon=\"2\"/>",
         "Error loading GPX file:\n" + name + "\nResult: Start-end tags mismatch\nAt char #: 26"},
        {"<gpx a=1/>",
         "Error loading GPX file:\n" + name + "\nResult: Error parsing element attribute\nAt char #: 7"},
        {"<gpx><!-- x</gpx>",
         "Error loading GPX file:\n" + name + "\nResult: Error parsing comment\nAt char #: 16"},
    };
    for (const Case& c : cases)
    {
        TestLog().Clear();
        // A stale point put in before each load must be gone afterwards, so a failed load still
        // empties the list.
        list.push_back(MapPoint());
        EXPECT_FALSE(Load(c.bytes)) << c.bytes;
        EXPECT_TRUE(list.empty()) << c.bytes;
        EXPECT_EQ(list.fileName, name);
        EXPECT_TRUE(TestLog().HasError(c.message, "MapList::LoadGPX")) << c.bytes << TestLog().Dump();
        // Exactly one error per case: the load failure is not reported twice.
        EXPECT_EQ(TestLog().Errors().size(), 1u) << TestLog().Dump();
    }
}

TEST_F(GPXTest, TextEncodings)
{
    // UTF-16 with a byte-order mark, and Latin-1 named in the declaration.
    std::string utf8 = "<gpx><wpt lat=\"1\" lon=\"2\"><name>Caf\xC3\xA9</name></wpt></gpx>";
    // Little-endian UTF-16 after the FF FE mark: each character is written low byte, then high
    // byte, which holds here because every character of the text fits in 16 bits.
    std::string utf16 = "\xFF\xFE";
    wxString wide = wxString::FromUTF8(utf8.c_str());
    for (wxUniChar ch : wide)
    {
        utf16 += static_cast<char>(ch.GetValue() & 0xFF);
        utf16 += static_cast<char>(ch.GetValue() >> 8);
    }
    const std::string latin1 =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><gpx><wpt lat=\"1\" lon=\"2\">"
        "<name>Caf\xE9</name></wpt></gpx>";
    // Three encodings of the same document must all give the name as UTF-8.
    for (const std::string& bytes : {kBOM + utf8, utf16, latin1})
    {
        ASSERT_TRUE(Load(bytes)) << TestLog().Dump();
        EXPECT_EQ(Describe(list), "P 1,2 'Caf\xC3\xA9' |");
    }
}

TEST_F(GPXTest, FileNameOutsideASCII)
{
    const wxString name = wxString::FromUTF8("Caf\xC3\xA9 \xE2\x80\x93 map.gpx");
    // Loads through LoadFile rather than Load, with a file name outside ASCII, which must come
    // back unchanged in fileName.
    ASSERT_TRUE(list.LoadFile(dir.Write(name, Gpx("<wpt lat=\"1\" lon=\"2\"/>")))) << TestLog().Dump();
    EXPECT_EQ(Describe(list), "P 1,2 |");
    EXPECT_EQ(list.fileName, dir.File(name));
}
