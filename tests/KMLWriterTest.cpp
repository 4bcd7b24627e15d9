// KML writer: the document byte for byte, which records become point and
// line placemarks, names, styles, altitude modes, the header comment, write
// failures, and a round trip through the KML reader.
#include <pugixml.hpp>
#include <unistd.h>

#include "MapListXMLTestHelpers.h"
#include "NumericRoutines.h"

namespace
{
// Rec with the altitude and name first and white as the usual colour.
MapPoint Record(double lat, double lon, MapPointType type, double alt = ALT_NO_DATA,
                const wxString& name = wxString(), const wxColour& colour = ColourWhite,
                AltitudeRef ref = ALTREF_AMSL)
{
    // Rec takes the colour before the altitude and name, so reordering here lets most calls stop
    // after the name.
    return Rec(lat, lon, type, colour, alt, name, ref);
}

// The placemarks of a written file, each as "kind name|style|mode|coords"
// with the coordinate lines joined by ";".
std::vector<std::string> Placemarks(const std::string& bytes)
{
    // Parses a written file and flattens each Placemark of the first Folder under Document into
    // one line for comparison.
    pugi::xml_document doc;
    std::vector<std::string> out;
    // A file that does not parse yields one "unreadable" entry, so the comparison fails and shows
    // it.
    if (!doc.load_string(bytes.c_str()))
        return {"unreadable"};
    pugi::xml_node folder = doc.child("kml").child("Document").child("Folder");
    for (pugi::xml_node pm = folder.child("Placemark"); pm; pm = pm.next_sibling("Placemark"))
    {
        // A placemark with neither geometry gives a null node, whose name and children read as
        // empty strings in pugixml.
        pugi::xml_node geometry = pm.child("Point") ? pm.child("Point") : pm.child("LineString");
        std::string s = std::string(geometry.name()) + " " + pm.child_value("name") + "|";
        // Each child of the placemark's Style adds "Name=color " in file order, keeping the
        // trailing space.
        for (pugi::xml_node st = pm.child("Style").first_child(); st; st = st.next_sibling())
            s += std::string(st.name()) + "=" + st.child_value("color") + " ";
        s += std::string("|") + geometry.child_value("altitudeMode") + "|";
        std::string coords = geometry.child_value("coordinates");
        // The writer ends every tuple with a newline, so each tuple, the last included, ends with
        // ';'.
        for (char& ch : coords)
            if (ch == '\n')
                ch = ';';
        out.push_back(s + coords);
    }
    return out;
}

// Each item gets a trailing newline, matching how the expected placemark lists are written.
std::string Join(const std::vector<std::string>& items)
{
    std::string out;
    for (const std::string& s : items)
        out += s + "\n";
    return out;
}
} // namespace

class KMLWriterTest : public LogTest
{
protected:
    TempDir dir;

    // Every call writes "out.kml" in the same directory, replacing the previous file, and returns
    // its bytes unchanged.
    std::string Save(MapList& list, const wxString& header = wxString())
    {
        wxString name = dir.File("out.kml");
        list.SaveData(name, header);
        return ReadBytes(name);
    }
};

