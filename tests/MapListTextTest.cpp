// Maplist text: the reader's commands and data lines, its errors, the text
// encodings, and the writer byte for byte.
#include "MapListTestHelpers.h"
#include "NumericRoutines.h"

#include <wx/filename.h>

// Every Load in these tests writes the bytes as t.maplist in the fixture's temporary folder and
// reads that file back into the shared list.
class MapListTextTest : public MapListFileTest
{
protected:
    MapListTextTest() : MapListFileTest("t.maplist") {}
};

TEST_F(MapListTextTest, DataLinesAndCommands)
{
    struct Case
    {
        const char* text;
        const char* records;
    };
    // Each case pairs a file text with the Describe string the loaded list must give. Every
    // expected string ends in "|" because the load closes its last run with a break. Fields may be
    // split by commas, blanks or tabs. The third field is an altitude only when the whole field is
    // a finite number: in "58 ,x" the blank stays, so that field and the rest become the name. W
    // reads vertices, and an empty line or s ends a run. L gives each point its own run, and S
    // joins each later point to the first point of its group.
    const Case cases[] = {
        {"-33.86,151.21,58,Sydney Tower\n", "P -33.86,151.21,58 'Sydney Tower' |"},
        {"-33.86 151.21 58 Sydney Tower", "P -33.86,151.21,58 'Sydney Tower' |"},
        {"-33.86\t151.21\t58\tSydney Tower\r\n", "P -33.86,151.21,58 'Sydney Tower' |"},
        {" ,-33.86,151.21,58,,\t\n", "P -33.86,151.21,58 |"},
        {"-33.86,151.21,Sydney, NSW\n", "P -33.86,151.21 'Sydney, NSW' |"},
        {"-33.86,151.21,,Name\n", "P -33.86,151.21 'Name' |"},
        {"-33.86,151.21,12,\"Tower, \"\"Big\"\" One\"\n",
         "P -33.86,151.21,12 'Tower, \"Big\" One' |"},
        {"-33.86,151.21,\"A,B\"\n", "P -33.86,151.21 'A,B' |"},
        {"-33.86,151.21,58 ,x\n", "P -33.86,151.21 '58 ,x' |"},
        {"-33.86,151.21,1e3,x\n", "P -33.86,151.21,1000 'x' |"},
        // Only finite decimal numbers are altitudes; the rest is a name.
        {"-33.86,151.21,Inf\n", "P -33.86,151.21 'Inf' |"},
        {"-33.86,151.21,nan,x\n", "P -33.86,151.21 'nan,x' |"},
        {"-33.86,151.21,0x10\n", "P -33.86,151.21 '0x10' |"},
        {"-33.86,151.21,1e999\n", "P -33.86,151.21 '1e999' |"},
        // A letter that is no command makes a data line at 0, 0.
        {"Q\n", "P 0,0 |"},
        {"-33,360\n", "P -33,360 |"},
        {"// comment\n; another\n-33,151\n", "P -33,151 |"},
        {"P\n-33,151\n-34,152\n", "P -33,151 P -34,152 |"},
        {"W\n-33,151\n-34,152\n\n-35,153\n", "V -33,151 V -34,152 | V -35,153 |"},
        {"w\n-33,151\ns\n-34,152\n", "V -33,151 | P -34,152 |"},
        {"L\n-33,151\n-34,152\n", "P -33,151 | P -34,152 |"},
        {"S\n-33,151\n-34,152\n-35,153\n",
         "P -33,151 | P -33,151 P -34,152 | P -33,151 P -35,153 |"},
        // An empty line starts a new star.
        {"S\n-33,151\n-34,152\n\n-35,153\n-36,154\n",
         "P -33,151 | P -33,151 P -34,152 | P -35,153 | P -35,153 P -36,154 |"},
        {"H\n-33,151,10\n-33.5,151\nA\n-34,152,20\n", "P -33,151,10 G P -33.5,151 G | P -34,152,20 |"},
        {"P\n-33,151\nh\n-34,152,5\n", "P -33,151 | P -34,152,5 G |"},
    };
    for (const Case& c : cases)
    {
        // The log is cleared for each case so the check below sees only the messages of this load.
        TestLog().Clear();
        EXPECT_TRUE(Load(c.text)) << c.text;
        EXPECT_EQ(Describe(list), c.records) << c.text;
        // No case logs anything, not even the unknown letter Q or the longitude 360.
        EXPECT_TRUE(TestLog().Records().empty()) << c.text << TestLog().Dump();
    }
}

