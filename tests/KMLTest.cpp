// KML reader and KML styles: every geometry, altitude modes, extended-data
// elevation, names, tracks, styles and style maps in either order, the
// errors with the offsets the XML library reports, and deep nesting.
#include "MapListXMLTestHelpers.h"
#include "NumericRoutines.h"

class KMLTest : public MapListFileTest
{
protected:
    KMLTest() : MapListFileTest("t.kml") {}
    static std::string Kml(const std::string& body)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<kml xmlns=\"http://www.opengis.net/kml/2.2\" "
               "xmlns:gx=\"http://www.google.com/kml/ext/2.2\">\n<Document>\n" +
               body + "\n</Document>\n</kml>\n";
    }
    static std::string Placemark(const std::string& body)
    {
        return "<Placemark>" + body + "</Placemark>";
    }
    std::string FileName() const { return std::string(dir.File("t.kml").utf8_str()); }
};

TEST_F(KMLTest, PlacemarkGeometry)
{
    struct Case
    {
        const char* body; // inside one Placemark
        // The expected text gives latitude before longitude, the reverse of KML's lon,lat tuples,
        // so "151.2,-33.8,25" is expected as "-33.8,151.2", with an altitude only where the mode
        // keeps it and "G" where it is relative to ground.
        const char* records;
    };
    // In the default clamped mode the coordinate altitude 25 is dropped. An ELEVATION value such
    // as " 120m" becomes 120 only when it comes before the geometry, and an empty value gives
    // none. Of the modes tried, only the exact, case-sensitive absolute and relativeToGround keep
    // the altitude, so "Absolute" and relativeToSeaFloor clamp. A ring whose last point differs
    // from its first gets the first appended, while a one-point ring is left as it is. A polygon's
    // mode reaches its rings unless a ring sets its own, and a track tuple without an altitude
    // gets 0.
    const Case cases[] = {
        // Clamped by default: the altitude comes from ELEVATION read before
        // the point, in any letter case, or is none.
        {"<name>Mast</name><Point><coordinates>151.2,-33.8,25</coordinates></Point>",
         "P -33.8,151.2 'Mast' |"},
        {"<ExtendedData><Data name=\"other\"><value>7</value></Data>"
         "<Data name=\"Elevation\"><value> 120m</value></Data></ExtendedData>"
         "<Point><coordinates>151.2,-33.8,25</coordinates></Point>",
         "P -33.8,151.2,120 |"},
        {"<ExtendedData><Data name=\"ELEVATION\"><value>120</value></Data></ExtendedData>"
         "<Point><coordinates>151.2,-33.8</coordinates></Point>",
         "P -33.8,151.2,120 |"},
        {"<Point><coordinates>151.2,-33.8,25</coordinates></Point>"
         "<ExtendedData><Data name=\"ELEVATION\"><value>120</value></Data></ExtendedData>",
         "P -33.8,151.2 |"},
        {"<ExtendedData><Data name=\"ELEVATION\"><value></value></Data></ExtendedData>"
         "<Point><coordinates>151.2,-33.8,25</coordinates></Point>",
         "P -33.8,151.2 |"},
        // Altitude modes.
        {"<Point><altitudeMode>absolute</altitudeMode><coordinates>151.2,-33.8,25</coordinates>"
         "</Point>",
         "P -33.8,151.2,25 |"},
        {"<Point><altitudeMode>relativeToGround</altitudeMode>"
         "<coordinates>151.2,-33.8,25</coordinates></Point>",
         "P -33.8,151.2,25 G |"},
        {"<Point><altitudeMode>clampToGround</altitudeMode>"
         "<coordinates>151.2,-33.8,25</coordinates></Point>",
         "P -33.8,151.2 |"},
        {"<Point><gx:altitudeMode>relativeToSeaFloor</gx:altitudeMode>"
         "<coordinates>151.2,-33.8,25</coordinates></Point>",
         "P -33.8,151.2 |"},
        {"<Point><altitudeMode>Absolute</altitudeMode><coordinates>151.2,-33.8,25</coordinates>"
         "</Point>",
         "P -33.8,151.2 |"},
        // A point reads its first tuple only.
        {"<Point><coordinates>1,2 3,4 5,6</coordinates></Point>", "P 2,1 |"},
        {"<Point><coordinates>1,2 junk</coordinates></Point>", "P 2,1 |"},
        // Line strings: tuples of two or three values, across lines, CR LF,
        // commas and blanks around, a tab after an altitude.
        {"<name>L</name><LineString><altitudeMode>absolute</altitudeMode>"
         "<coordinates>1,2,3 4,5,6</coordinates></LineString>",
         "V 2,1,3 'L' V 5,4,6 |"},
        {"<name>L</name><LineString><coordinates>1,2 3,4</coordinates></LineString>",
         "V 2,1 'L' V 4,3 |"},
        {"<LineString><altitudeMode>absolute</altitudeMode><coordinates>\n  1,2,3\n"
         "  4,5,6\r\n\t</coordinates></LineString>",
         "V 2,1,3 V 5,4,6 |"},
        {"<LineString><altitudeMode>absolute</altitudeMode>"
         "<coordinates>, 1,2,3\t4,5,6  7,8,9 ,</coordinates></LineString>",
         "V 2,1,3 V 5,4,6 V 8,7,9 |"},
        {"<LineString><coordinates>1e2,-2.5e-1</coordinates></LineString>", "V -0.25,100 |"},
        // Rings are closed; a closed ring gets nothing more.
        {"<name>R</name><LinearRing><coordinates>0,0 1,0 1,1</coordinates></LinearRing>",
         "V 0,0 'R' V 0,1 V 1,1 V 0,0 |"},
        {"<LinearRing><coordinates>0,0 1,0 0,0</coordinates></LinearRing>", "V 0,0 V 0,1 V 0,0 |"},
        {"<LinearRing><coordinates>5,6</coordinates></LinearRing>", "V 6,5 |"},
        // Polygons: every ring its own closed line.
        {"<name>P</name><Polygon><outerBoundaryIs><LinearRing><coordinates>0,0 4,0 4,4"
         "</coordinates></LinearRing></outerBoundaryIs><innerBoundaryIs><LinearRing>"
         "<coordinates>1,1 2,1 2,2 1,1</coordinates></LinearRing></innerBoundaryIs></Polygon>",
         "V 0,0 'P' V 0,4 V 4,4 V 0,0 | V 1,1 'P' V 1,2 V 2,2 V 1,1 |"},
        {"<Polygon><altitudeMode>relativeToGround</altitudeMode><outerBoundaryIs><LinearRing>"
         "<coordinates>0,0,5 1,0,5 0,0,5</coordinates></LinearRing></outerBoundaryIs></Polygon>",
         "V 0,0,5 G V 0,1,5 G V 0,0,5 G |"},
        // A ring's own altitude mode holds inside the polygon.
        {"<Polygon><outerBoundaryIs><LinearRing><altitudeMode>absolute</altitudeMode>"
         "<coordinates>0,0,5 1,0,5 0,0,5</coordinates></LinearRing></outerBoundaryIs></Polygon>",
         "V 0,0,5 V 0,1,5 V 0,0,5 |"},
        {"<MultiGeometry><Point><coordinates>1,2</coordinates></Point><LineString>"
         "<coordinates>3,4 5,6</coordinates></LineString></MultiGeometry>",
         "P 2,1 | V 4,3 V 6,5 |"},
        // Geometry without coordinates, a placemark without geometry.
        {"<Point/><LineString><tessellate>1</tessellate></LineString>", ""},
        {"<name>x</name><description>y</description>", ""},
        // Tracks keep their altitudes and are named by their times.
        {"<gx:Track><when>t1</when><when>t2</when><when>t3</when>"
         "<gx:coord>1 2 3</gx:coord><gx:coord>4 5 6</gx:coord><gx:coord>7 8</gx:coord>"
         "</gx:Track>",
         "V 2,1,3 't1' V 5,4,6 't2' V 8,7,0 't3' |"},
        {"<gx:Track><altitudeMode>relativeToGround</altitudeMode><when>a</when>"
         "<gx:coord>1 2 3</gx:coord></gx:Track>",
         "V 2,1,3 G 'a' |"},
        // Two geometries of one placemark: the name goes to the first.
        {"<name>N</name><Point><coordinates>1,2</coordinates></Point>"
         "<Point><coordinates>3,4</coordinates></Point>",
         "P 2,1 'N' | P 4,3 'N' |"},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case, so records left by an earlier case cannot fail this case's final
        // check.
        TestLog().Clear();
        EXPECT_TRUE(Load(Kml(Placemark(c.body)))) << c.body << TestLog().Dump();
        EXPECT_EQ(Describe(list), c.records) << c.body;
        // Any record at all fails the case, not only errors, so a reader that merely warns on
        // valid input is caught.
        EXPECT_TRUE(TestLog().Records().empty()) << c.body << TestLog().Dump();
    }
}