TEST_F(KMLWriterTest, WritesTheWholeDocument)
{
    MapList list;
    list.push_back(Record(-33.5, 151.25, MP_WAYPOINT, 58, "Mast & Co", ColourRed));
    list.AddBreak();
    list.push_back(Record(-33.6, 151.3, MP_VERTEX, ALT_NO_DATA, "Ridge", wxColour(0, 0, 255, 0x80)));
    list.push_back(Record(-33.7, 151.4, MP_VERTEX, 100.125, "", ColourBlue, ALTREF_GROUND));
    list.AddBreak();
    // The name is escaped twice, so "&" becomes "&amp;amp;". The header loses its "//" marks and
    // its "-->" and is wrapped in one comment. A waypoint gets only a LabelStyle. The line takes
    // its mode, colour and name from its first vertex, whose missing altitude is written as 0
    // under clampToGround, while the second keeps 100.125 although its reference is ground. Each
    // tuple ends with a newline, so the closing tag starts an unindented line.
    const std::string expected =
        "<?xml version=\"1.0\"?>\n"
        "<!-- Horizon peaks\n site X -->\n"
        "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
        "\t<Document>\n"
        "\t\t<Folder>\n"
        "\t\t\t<Placemark>\n"
        "\t\t\t\t<name>Mast &amp;amp; Co</name>\n"
        "\t\t\t\t<Style>\n"
        "\t\t\t\t\t<LabelStyle>\n"
        "\t\t\t\t\t\t<color>ff0000ff</color>\n"
        "\t\t\t\t\t\t<colorMode>normal</colorMode>\n"
        "\t\t\t\t\t\t<scale>2</scale>\n"
        "\t\t\t\t\t</LabelStyle>\n"
        "\t\t\t\t</Style>\n"
        "\t\t\t\t<Point>\n"
        "\t\t\t\t\t<altitudeMode>absolute</altitudeMode>\n"
        "\t\t\t\t\t<coordinates>151.25,-33.5,58\n"
        "</coordinates>\n"
        "\t\t\t\t</Point>\n"
        "\t\t\t</Placemark>\n"
        "\t\t\t<Placemark>\n"
        "\t\t\t\t<name>Ridge</name>\n"
        "\t\t\t\t<Style>\n"
        "\t\t\t\t\t<LabelStyle>\n"
        "\t\t\t\t\t\t<color>80ff0000</color>\n"
        "\t\t\t\t\t\t<colorMode>normal</colorMode>\n"
        "\t\t\t\t\t\t<scale>2</scale>\n"
        "\t\t\t\t\t</LabelStyle>\n"
        "\t\t\t\t\t<LineStyle>\n"
        "\t\t\t\t\t\t<color>80ff0000</color>\n"
        "\t\t\t\t\t\t<width>2</width>\n"
        "\t\t\t\t\t</LineStyle>\n"
        "\t\t\t\t</Style>\n"
        "\t\t\t\t<LineString>\n"
        "\t\t\t\t\t<tessellate>1</tessellate>\n"
        "\t\t\t\t\t<altitudeMode>clampToGround</altitudeMode>\n"
        "\t\t\t\t\t<coordinates>151.3,-33.6,0\n"
        "151.4,-33.7,100.125\n"
        "</coordinates>\n"
        "\t\t\t\t</LineString>\n"
        "\t\t\t</Placemark>\n"
        "\t\t</Folder>\n"
        "\t</Document>\n"
        "</kml>\n";
    EXPECT_EQ(Save(list, "// Horizon peaks\n// site X -->"), expected);
    EXPECT_TRUE(TestLog().Records().empty()) << TestLog().Dump();
}

TEST_F(KMLWriterTest, PointAndLinePlacemarks)
{
    struct Case
    {
        const char* what;
        std::vector<MapPoint> records; // MP_BREAK records as Record(0, 0, MP_BREAK)
        const char* placemarks;
    };
    const MapPoint brk = Record(BREAK_COORD, BREAK_COORD, MP_BREAK);
    // Unnamed waypoints get no Style, and waypoints without altitude are clamped at 0. Consecutive
    // waypoints are written one by one as Points and again together as a LineString named after
    // the first, with LabelStyle and LineStyle. A vertex alone between breaks or at the end writes
    // nothing, and neither do breaks alone. A line's mode and colour follow its first vertex, so
    // the red ground-relative second vertex leaves the first line white and clamped. 1e8 and 5e-7
    // come out in exponent form.
    const Case cases[] = {
        {"waypoints between breaks",
         {Record(1, 2, MP_WAYPOINT, 5, "a"), brk, Record(3, 4, MP_WAYPOINT), brk, Record(5, 6, MP_WAYPOINT)},
         "Point a|LabelStyle=ffffffff |absolute|2,1,5;\n"
         "Point ||clampToGround|4,3,0;\n"
         "Point ||clampToGround|6,5,0;\n"},
        {"waypoints in a row are points and a line",
         {Record(1, 2, MP_WAYPOINT, 5, "a"), Record(3, 4, MP_WAYPOINT, 6), Record(5, 6, MP_WAYPOINT)},
         "Point a|LabelStyle=ffffffff |absolute|2,1,5;\n"
         "Point ||absolute|4,3,6;\n"
         "Point ||clampToGround|6,5,0;\n"
         "LineString a|LabelStyle=ffffffff LineStyle=ffffffff |absolute|2,1,5;4,3,6;6,5,0;\n"},
        {"two lines and a lone vertex",
         {Record(1, 2, MP_VERTEX), Record(3, 4, MP_VERTEX, 7, "", ColourRed, ALTREF_GROUND), brk,
          Record(5, 6, MP_VERTEX, 1, "", ColourRed, ALTREF_GROUND), Record(7, 8, MP_VERTEX), brk,
          Record(9, 9, MP_VERTEX), brk, Record(9, 9, MP_VERTEX)},
         "LineString |LineStyle=ffffffff |clampToGround|2,1,0;4,3,7;\n"
         "LineString |LineStyle=ff0000ff |relativeToGround|6,5,1;8,7,0;\n"},
        {"leading breaks and repeated breaks", {brk, brk, Record(1, 2, MP_VERTEX), brk, brk}, ""},
        {"tiny and huge numbers",
         {Record(0.0000005, 1e8, MP_WAYPOINT, -0.5), Record(-90, -180, MP_WAYPOINT, 0)},
         "Point ||absolute|1.000000e+08,5.000000e-07,-0.5;\n"
         "Point ||absolute|-180,-90,0;\n"
         "LineString |LineStyle=ffffffff |absolute|1.000000e+08,5.000000e-07,-0.5;-180,-90,0;\n"},
    };
    for (const Case& c : cases)
    {
        MapList list;
        for (const MapPoint& p : c.records)
            list.push_back(p);
        EXPECT_EQ(Join(Placemarks(Save(list))), c.placemarks) << c.what;
    }
}