TEST_F(MapListTextTest, Colours)
{
    // Records read before any C command take this default colour, as r[0] shows.
    list.defaultColour = ColourBlue;
    // The colour command is read with blanks or commas and in either letter case. ",C,," is a bare
    // C after empty fields, so, like the bare "C", it leaves 0,128,255 in force.
    ASSERT_TRUE(Load("-30,150\nC 255 128 0\n-33,151\nc,0,128,255\n-34,152\n"
                     // A bare "C" keeps the colour in force.
                     "C\n-35,153\n,C,,\n-36,154\n"));
    std::vector<MapPoint> r = Records(list);
    ASSERT_EQ(r.size(), 6u) << Describe(list);
    EXPECT_EQ(r[0].colour, ColourBlue);
    EXPECT_EQ(r[1].colour, wxColour(255, 128, 0));
    EXPECT_EQ(r[2].colour, wxColour(0, 128, 255));
    EXPECT_EQ(r[3].colour, wxColour(0, 128, 255));
    EXPECT_EQ(r[4].colour, wxColour(0, 128, 255));
    // A bare C must not leave the record with a colour that is not set.
    EXPECT_TRUE(r[4].colour.IsOk());

    // Every load starts from the default colour again.
    ASSERT_TRUE(Load("-33,151\n"));
    // This is the same list loaded a second time: the colour 0,128,255 left by the last load does
    // not carry over.
    EXPECT_EQ(list.front().colour, ColourBlue);
}

TEST_F(MapListTextTest, CircleMode)
{
    // R 2 turns on circle mode with a 2 km radius, and the one point that follows becomes a circle
    // entry. Its first record stores the radius in lat, and the second is the centre with the
    // point's altitude and name. The name runs through r[362], and r[363] is the closing break.
    // The two points after R 0 add no records.
    ASSERT_TRUE(Load("C 0 0 255\nR 2\n-33,151,50,Mast\nR 0\n-34,152\n-35,153\n"));
    std::vector<MapPoint> r = Records(list);
    // One circle of 2 km between breaks; after "R 0" circle mode stays but
    // draws nothing.
    ASSERT_EQ(r.size(), 364u) << Describe(list);
    EXPECT_EQ(r[0].type, MP_CIRCLE);
    EXPECT_EQ(r[0].lat, 2.0);
    EXPECT_EQ(DescribePoint(r[1]), "C -33,151,50 'Mast'");
    // The circle's records carry the colour of the C command, 0,0,255, which equals ColourBlue.
    EXPECT_EQ(r[1].colour, ColourBlue);
    EXPECT_EQ(r[362].name, "Mast");
    EXPECT_EQ(r[363].type, MP_BREAK);
    // Mode and radius stay set on the list after the load.
    EXPECT_EQ(list.pointType, MP_CIRCLE);
    EXPECT_EQ(list.radius, 0.0);

    // The radius text: separators and either letter case; no number is 0.
    for (const char* text : {"r,1.5\n-33,151\n", "R\t1.5km\n-33,151\n"})
    {
        ASSERT_TRUE(Load(text)) << text;
        EXPECT_EQ(list.size(), 364u) << text;
        EXPECT_EQ(list.front().lat, 1.5) << text;
    }
    // A radius text that is not a finite number leaves the point a plain waypoint.
    EXPECT_TRUE(Load("R nan\n-33,151\n"));
    EXPECT_EQ(Describe(list), "P -33,151 |");
}