TEST_F(KMLTest, MultiTrackInterpolation)
{
    struct Case
    {
        const char* interpolate; // nullptr: no element
        // Whether the expectation has both tracks as one line.
        bool joined;
    };
    // Only "1" and "true" join, with blanks and newlines around them trimmed; "0", "false", an
    // empty element and no element at all keep the tracks apart.
    const Case cases[] = {
        {nullptr, false}, {"0", false},    {"false", false}, {" 0 ", false}, {"", false},
        {"1", true},      {"true", true},  {"\n true\n", true}, {" 1", true},
    };
    for (const Case& c : cases)
    {
        std::string tracks = "<gx:Track><when>a</when><gx:coord>1 2 0</gx:coord></gx:Track>"
                             "<gx:Track><when>b</when><gx:coord>3 4 0</gx:coord></gx:Track>";
        std::string body = "<gx:MultiTrack>";
        // A null case leaves the element out entirely, unlike the empty-string case, which writes
        // an empty element.
        if (c.interpolate)
            body += std::string("<gx:interpolate>") + c.interpolate + "</gx:interpolate>";
        body += tracks + "</gx:MultiTrack>";
        ASSERT_TRUE(Load(Kml(Placemark(body)))) << TestLog().Dump();
        // When joined, both points form one line with no break between them and none after the
        // last; when apart, each single-point track ends with its own break.
        EXPECT_EQ(Describe(list), c.joined ? "V 2,1,0 'a' V 4,3,0 'b'" : "V 2,1,0 'a' | V 4,3,0 'b' |")
            << (c.interpolate ? c.interpolate : "(none)");
    }
}

