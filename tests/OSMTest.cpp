// OSM reader: named nodes, ways through their nodes, names and "ele" tags,
// dangling references and the other errors with their offsets.
#include "MapListXMLTestHelpers.h"
#include "NumericRoutines.h"

class OSMTest : public MapListFileTest
{
protected:
    OSMTest() : MapListFileTest("t.osm") {}
    static std::string Osm(const std::string& body)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<osm version=\"0.6\" generator=\"test\">\n<bounds minlat=\"0\"/>\n" +
               body + "\n</osm>\n";
    }
    std::string FileName() const { return std::string(dir.File("t.osm").utf8_str()); }
};

TEST_F(OSMTest, NodesAndWays)
{
    const std::string nodes =
        "<node id=\"1\" lat=\"-33.5\" lon=\"151.25\" version=\"2\"/>"
        "<node id=\"2\" lat=\"-33.6\" lon=\"151.3\"><tag k=\"name\" v=\"Hill\"/>"
        "<tag k=\"ele\" v=\"120.5\"/><tag k=\"natural\" v=\"peak\"/></node>"
        "<node id=\"3\" lat=\"-33.7\" lon=\"151.4\"><tag k=\"ele\" v=\"80\"/></node>";
    struct Case
    {
        std::string body;
        const char* records;
    };
    const Case cases[] = {
        // No ways: only the named nodes, each between breaks.
        {nodes, "P -33.6,151.3,120.5 'Hill' |"},
        {"<node id=\"1\" lat=\"1\" lon=\"2\"/>", ""},
        // A way through three nodes: its name on the first vertex, the
        // others keep their nodes' names and altitudes.
        {nodes + "<way id=\"10\"><nd ref=\"1\"/><nd ref=\"2\"/><nd ref=\"3\"/>"
                 "<tag k=\"name\" v=\"Track\"/><tag k=\"highway\" v=\"path\"/></way>",
         "P -33.6,151.3,120.5 'Hill' | V -33.5,151.25 'Track' V -33.6,151.3,120.5 'Hill' "
         "V -33.7,151.4,80 |"},
        // A way without a name takes the first vertex's name away too.
        {nodes + "<way><nd ref=\"2\"/><nd ref=\"1\"/></way>",
         "P -33.6,151.3,120.5 'Hill' | V -33.6,151.3,120.5 V -33.5,151.25 |"},
        // The way's "ele" holds on every vertex.
        {nodes + "<way><tag k=\"ele\" v=\"35\"/><nd ref=\"1\"/><nd ref=\"2\"/><nd ref=\"3\"/></way>",
         "P -33.6,151.3,120.5 'Hill' | V -33.5,151.25,35 V -33.6,151.3,35 'Hill' "
         "V -33.7,151.4,35 |"},
        // Two ways, a way without nodes, a node after the way that uses it.
        {"<way><nd ref=\"b\"/><nd ref=\"a\"/></way><way/><way><nd ref=\"a\"/></way>"
         "<node id=\"a\" lat=\"1\" lon=\"2\"/><node id=\"b\" lat=\"3\" lon=\"4\"/>",
         "V 3,4 V 1,2 | V 1,2 |"},
        // A later node of the same id replaces the earlier one; later tags win.
        {"<node id=\"7\" lat=\"1\" lon=\"1\"/><node id=\"7\" lat=\"2\" lon=\"2\">"
         "<tag k=\"ele\" v=\"1\"/><tag k=\"ele\" v=\"\"/><tag k=\"name\" v=\"x\"/>"
         "<tag k=\"name\" v=\"y\"/></node><way><nd ref=\"7\"/></way>",
         "P 2,2,0 'y' | V 2,2,0 |"},
        // Numbers: letters read as 0, only finite decimal numbers count.
        {"<node id=\"1\" lat=\"abc\" lon=\"1e999\"><tag k=\"name\" v=\"Caf\xC3\xA9 &amp; Co\"/>"
         "<tag k=\"ele\" v=\"high\"/></node>",
         "P 0,0,0 'Caf\xC3\xA9 & Co' |"},
        // Relations and other elements are ignored.
        {"<node id=\"1\" lat=\"1\" lon=\"2\"/><relation><member type=\"node\" ref=\"9\"/>"
         "</relation><nd ref=\"9\"/>",
         ""},
    };
    for (const Case& c : cases)
    {
        TestLog().Clear();
        EXPECT_TRUE(Load(Osm(c.body))) << c.body << TestLog().Dump();
        EXPECT_EQ(Describe(list), c.records) << c.body;
        EXPECT_TRUE(TestLog().Records().empty()) << c.body << TestLog().Dump();
    }
}