TEST_F(MapListTextTest, PositionOutOfRangeStopsTheLoad)
{
    // Each case puts one coordinate outside what the reader accepts. -33,360 loads in
    // DataLinesAndCommands, so 361 and -360.5 sit just beyond the longitude limit.
    for (const char* bad : {"-95,151", "-33,361", "91,0", "0,-360.5"})
    {
        TestLog().Clear();
        // The bad line comes third, after two good lines and before another, with an empty first
        // field and empty trailing fields, so the check covers records read before the error.
        std::string text = std::string("-33,151\n-34,152\n ,") + bad + ",, \n-35,153\n";
        // A position out of range fails the whole load: records read before it are discarded and
        // no file name is recorded.
        EXPECT_FALSE(Load(text)) << bad;
        EXPECT_TRUE(list.empty()) << bad;
        EXPECT_TRUE(list.fileName.empty()) << bad;
        // The message quotes only the position text, without the empty fields around it.
        EXPECT_TRUE(TestLog().HasError(wxString("Invalid file format.\n\nLatitude or Longitude "
                                                "value out of range.\n") +
                                           bad + "\nTerminating file load.\n",
                                       "MapList::AddFromString"))
            << bad << TestLog().Dump();
    }

    // AddFromString returns true when the line stops the load and false when it takes the line,
    // the opposite sense of LoadFile.
    MapList direct;
    EXPECT_TRUE(direct.AddFromString("-95,151"));
    EXPECT_FALSE(direct.AddFromString("-33,151"));
}

TEST_F(MapListTextTest, NothingToReadGivesFalseQuietly)
{
    // These texts hold no data line, only blanks, comments or commands. Each fails the load
    // without logging any message.
    for (const char* text : {"", "\n\n", "// only\n; comments\n", "W\nC 1 2 3\nH\n"})
    {
        TestLog().Clear();
        EXPECT_FALSE(Load(text)) << text;
        EXPECT_TRUE(list.empty());
        EXPECT_TRUE(TestLog().Records().empty()) << TestLog().Dump();
    }
}

TEST_F(MapListTextTest, TextEncodingsAndLineEnds)
{
    struct Case
    {
        const char* what;
        // A std::string, so the UTF-16 bytes can hold NULs.
        std::string bytes;
    };
    // Each encoding must load to the same two records, with the name in UTF-8. The UTF-16 bytes
    // take an explicit length of 46: 2 for the byte order mark plus 22 characters of 2 bytes each,
    // since a NUL would end a plain C string. The literal is split after each \0 so that a
    // following digit is not read into an octal escape. The first case also lacks a final newline.
    const Case cases[] = {
        {"UTF-8", "-33,151,Caf\xC3\xA9\n-34,152,x"},
        {"UTF-8 with BOM", kBOM + "-33,151,Caf\xC3\xA9\n-34,152,x\n"},
        {"Windows-1252", "-33,151,Caf\xE9\r\n-34,152,x\r\n"},
        {"UTF-16LE with BOM",
         std::string("\xFF\xFE-\0" "3\0" "3\0" ",\0" "1\0" "5\0" "1\0" ",\0" "C\0" "a\0" "f\0"
                     "\xE9\0" "\n\0" "-\0" "3\0" "4\0" ",\0" "1\0" "5\0" "2\0" ",\0" "x\0",
                     46)},
        {"CR line ends", "-33,151,Caf\xC3\xA9\r-34,152,x\r"},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Load(c.bytes)) << c.what << TestLog().Dump();
        EXPECT_EQ(Describe(list), "P -33,151 'Caf\xC3\xA9' P -34,152 'x' |") << c.what;
    }
}

TEST_F(MapListTextTest, WritesTheDocumentedExample)
{
    MapList src;
    // Two white vertices, the second with altitude 100.
    src.push_back(Rec(-33.5, 151.2, MP_VERTEX, ColourWhite));
    src.push_back(Rec(-33.6, 151.3, MP_VERTEX, ColourWhite, 100));
    src.AddBreak();
    // A red waypoint with a name and an above-ground altitude, closed by a break.
    src.push_back(Rec(-33.7, 151.25, MP_WAYPOINT, ColourRed, 20, "Tower", ALTREF_GROUND));
    src.AddBreak();
    wxString name = dir.File("peaks.maplist");
    // The header text is written as a comment ahead of the data.
    src.SaveData(name, "Horizon peaks");
    EXPECT_TRUE(TestLog().Records().empty()) << TestLog().Dump();
    // A successful save records the file name on the list.
    EXPECT_EQ(src.fileName, name);
    // The file starts with a UTF-8 byte order mark and uses CRLF line ends. The header comes as a
    // // comment followed by an empty line. A C line and a type letter precede each run here, and
    // each break is an empty line. H comes before the above-ground point. A missing altitude
    // leaves its field out, the name is quoted, and two more empty lines follow the last break.
    EXPECT_EQ(ReadBytes(name), kBOM + "//Horizon peaks\r\n"
                                      "\r\n"
                                      "C,255,255,255\r\n"
                                      "W\r\n"
                                      "-33.5,151.2\r\n"
                                      "-33.6,151.3,100\r\n"
                                      "\r\n"
                                      "C,255,0,0\r\n"
                                      "P\r\n"
                                      "H\r\n"
                                      "-33.7,151.25,20,\"Tower\"\r\n"
                                      "\r\n"
                                      "\r\n"
                                      "\r\n");
    ASSERT_TRUE(list.LoadFile(name));
    // Reading the file back gives the same records.
    EXPECT_EQ(Describe(list), Describe(src));
}