TEST_F(KMLTest, PlacemarkNames)
{
    struct Case
    {
        const char* name; // element content
        const char* text;
    };
    // Names are trimmed of blanks, tabs and commas at both ends, and newlines become spaces.
    // Entity references decode once, so "&amp;" gives "&". Inside CDATA the tags are dropped and
    // the entities are decoded too, with "&nbsp;" becoming a space. Text around a CDATA block is
    // dropped, so " tail" vanishes.
    const Case cases[] = {
        {"Hill", "Hill"},
        {" , Hill ,\t", "Hill"},
        {"Line one\nLine two", "Line one Line two"},
        {"A &amp; B", "A & B"},
        // CDATA with markup is reduced to its plain text.
        {"<![CDATA[<b>Big</b> &amp; <i>Hill</i>]]>", "Big & Hill"},
        {"<![CDATA[\n  <p>Peak&nbsp;1</p>\n<p>&lt;2&gt;</p>]]>", "Peak 1 <2>"},
        {"\n  <![CDATA[<div>Tower</div>]]>\n", "Tower"},
        // A CDATA block written as escaped text is recognised by its markers.
        {"&lt;![CDATA[&lt;b&gt;X&lt;/b&gt;]]&gt; tail", "X"},
        // Markup outside CDATA is kept as text.
        {"&lt;b&gt;Y&lt;/b&gt;", "<b>Y</b>"},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        std::string body = std::string("<name>") + c.name +
                           "</name><Point><coordinates>1,2</coordinates></Point>";
        ASSERT_TRUE(Load(Kml(Placemark(body)))) << c.name << TestLog().Dump();
        // The point and the break after it make two records, and the name lives on the first.
        ASSERT_EQ(list.size(), 2u) << c.name;
        EXPECT_EQ(list.front().name, wxString::FromUTF8(c.text)) << c.name;
    }

    // When a CDATA block is present, text before and after it is discarded ("x ... y" gives "A").
    // A block with no closing marker gives an empty result. A true second argument strips tags
    // from plain text, while the default leaves them.
    EXPECT_EQ(MapList::CleanKMLText("x <![CDATA[ , <b>A</b>]]> y"), "A");
    EXPECT_EQ(MapList::CleanKMLText("<![CDATA[ ,\n"), "");
    EXPECT_EQ(MapList::CleanKMLText("<b>A</b>", true), "A");
    EXPECT_EQ(MapList::CleanKMLText("<b>A</b>"), "<b>A</b>");
}