TEST_F(OSMTest, Colours)
{
    list.defaultColour = wxColour(1, 2, 3);
    ASSERT_TRUE(Load(Osm("<node id=\"1\" lat=\"1\" lon=\"2\"><tag k=\"name\" v=\"n\"/></node>"
                         "<node id=\"2\" lat=\"3\" lon=\"4\"/><way><nd ref=\"1\"/><nd ref=\"2\"/></way>")));
    for (const MapPoint& p : list)
    {
        if (p.type != MP_BREAK)
        {
            EXPECT_EQ(p.colour, wxColour(1, 2, 3));
            EXPECT_EQ(p.altitudeRef, ALTREF_AMSL);
        }
    }
    EXPECT_EQ(list.labelColour, wxColour(1, 2, 3));
}

TEST_F(OSMTest, Errors)
{
    struct Case
    {
        std::string body;
        std::string first; // first message; "@tag#nth" stands for that element's offset
        const char* kept;
    };
    const Case cases[] = {
        {"<node id=\"1\" lat=\"1\" lon=\"2\"><tag k=\"name\" v=\"a\"/></node>"
         "<node id=\"2\" lon=\"2\"/><node id=\"3\" lat=\"5\" lon=\"6\"><tag k=\"name\" v=\"c\"/></node>",
         "Invalid OSM node elements. at char #: @node#1", "P 1,2 'a' |"},
        {"<node id=\"1\" lat=\"1\" lon=\"\"/>", "Invalid OSM node elements. at char #: @node#0", ""},
        {"<node lat=\"1\" lon=\"2\"/>", "Invalid OSM node elements. at char #: @node#0", ""},
        {"<node id=\"\" lat=\"1\" lon=\"2\"/>", "Invalid OSM node elements. at char #: @node#0", ""},
        {"", "Found no valid OSM node elements.", ""},
        {"<way><nd ref=\"1\"/></way>", "Found no valid OSM node elements.", ""},
        // A dangling reference: the vertices before it stay, then one break.
        {"<node id=\"1\" lat=\"1\" lon=\"2\"/><node id=\"2\" lat=\"3\" lon=\"4\"/>"
         "<way><nd ref=\"1\"/></way><way><nd ref=\"2\"/><nd ref=\"99\"/><nd ref=\"1\"/></way>"
         "<way><nd ref=\"1\"/></way>",
         "Invalid OSM way node ref. at char #: @nd#2", "V 1,2 | V 3,4 |"},
        {"<node id=\"1\" lat=\"1\" lon=\"2\"/><way><nd/></way>",
         "Invalid OSM way node ref. at char #: @nd#0", ""},
        // Identifiers are compared exactly.
        {"<node id=\"1\" lat=\"1\" lon=\"2\"/><way><nd ref=\" 1\"/></way>",
         "Invalid OSM way node ref. at char #: @nd#0", ""},
    };
    for (const Case& c : cases)
    {
        TestLog().Clear();
        const std::string text = Osm(c.body);
        std::string first = c.first;
        size_t at = first.find('@');
        if (at != std::string::npos)
        {
            size_t hash = first.find('#', at);
            std::string tag = first.substr(at + 1, hash - at - 1);
            int nth = std::stoi(first.substr(hash + 1));
            first = first.substr(0, at) + std::to_string(ElementOffset(text, tag, nth));
        }
        EXPECT_FALSE(Load(text)) << c.body;
        EXPECT_EQ(ErrorTexts(), first + " | Error in OSM file:\n" + FileName()) << c.body;
        for (const CapturedRecord& r : TestLog().Records())
            EXPECT_EQ(r.func, "MapList::LoadOSM");
        EXPECT_EQ(Describe(list), c.kept) << c.body;
    }
}

TEST_F(OSMTest, DocumentsThatAreNotOSM)
{
    const wxString name = dir.File("t.osm");
    struct Case
    {
        std::string bytes;
        wxString message;
    };
    const Case cases[] = {
        {"<OSM/>", "XML file is not valid OSM format.\n" + name + "\nType: OSM\n"},
        {"<gpx><node id=\"1\" lat=\"1\" lon=\"2\"/></gpx>",
         "XML file is not valid OSM format.\n" + name + "\nType: gpx\n"},
        {"", "Error loading OSM file:\n" + name + "\nResult: No document element found\nAt char #: 0"},
        {"<osm><node id=\"1\" lat=\"1\" lon=\"2\"></osm>",
         "Error loading OSM file:\n" + name + "\nResult: Start-end tags mismatch\nAt char #: 36"},
    };
    for (const Case& c : cases)
    {
        TestLog().Clear();
        EXPECT_FALSE(Load(c.bytes)) << c.bytes;
        EXPECT_TRUE(list.empty());
        EXPECT_TRUE(TestLog().HasError(c.message, "MapList::LoadOSM")) << c.bytes << TestLog().Dump();
        EXPECT_EQ(TestLog().Errors().size(), 1u) << TestLog().Dump();
    }
}