TEST_F(MapListTextTest, HeaderLinesAreAlwaysComments)
{
    MapList src;
    src.push_back(Rec(-33.5, 151.2, MP_WAYPOINT, ColourBlack));
    wxString name = dir.File("h.maplist");
    // A double quote in a file name must not join the lines of the header.
    src.SaveData(name, "//Peaks of \"Mt X.csv\n//Site: Hill\r\n  \t// indented\n\n\"\nlast\rpart\n");
    EXPECT_EQ(ReadBytes(name), kBOM + "//Peaks of \"Mt X.csv\r\n"
                                      "//Site: Hill\r\n"
                                      "//indented\r\n"
                                      "//\"\r\n"
                                      "//last\r\n"
                                      "//part\r\n"
                                      "\r\n"
                                      "C,0,0,0\r\n"
                                      "-33.5,151.2\r\n"
                                      "\r\n\r\n");
    ASSERT_TRUE(list.LoadFile(name));
    // Header lines are skipped on reading. No P was written, since waypoints are what the reader
    // assumes without a type command.
    EXPECT_EQ(Describe(list), "P -33.5,151.2 |");

    // A header of nothing but comment marks writes no header at all.
    src.SaveData(name, "////");
    // With no header lines, the empty line that would follow the header is left out as well.
    EXPECT_EQ(ReadBytes(name), kBOM + "C,0,0,0\r\n-33.5,151.2\r\n\r\n\r\n");
}

TEST_F(MapListTextTest, NamesAndAltitudesAsWritten)
{
    MapList src;
    // Each line end in a name, whether CRLF, LF or a lone CR, becomes one blank.
    src.push_back(Rec(-33.5, 151.2, MP_WAYPOINT, ColourBlack, ALT_NO_DATA, "Line1\r\nLine2\nEnd\rX"));
    // A double quote inside a name is doubled within the quoted field.
    src.push_back(Rec(-33.6, 151.3, MP_WAYPOINT, ColourBlack, -9998.5, "Say \"hi\", then"));
    // The altitude is written to three decimals, so 12.3456 becomes 12.346. The name "123" is
    // quoted and reads back as a name, not an altitude.
    src.push_back(Rec(-33.7, 151.4, MP_WAYPOINT, ColourBlack, 12.3456, "123"));
    // Positions this small are written in exponent form, such as 1.000000e-04. An altitude of 0 is
    // written as "0", while a missing altitude is left out.
    src.push_back(Rec(0.0001, -0.00005, MP_WAYPOINT, ColourBlack, 0.0));
    wxString name = dir.File("n.txt");
    src.SaveData(name, "");
    EXPECT_EQ(ReadBytes(name), kBOM + "C,0,0,0\r\n"
                                      "-33.5,151.2,\"Line1 Line2 End X\"\r\n"
                                      "-33.6,151.3,-9998.5,\"Say \"\"hi\"\", then\"\r\n"
                                      "-33.7,151.4,12.346,\"123\"\r\n"
                                      "1.000000e-04,-5.000000e-05,0\r\n"
                                      "\r\n\r\n");
    ASSERT_TRUE(list.LoadFile(name));
    // The reloaded altitude is the written 12.346, not 12.3456.
    EXPECT_EQ(Describe(list), "P -33.5,151.2 'Line1 Line2 End X' P -33.6,151.3,-9998.5 'Say "
                              "\"hi\", then' P -33.7,151.4,12.346 '123' P 0.0001,-5e-05,0 |");
}