TEST_F(KMLTest, DocumentsAndFolders)
{
    // Features at any level, in document order; other elements are skipped.
    ASSERT_TRUE(Load(Kml("<name>doc</name><Folder><name>f</name>" +
                         Placemark("<name>a</name><Point><coordinates>1,2</coordinates></Point>") +
                         "<Folder>" +
                         Placemark("<name>b</name><Point><coordinates>3,4</coordinates></Point>") +
                         "</Folder></Folder>" +
                         Placemark("<name>c</name><Point><coordinates>5,6</coordinates></Point>") +
                         "<NetworkLink/>")))
        << TestLog().Dump();
    // Placemarks in nested folders come out in document order, and the document's own name and the
    // NetworkLink add no records.
    EXPECT_EQ(Describe(list), "P 2,1 'a' | P 4,3 'b' | P 6,5 'c' |");

    // Placemarks directly under "kml", and an empty "kml".
    ASSERT_TRUE(Load("<kml>" + Placemark("<Point><coordinates>1,2</coordinates></Point>") + "</kml>"));
    // Without Kml() there is no namespace and no Document, yet the point is still read.
    EXPECT_EQ(Describe(list), "P 2,1 |");
    // A childless "kml" loads and yields nothing, unlike an empty Document, which fails below.
    ASSERT_TRUE(Load("<kml/>"));
    EXPECT_TRUE(list.empty());

    // A document or folder without child nodes fails with the file message
    // alone; what came before it stays.
    for (const std::string& text :
         {std::string("<kml><Document></Document></kml>"),
          std::string("<kml><Document>\n  </Document></kml>"),
          Kml(Placemark("<Point><coordinates>1,2</coordinates></Point>") +
              "<Folder><Folder/></Folder>" +
              Placemark("<Point><coordinates>3,4</coordinates></Point>"))})
    {
        TestLog().Clear();
        // The whitespace-only Document fails like the empty one, so whitespace between tags does
        // not count as a child; the third case puts an empty Folder inside a Folder between two
        // placemarks.
        EXPECT_FALSE(Load(text)) << text;
        // The error text is the file message alone, with no detail message before it.
        EXPECT_EQ(ErrorTexts(), "Error in KML file:\n" + FileName()) << text;
        EXPECT_TRUE(TestLog().HasError("Error in KML file:\n" + dir.File("t.kml"), "MapList::LoadKML"));
    }
    // From the last case only the first point remains: reading stopped at the empty folder, so the
    // placemark after it produced no record.
    EXPECT_EQ(Describe(list), "P 2,1 |");
}

TEST_F(KMLTest, ErrorsInTheDocument)
{
    struct Case
    {
        std::string body; // inside Document
        // The function the log must tie the message to.
        const char* func;
        std::string message; // "@tag#nth" is replaced by that element's offset
        // Describe's text for what the failed load left in the list.
        const char* kept;
    };
    // A valid placemark placed before a faulty one shows that records read before the error stay;
    // its tuple "9,8" is expected as "P 8,9".
    const std::string point = Placemark("<Point><coordinates>9,8</coordinates></Point>");
    // A tab between two-value tuples is rejected, though a tab after a three-value tuple was
    // accepted above. A bad tuple after a good one leaves that vertex with no closing break ("V
    // 2,1"). When the counts of when and coord elements differ, the matched pairs are kept. A
    // Style without id fails at document level, while the id-less Style inside a placemark fails
    // only on its empty colour.
    const Case cases[] = {
        {point + Placemark("<MultiGeometry><gx:Track><when>a</when></gx:Track></MultiGeometry>"),
         "MapList::LoadKMLGeometry", "Unrecognised KML Geometry type gx:Track, at char # @gx:Track#0",
         "P 8,9 |"},
        {Placemark("<MultiGeometry><MultiGeometry/></MultiGeometry>"), "MapList::LoadKMLGeometry",
         "Unrecognised KML Geometry type MultiGeometry, at char # @MultiGeometry#1", ""},
        {Placemark("<Polygon><outerBoundaryIs><Model/></outerBoundaryIs></Polygon>"),
         "MapList::LoadKMLGeometry", "Unrecognised KML Geometry type Model, at char # @Model#0", ""},
        {point + Placemark("<Point><coordinates> , \n\t</coordinates></Point>"),
         "MapList::LoadKMLCoordinates", "Empty KML coordinates at char # @coordinates#1.", "P 8,9 |"},
        {Placemark("<LineString><coordinates>151</coordinates></LineString>"),
         "MapList::LoadKMLCoordinates", "Invalid KML coordinates format from char # @coordinates#0.", ""},
        {Placemark("<LineString><coordinates>1,2\t3,4</coordinates></LineString>"),
         "MapList::LoadKMLCoordinates", "Invalid KML coordinates format from char # @coordinates#0.",
         ""},
        {Placemark("<LineString><coordinates>1,2 3,4;5,6</coordinates></LineString>"),
         "MapList::LoadKMLCoordinates", "Invalid KML coordinates format from char # @coordinates#0.",
         "V 2,1"},
        // A number too large for a double is no number.
        {Placemark("<LineString><coordinates>1e999,2 3,4</coordinates></LineString>"),
         "MapList::LoadKMLCoordinates", "Invalid KML coordinates format from char # @coordinates#0.",
         ""},
        {Placemark("<gx:Track><gx:coord>1 2 3</gx:coord></gx:Track>"), "MapList::LoadKMLTrack",
         "No valid <when> elements in <gx:track>, at char # @gx:Track#0", ""},
        {Placemark("<gx:Track><when>a</when><when>b</when><when>c</when>"
                   "<gx:coord>1 2 3</gx:coord><gx:coord>4 5 6</gx:coord></gx:Track>"),
         "MapList::LoadKMLTrack",
         "Number of <when> elements exceeds number of <gx:coord> elements, at char # @gx:Track#0",
         "V 2,1,3 'a' V 5,4,6 'b' |"},
        {Placemark("<gx:Track><when>a</when><gx:coord>1 2 3</gx:coord><gx:coord>4 5 6</gx:coord>"
                   "</gx:Track>"),
         "MapList::LoadKMLTrack",
         "Number of <gx:coord> elements exceeds number of <when> elements, at char # @gx:Track#0",
         "V 2,1,3 'a' |"},
        {point + "<Style><LineStyle><color>ff0000ff</color></LineStyle></Style>" + point,
         "MapList::LoadKMLFeature", "Invalid Style has no id attribute, at char # @Style#0.", "P 8,9 |"},
        {"<Style id=\"s\"><LineStyle><color></color></LineStyle></Style>",
         "MapList::DecodeKMLColorElement", "Invalid KML Style Color element. at char #: @color#0", ""},
        {Placemark("<Style><PolyStyle><color/></PolyStyle></Style>"),
         "MapList::DecodeKMLColorElement", "Invalid KML Style Color element. at char #: @color#0", ""},
        {"<StyleMap><Pair><key>normal</key><styleUrl>#s</styleUrl></Pair></StyleMap>",
         "MapList::LoadKMLStyleMap", "KML StyleMap missing id, at char #: @StyleMap#0", ""},
        {"<StyleMap id=\"m\"><Pair><key>normal</key><styleUrl>other.kml#s</styleUrl></Pair>"
         "</StyleMap>",
         "MapList::LoadKMLStyleMap", "Invalid KML styleUrl, at char #: @Pair#0", ""},
        {"<StyleMap id=\"m\"><Pair><key>highlight</key><styleUrl>#h</styleUrl></Pair>"
         "<Pair><key>normal</key><styleUrl> # </styleUrl></Pair></StyleMap>",
         "MapList::LoadKMLStyleMap", "Invalid KML styleUrl, at char #: @Pair#1", ""},
    };
    for (const Case& c : cases)
    {
        TestLog().Clear();
        const std::string text = Kml(c.body);
        std::string message = c.message;
        // Only the first '@' is expanded. The search for '#' starts at the '@', which skips the
        // '#' in "char #" before it. The digits after that '#' give nth, and the whole "@tag#nth"
        // is replaced by ElementOffset(text, tag, nth). For example "@coordinates#1" gives tag
        // "coordinates" and nth 1, the second coordinates element, since the first is in the
        // leading valid point.
        size_t at = message.find('@');
        if (at != std::string::npos)
        {
            size_t colon = message.find('#', at);
            size_t end = colon + 1;
            while (end < message.size() && isdigit(static_cast<unsigned char>(message[end])))
                ++end;
            std::string tag = message.substr(at + 1, colon - at - 1);
            int nth = std::stoi(message.substr(colon + 1, end - colon - 1));
            message.replace(at, end - at, std::to_string(ElementOffset(text, tag, nth)));
        }
        EXPECT_FALSE(Load(text)) << c.body;
        // The detail message comes first, then " | " and the file message, and the failure must
        // also be logged under the function named in the case.
        EXPECT_EQ(ErrorTexts(), message + " | Error in KML file:\n" + FileName()) << c.body;
        EXPECT_TRUE(TestLog().HasError(wxString::FromUTF8(message.c_str()), c.func))
            << c.body << TestLog().Dump();
        EXPECT_EQ(Describe(list), c.kept) << c.body;
    }
}