TEST_F(KMLWriterTest, CircleIsALineThroughItsPerimeter)
{
    MapList list;
    // Centre -33, 151, radius 2, altitude 50 above sea level.
    list.AddCircle(-33.0, 151.0, 2.0, ColourRed, "Ring", 50.0, ALTREF_AMSL);
    std::vector<MapPoint> r = Records(list);
    std::vector<std::string> placemarks = Placemarks(Save(list));
    ASSERT_EQ(placemarks.size(), 1u);
    const std::string& line = placemarks[0];
    EXPECT_EQ(line.rfind("LineString |LineStyle=ff0000ff |absolute|", 0), 0u) << line;
    // 361 perimeter points; neither the header (radius 2, longitude 0) nor
    // the centre appears.
    EXPECT_EQ(std::count(line.begin(), line.end(), ';'), 361);
    // The first perimeter point, lon before lat with six digits and the altitude 50, must open the
    // coordinates.
    std::string first = std::string(NumToString(r[2].lon, 6).utf8_str()) + "," +
                        std::string(NumToString(r[2].lat, 6).utf8_str()) + ",50;";
    EXPECT_NE(line.find("|" + first), std::string::npos) << line;
    // "151,-33,50;" would be the centre, and "0,2," the header record.
    EXPECT_EQ(line.find("151,-33,50;"), std::string::npos);
    EXPECT_EQ(line.find("0,2,"), std::string::npos);
}

TEST_F(KMLWriterTest, HeaderComment)
{
    MapList list;
    list.push_back(Record(1, 2, MP_WAYPOINT));
    std::string empty = Save(list);
    // With no header the declaration is followed directly by the kml element.
    EXPECT_EQ(empty.rfind("<?xml version=\"1.0\"?>\n<kml ", 0), 0u) << empty;
    std::string marks = Save(list, "//a -->b//c");
    // "//a -->b//c" loses both "//" marks and the "-->" with nothing put in their place, which
    // leaves "a bc".
    EXPECT_EQ(marks.rfind("<?xml version=\"1.0\"?>\n<!--a bc-->\n<kml ", 0), 0u) << marks;
    // Nothing left after the marks are removed: no comment.
    std::string onlyMarks = Save(list, "//-->");
    // "//-->" leaves nothing, so the output matches the header-less file byte for byte.
    EXPECT_EQ(onlyMarks, empty);
    // Whatever the header holds, the file stays well-formed XML.
    std::string dashes = Save(list, "a--b-");
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(dashes.c_str(), pugi::parse_default | pugi::parse_comments));
    EXPECT_TRUE(doc.child("kml"));
}

TEST_F(KMLWriterTest, ColourTexts)
{
    // Eight lowercase hex digits give alpha, blue, green and red in that order: (0x12, 0x34, 0x56,
    // 0x78) gives "78563412".
    EXPECT_EQ(KMLColourText(ColourWhite), "ffffffff");
    EXPECT_EQ(KMLColourText(wxColour(0, 0, 255, 0x80)), "80ff0000");
    EXPECT_EQ(KMLColourText(ColourRed), "ff0000ff");
    EXPECT_EQ(KMLColourText(wxColour(0x12, 0x34, 0x56, 0x78)), "78563412");
    // A default-constructed wxColour is expected to give opaque black.
    EXPECT_EQ(KMLColourText(wxColour()), "ff000000");
}