TEST_F(MapListTextTest, WriteFailuresAreReported)
{
    MapList src;
    for (int i = 0; i < 2000; ++i)
        src.push_back(Rec(-33.5, 151.2, MP_VERTEX, ColourBlack, i, "a long enough name"));
    src.fileName = "before";

    // A device that takes nothing: the data never reach it.
    src.SaveData("/dev/full", "header");
    // The failed write is logged by the shared file routines, and the list keeps its earlier file
    // name.
    EXPECT_TRUE(TestLog().HasError("Error Writing to File:\n/dev/full",
                                   "vmFileCommon::FileWriteErrorMessage"))
        << TestLog().Dump();
    EXPECT_EQ(src.fileName, "before");

    TestLog().Clear();
    // A file inside folders that do not exist cannot be opened.
    wxString name = dir.File("missing/folder/x.maplist");
    src.SaveData(name, "");
    EXPECT_TRUE(TestLog().HasError("Error - Failed to open file:\n" + name,
                                   "vmFileCommon::OpenFailedMessage"))
        << TestLog().Dump();
    // Only the open failure is logged; no write error follows it.
    EXPECT_EQ(TestLog().Errors().size(), 1u) << TestLog().Dump();
    EXPECT_EQ(src.fileName, "before");
}

TEST_F(MapListTextTest, RoundTrip)
{
    const wxColour green(0, 255, 0);
    MapList src;
    src.push_back(Rec(-33.5, 151.2, MP_VERTEX, ColourWhite));
    src.push_back(Rec(-33.6, 151.3, MP_VERTEX, ColourWhite, 100));
    src.push_back(Rec(-33.7, 151.4, MP_VERTEX, ColourWhite, -12.25, "Low"));
    src.AddBreak();
    src.push_back(Rec(-34, 150, MP_WAYPOINT, ColourRed, 20, "Tower", ALTREF_GROUND));
    src.AddBreak();
    src.push_back(Rec(-34.2, 150.2, MP_WAYPOINT, ColourRed, 5));
    src.push_back(Rec(-34.1, 150.1, MP_WAYPOINT, ColourRed, ALT_NO_DATA, "Name, with comma"));
    src.push_back(Rec(-34.3, 150.3, MP_VERTEX, ColourRed));
    src.push_back(Rec(-34.4, 150.4, MP_VERTEX, ColourRed));
    src.AddBreak();
    // AddCircle takes the centre, radius, colour, name, altitude and reference, and adds the
    // circle's records itself.
    src.AddCircle(-35.123456, 149.654321, 2.5, ColourBlue, "Ring", 30, ALTREF_GROUND);
    src.push_back(Rec(-35.5, 149.5, MP_VERTEX, green));
    src.push_back(Rec(-35.6, 149.6, MP_VERTEX, green, 1234.5, "", ALTREF_GROUND));
    src.AddBreak();
    // A circle with neither name nor altitude, followed at once by a second circle.
    src.AddCircle(-36, 148, 0.75, ColourBlack, "", ALT_NO_DATA, ALTREF_AMSL);
    src.AddCircle(-36.1, 148.1, 1, ColourBlack, "Second", 7, ALTREF_AMSL);
    src.push_back(Rec(-36.5, 148.5, MP_WAYPOINT, ColourBlack));
    src.AddBreak();

    wxString name = dir.File("round.maplist");
    src.SaveData(name, "Round trip\nof everything");
    ASSERT_TRUE(list.LoadFile(name)) << TestLog().Dump();
    EXPECT_TRUE(TestLog().Records().empty()) << TestLog().Dump();

    std::vector<MapPoint> a = Records(src), b = Records(list);
    ASSERT_EQ(a.size(), b.size()) << Describe(list);
    // Fields are compared exactly, so each value must survive the text form. Positions here have
    // up to six decimals, as in -35.123456. Altitudes have no more than the three decimals the
    // writer keeps.
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ(b[i].type, a[i].type) << i;
        EXPECT_EQ(b[i].lat, a[i].lat) << i;
        EXPECT_EQ(b[i].lon, a[i].lon) << i;
        EXPECT_EQ(b[i].alt, a[i].alt) << i;
        EXPECT_EQ(b[i].name, a[i].name) << i;
        if (a[i].type != MP_BREAK)
        {
            EXPECT_EQ(b[i].colour, a[i].colour) << i;
        }
        // The reference is written only with an altitude.
        if (a[i].alt != ALT_NO_DATA)
        {
            EXPECT_EQ(b[i].altitudeRef, a[i].altitudeRef) << i;
        }
    }
}