TEST_F(KMLTest, DocumentsThatAreNotKML)
{
    const wxString name = dir.File("t.kml");
    struct Case
    {
        std::string bytes;
        wxString message;
    };
    // The root name must be exactly "kml": "KML" is rejected, and so is a prefixed kml:kml even
    // when its prefix is bound to the KML namespace, with the message naming the root found. Text
    // that does not parse reports the XML library's description and character offset instead.
    const Case cases[] = {
        {"<KML/>", "XML file is not valid KML format.\n" + name + "\nType: KML\n"},
        {"<kml:kml xmlns:kml=\"http://www.opengis.net/kml/2.2\"/>",
         "XML file is not valid KML format.\n" + name + "\nType: kml:kml\n"},
        {"   ", "Error loading KML file:\n" + name + "\nResult: No document element found\nAt char #: 3"},
        {"<kml><Document></kml>",
         "Error loading KML file:\n" + name + "\nResult: Start-end tags mismatch\nAt char #: 17"},
    };
    for (const Case& c : cases)
    {
        TestLog().Clear();
        EXPECT_FALSE(Load(c.bytes)) << c.bytes;
        EXPECT_TRUE(list.empty());
        EXPECT_TRUE(TestLog().HasError(c.message, "MapList::LoadKML")) << c.bytes << TestLog().Dump();
        // Exactly one error per case, so a parse failure is not also reported as a KML format
        // error.
        EXPECT_EQ(TestLog().Errors().size(), 1u) << TestLog().Dump();
    }
}