TEST_F(KMLWriterTest, WriteFailuresAreReported)
{
    MapList list;
    list.push_back(Record(1, 2, MP_WAYPOINT, 5, "a"));

    // The directory does not exist, so the file cannot be created; exactly one error is logged
    // under vmFileCommon::FileWriteErrorMessage.
    const wxString missing = dir.File("missing/out.kml");
    list.SaveData(missing, "h");
    EXPECT_TRUE(TestLog().HasError("Error Writing to File:\n" + missing,
                                   "vmFileCommon::FileWriteErrorMessage"))
        << TestLog().Dump();
    EXPECT_EQ(TestLog().Errors().size(), 1u);

    // /dev/full opens for writing but fails every write for lack of space; without it the
    // remaining checks are skipped.
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    TestLog().Clear();
    // Enough placemarks that the output cannot stay in a buffer.
    for (int i = 0; i < 2000; ++i)
        list.push_back(Record(i, i, MP_WAYPOINT, i, "point"));
    // SaveKML is called directly with the device as the file name, and the many failing writes
    // still give a single error.
    list.SaveKML("/dev/full", "h");
    EXPECT_TRUE(TestLog().HasError("Error Writing to File:\n/dev/full",
                                   "vmFileCommon::FileWriteErrorMessage"))
        << TestLog().Dump();
    EXPECT_EQ(TestLog().Errors().size(), 1u);

    TestLog().Clear();
    MapList small;
    small.push_back(Record(1, 2, MP_WAYPOINT));
    // A file small enough to stay buffered, with an empty header, must still report the failure;
    // the function name is left unchecked here.
    small.SaveKML("/dev/full", "");
    EXPECT_TRUE(TestLog().HasError("Error Writing to File:\n/dev/full")) << TestLog().Dump();
}

TEST_F(KMLWriterTest, RoundTripThroughTheReader)
{
    MapList list;
    list.push_back(Record(-33.5, 151.25, MP_WAYPOINT, 58.5, "Mast", wxColour(10, 20, 30)));
    list.AddBreak();
    list.push_back(Record(-33.25, 151.5, MP_WAYPOINT, 12, wxString::FromUTF8("Caf\xC3\xA9"), ColourRed,
                       ALTREF_GROUND));
    list.AddBreak();
    list.push_back(Record(-34, 150.125, MP_WAYPOINT, ALT_NO_DATA, "Low", ColourBlue));
    list.AddBreak();
    list.push_back(Record(-35, 149, MP_VERTEX, 100, "Ridge", wxColour(0, 128, 0)));
    list.push_back(Record(-35.000001, 149.000001, MP_VERTEX, 101.5, "", wxColour(0, 128, 0)));
    list.push_back(Record(-35.5, 149.5, MP_VERTEX, 102, "", wxColour(0, 128, 0)));
    list.AddBreak();
    list.push_back(Record(-36, 148, MP_VERTEX, ALT_NO_DATA, "", ColourGrey));
    list.push_back(Record(-36.5, 148.5, MP_VERTEX, ALT_NO_DATA, "", ColourGrey));
    list.AddBreak();

    wxString name = dir.File("round.kml");
    list.SaveData(name, "// trip");
    MapList back;
    // The .kml name selects the reader, and no record of any level may be logged.
    ASSERT_TRUE(back.LoadFile(name)) << TestLog().Dump();
    EXPECT_TRUE(TestLog().Records().empty()) << TestLog().Dump();

    // The same records; names stay on the first point of a line, and points
    // written without altitude come back clamped, without one.
    std::vector<MapPoint> a = Records(list);
    std::vector<MapPoint> b = Records(back);
    // Describe must match in full, so names, altitudes and breaks survive the trip; colours are
    // compared only for records that are not breaks.
    EXPECT_EQ(Describe(back), Describe(list));
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ(b[i].type, a[i].type) << i;
        EXPECT_EQ(b[i].altitudeRef, a[i].altitudeRef) << i;
        if (a[i].type != MP_BREAK)
        {
            EXPECT_EQ(b[i].colour, a[i].colour) << i;
        }
    }

    // A name with markup characters comes back escaped once: the writer
    // escapes it for HTML before the XML does.
    MapList amp;
    amp.push_back(Record(1, 2, MP_WAYPOINT, 3, "A & <B>"));
    amp.SaveData(name, "");
    ASSERT_TRUE(back.LoadFile(name));
    // "A & <B>" is escaped for HTML into "A &amp; &lt;B&gt;" and again by the XML layer, and
    // reading undoes only the XML layer.
    EXPECT_EQ(back.front().name, "A &amp; &lt;B&gt;");
}