TEST_F(KMLTest, UpperCaseExtensionIsReadAsKML)
{
    // Load is given "T.KML" as the file name; the upper-case extension still selects the KML
    // reader, and fileName keeps the name as given.
    ASSERT_TRUE(Load(Kml(Placemark("<name>Up</name><Point><coordinates>1,2</coordinates></Point>")),
                     "T.KML"))
        << TestLog().Dump();
    EXPECT_EQ(Describe(list), "P 2,1 'Up' |");
    EXPECT_EQ(list.fileName, dir.File("T.KML"));
}

// ---------------------------------------------------------------------------
// Styles

TEST_F(KMLTest, StyleColours)
{
    // A distinct default colour lets the s2 checks show where a line colour without "color" comes
    // from.
    list.defaultColour = wxColour(1, 2, 3);
    ASSERT_TRUE(Load(Kml("<Style id=\"s1\"><LineStyle><color>ffff0000</color><width>3</width>"
                         "</LineStyle><IconStyle><color>ff00ff00</color></IconStyle></Style>"
                         "<Style id=\"s2\"><LineStyle/><LabelStyle><color>80ff00</color>"
                         "</LabelStyle><PolyStyle><color>7f00ff00abc</color></PolyStyle></Style>"
                         "<Style id=\"s1\"><LineStyle><color>ff00ff00</color></LineStyle></Style>")))
        << TestLog().Dump();
    // Three styles although two share the id s1, so duplicates are all stored in document order.
    ASSERT_EQ(list.styles.size(), 3u);
    const KMLStyle& s1 = list.styles.front();
    EXPECT_EQ(s1.id, "s1");
    EXPECT_TRUE(s1.styleUrl.empty());
    // KML colours are aabbggrr, so "ffff0000" is alpha ff, blue ff, green 00 and red 00, giving
    // wxColour(0, 0, 255, 255).
    EXPECT_EQ(s1.lineColour, wxColour(0, 0, 255, 255));
    // Colours a style does not set are those the map list holds.
    EXPECT_EQ(s1.labelColour, ColourGrey);
    EXPECT_EQ(s1.polyColour, ColourGrey);

    // In s2, "7f00ff00abc" gives alpha 7f, blue 00, green ff and red 00 from its first eight
    // digits, and the six-digit "80ff00" is read as alpha, blue and green.
    const KMLStyle& s2 = *std::next(list.styles.begin());
    EXPECT_EQ(s2.lineColour, wxColour(1, 2, 3));         // no "color": the default colour
    EXPECT_EQ(s2.labelColour, wxColour(0, 0, 255, 0x80)); // six digits: red 0
    EXPECT_EQ(s2.polyColour, wxColour(0, 255, 0, 0x7f));  // the rest is ignored

    // The first style of an identifier is the one found.
    KMLStyle found;
    // FindStyle fills found and returns whether a match exists; the first s1 (blue) wins over the
    // later green one, and identifiers match case-sensitively.
    ASSERT_TRUE(list.styles.FindStyle("s1", found));
    EXPECT_EQ(found.lineColour, wxColour(0, 0, 255));
    EXPECT_FALSE(list.styles.FindStyle("S1", found));

    // Every KML load starts with no styles.
    ASSERT_TRUE(Load("<kml/>"));
    EXPECT_TRUE(list.styles.empty());
}

TEST_F(KMLTest, StyleUrlsAndStyleMaps)
{
    // m1's normal pair has blanks around "#s1", so the URL is trimmed before use; m2 names a map
    // rather than a style, so resolving it passes through m1 to s1.
    const std::string styles =
        // The map comes before the style it names.
        "<StyleMap id=\"m1\"><Pair><key>highlight</key><styleUrl>#hl</styleUrl></Pair>"
        "<Pair><key>normal</key><styleUrl> #s1 </styleUrl></Pair></StyleMap>"
        "<StyleMap id=\"onlyHighlight\"><Pair><key>highlight</key><styleUrl>#s1</styleUrl></Pair>"
        "</StyleMap>"
        "<Style id=\"s1\"><LineStyle><color>ff0000ff</color></LineStyle><LabelStyle>"
        "<color>ff00ff00</color></LabelStyle><PolyStyle><color>ffff0000</color></PolyStyle></Style>"
        "<StyleMap id=\"m2\"><Pair><key>normal</key><styleUrl>#m1</styleUrl></Pair></StyleMap>";
    struct Case
    {
        const char* url;
        bool styled;
    };
    // The styled cases reach s1 directly, through m1, through m2 and then m1, or with blanks
    // around the URL. An unknown id, a URL without '#', one naming another file, a lone '#', and a
    // map whose only pair is keyed highlight all leave the white default.
    const Case cases[] = {
        {"#s1", true},      {"#m1", true},  {"#m2", true},           {"  #m1\n", true},
        {"#nothing", false}, {"s1", false}, {"other.kml#s1", false}, {"#", false},
        {"#onlyHighlight", false},
    };
    for (const Case& c : cases)
    {
        TestLog().Clear();
        std::string body = std::string("<name>n</name><styleUrl>") + c.url +
                           "</styleUrl><Point><coordinates>1,2</coordinates></Point>"
                           "<LineString><coordinates>1,2 3,4</coordinates></LineString>"
                           "<LinearRing><coordinates>0,0 1,0 1,1 0,0</coordinates></LinearRing>";
        ASSERT_TRUE(Load(Kml(styles + Placemark(body)))) << c.url << TestLog().Dump();
        std::vector<MapPoint> r = Records(list);
        // Ten records: the point and its break, two line vertices and a break, four ring vertices
        // and a break; so r[0] is the point, r[2] and r[3] the line, and r[5] to r[8] the ring.
        ASSERT_EQ(r.size(), 10u) << Describe(list);
        // A point takes the label colour, a LineString the line colour and a LinearRing the poly
        // colour; s1's aabbggrr values give green, red and blue.
        wxColour label = c.styled ? wxColour(0, 255, 0) : ColourWhite;
        wxColour line = c.styled ? wxColour(255, 0, 0) : ColourWhite;
        wxColour poly = c.styled ? wxColour(0, 0, 255) : ColourWhite;
        EXPECT_EQ(r[0].colour, label) << c.url;
        EXPECT_EQ(r[2].colour, line) << c.url;
        EXPECT_EQ(r[3].colour, line) << c.url;
        EXPECT_EQ(r[5].colour, poly) << c.url;
        EXPECT_EQ(r[8].colour, poly) << c.url;
        // A styleUrl that resolves to nothing is not logged.
        EXPECT_TRUE(TestLog().Records().empty()) << TestLog().Dump();
    }
    // m1 (once), s1, m2: a pair keyed highlight adds nothing.
    ASSERT_EQ(list.styles.size(), 3u);
    EXPECT_EQ(list.styles.front().id, "m1");
    // The stored styleUrl is the normal pair's target with the '#' and blanks removed.
    EXPECT_EQ(list.styles.front().styleUrl, "s1");
    EXPECT_EQ(list.styles.back().styleUrl, "m1");
}

TEST_F(KMLTest, StyleInPlacemarkAndResetPerPlacemark)
{
    // A distinct default lets the unstyled middle placemark be told apart.
    list.defaultColour = wxColour(9, 9, 9);
    ASSERT_TRUE(Load(Kml(
        // A shared style changes the list's colours, but every placemark
        // starts from the default colour.
        "<Style id=\"s\"><LineStyle><color>ff0000ff</color></LineStyle></Style>" +
        Placemark("<Style><LineStyle><color>ffff0000</color></LineStyle></Style>"
                  "<LineString><coordinates>1,2 3,4</coordinates></LineString>") +
        Placemark("<LineString><coordinates>1,2 3,4</coordinates></LineString>") +
        Placemark("<styleUrl>#s</styleUrl><LineString><coordinates>1,2 3,4</coordinates>"
                  "</LineString>"))))
        << TestLog().Dump();
    std::vector<MapPoint> r = Records(list);
    // Three placemarks of two vertices and a break each, so r[0], r[3] and r[6] are their first
    // vertices.
    ASSERT_EQ(r.size(), 9u) << Describe(list);
    // The placemark's own "ffff0000" is blue, the next placemark is back at the default, and "#s"
    // gives "ff0000ff", which is red.
    EXPECT_EQ(r[0].colour, wxColour(0, 0, 255));
    EXPECT_EQ(r[3].colour, wxColour(9, 9, 9));
    EXPECT_EQ(r[6].colour, wxColour(255, 0, 0));
    // A placemark's own style with an id is kept.
    EXPECT_EQ(list.styles.size(), 1u);
}

TEST_F(KMLTest, StyleCyclesFindNothing)
{
    // Maps that name themselves or each other: the lookup ends and applies
    // nothing; the load itself is fine.
    const std::string styles =
        "<StyleMap id=\"self\"><Pair><key>normal</key><styleUrl>#self</styleUrl></Pair></StyleMap>"
        "<StyleMap id=\"a\"><Pair><key>normal</key><styleUrl>#b</styleUrl></Pair></StyleMap>"
        "<StyleMap id=\"b\"><Pair><key>normal</key><styleUrl>#c</styleUrl></Pair></StyleMap>"
        "<StyleMap id=\"c\"><Pair><key>normal</key><styleUrl>#a</styleUrl></Pair></StyleMap>";
    // A cycle entered at any of its members must leave the point white while the load still
    // succeeds.
    for (const char* url : {"#self", "#a", "#b", "#c"})
    {
        std::string body = std::string("<name>n</name><styleUrl>") + url +
                           "</styleUrl><Point><coordinates>1,2</coordinates></Point>";
        ASSERT_TRUE(Load(Kml(styles + Placemark(body)))) << url << TestLog().Dump();
        EXPECT_EQ(list.front().colour, ColourWhite) << url;
    }

    // Built by hand, so styleUrl holds a bare identifier without '#', as the loader stores it.
    KMLStyleList chain;
    auto add = [&](const char* id, const char* url, const wxColour& colour) {
        KMLStyle s;
        s.id = id;
        s.styleUrl = url;
        s.lineColour = colour;
        chain.push_back(s);
    };
    add("x", "y", ColourGrey);
    add("y", "z", ColourGrey);
    add("y", "x", ColourGrey); // never reached: the first "y" counts
    add("z", "", ColourBlue);
    add("loop", "loop2", ColourGrey);
    add("loop2", "loop", ColourGrey);
    add("dangling", "missing", ColourGrey);
    KMLStyle out;
    // FindStyle follows styleUrl links and returns the style that ends the chain, the one with an
    // empty styleUrl: x to y to z gives z and its blue line colour.
    ASSERT_TRUE(chain.FindStyle("x", out));
    EXPECT_EQ(out.id, "z");
    EXPECT_EQ(out.lineColour, ColourBlue);
    // A cycle, a link to an absent id and an unknown start all return false.
    EXPECT_FALSE(chain.FindStyle("loop", out));
    EXPECT_FALSE(chain.FindStyle("dangling", out));
    EXPECT_FALSE(chain.FindStyle("nope", out));

    // A long chain resolves, and quickly.
    KMLStyleList longChain;
    // Style i links to i + 1 and the last has an empty styleUrl, so the lookup from "0" runs
    // through all 20000 styles.
    for (int i = 0; i < 20000; ++i)
    {
        KMLStyle s;
        s.id = Num(i);
        s.styleUrl = i + 1 < 20000 ? Num(i + 1) : wxString();
        s.polyColour = wxColour(i % 256, 0, 0);
        longChain.push_back(s);
    }
    ASSERT_TRUE(longChain.FindStyle("0", out));
    EXPECT_EQ(out.id, "19999");
    // Linking the last back to "0" turns the whole chain into one cycle, which must end the lookup
    // with false.
    longChain.back().styleUrl = "0";
    EXPECT_FALSE(longChain.FindStyle("0", out));
}

// ---------------------------------------------------------------------------
// Nesting

TEST_F(KMLTest, DeepNestingIsReadWithoutRecursion)
{
    // Each loop builds 200000 nested elements, and the closing tags are emitted in reverse with
    // the same parity test, so every Document or Folder closes in the right place.
    const int depth = 200000;
    std::string text = "<kml>";
    text.reserve(depth * 20);
    for (int i = 0; i < depth; ++i)
        text += i % 2 ? "<Folder>" : "<Document>";
    text += Placemark("<name>deep</name><Point><coordinates>1,2</coordinates></Point>");
    for (int i = depth - 1; i >= 0; --i)
        text += i % 2 ? "</Folder>" : "</Document>";
    // A placemark after the deep nesting has closed shows that reading resumes at the top level.
    text += Placemark("<Point><coordinates>3,4</coordinates></Point>") + "</kml>";
    ASSERT_TRUE(Load(text)) << TestLog().Dump();
    EXPECT_EQ(Describe(list), "P 2,1 'deep' | P 4,3 |");

    // Polygons inside polygon boundaries, just as deep.
    std::string polygons = "<kml><Placemark>";
    // depth / 2 pairs of Polygon and outerBoundaryIs again give 200000 elements; only the
    // innermost ring holds coordinates, already closed, so one three-vertex line results.
    for (int i = 0; i < depth / 2; ++i)
        polygons += "<Polygon><outerBoundaryIs>";
    polygons += "<LinearRing><coordinates>0,0 1,0 0,0</coordinates></LinearRing>";
    for (int i = 0; i < depth / 2; ++i)
        polygons += "</outerBoundaryIs></Polygon>";
    polygons += "</Placemark></kml>";
    ASSERT_TRUE(Load(polygons)) << TestLog().Dump();
    EXPECT_EQ(Describe(list), "V 0,0 V 0,1 V 0,0 |");

    // An empty folder deep down still fails the load.
    std::string empty = "<kml>";
    for (int i = 0; i < depth; ++i)
        empty += "<Folder>";
    for (int i = 0; i < depth; ++i)
        empty += "</Folder>";
    empty += "</kml>";
    // An empty innermost folder fails the whole load even 200000 levels down.
    EXPECT_FALSE(Load(empty));
}
