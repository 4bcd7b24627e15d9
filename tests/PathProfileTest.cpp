// The elevation sources behind PathProfile: binding the Quildorn library at
// run time (the real one, and test libraries that record their calls or lack
// an entry point), opening the Taliska grid, readiness of the current source,
// the lookups per source, the SRTM folder, the voids a profile met, the
// missing tiles, Reset and the order of destruction.
#include "ITURTopo.h"
#include "PathProfile.h"
#include "PathProfileTestSupport.h"
#include "World.h"

#include <chrono>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <wx/filefn.h>
#include <wx/filename.h>

namespace
{
// Name of the fake library that records its calls as text: "load", "InitialiseDEM <path>",
// "GetHeight <lon> <lat>", "CloseDEM" and "unload", in the order they happen.
const char* const kRecorder = "PathProfileFakeQuildorn";
// Name of the fake library that has no CloseDEM entry point, so binding it fails after the file
// has been loaded.
const char* const kNoClose = "PathProfileFakeQuildornNoClose";

// The fake library's height at a position.
double FakeHeight(double lat, double lon)
{
    // The heights expected from the recording library are built from this formula. For example,
    // (-33, 151) gives 1000 + 151 - 330 = 821.
    return 1000.0 + lon + 10.0 * lat;
}

// The recorded calls are std::string, so wx paths are turned into UTF-8 bytes before they are
// compared with them.
std::string Utf8(const wxString& s)
{
    return std::string(s.utf8_str());
}

class PathProfileTest : public LogTest
{
protected:
    void SetUp() override
    {
        // Makes the shared ITU-R grid the standard one before the base class's set-up runs.
        UseStandardTopoGrid();
        LogTest::SetUp();
    }

    // A folder holding TALISKA.BIN (or another name) with `content`.
    wxString TaliskaFolder(TempDir& dir, const std::string& content = "1",
                           const wxString& name = "TALISKA.BIN")
    {
        // The recording library's InitialiseDEM answers with the file's content, so the default
        // "1" is the answer that opens the file.
        dir.Write(name, content);
        return dir.Path();
    }
};
} // namespace

TEST_F(PathProfileTest, ConstructionBindsTheLibraryOfTheProgramFolderAndStartsOnTheITURGrid)
{
    PathProfile profile;
    EXPECT_EQ(profile.programFolder, TestProgramFolder());
    EXPECT_TRUE(profile.libraryLinked);
    EXPECT_TRUE(profile.library.IsLoaded());
    EXPECT_FALSE(profile.taliskaOpen);
    EXPECT_EQ(profile.demType, DEM_ITUR);
    // The profile starts at -999. The profile tests set 0.02 to force a 20 m step.
    EXPECT_EQ(profile.stepOverride, -999.0);
    EXPECT_EQ(profile.earthRadius, 9348.102803738318);
    EXPECT_EQ(profile.horizonAngle, 0.0);
    EXPECT_TRUE(profile.empty());
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();

    EXPECT_TRUE(profile.IsDEMReady(DEM_ITUR));
    // For the ITU-R source, the lookup is the shared grid's kilometre value times 1000, in metres.
    EXPECT_EQ(profile.GetAltitude(-33.7, 151.2, DEM_ITUR), TopoGrid.GetAltitudeKm(-33.7, 151.2) * 1000.0);
}

TEST_F(PathProfileTest, ConstructionReadsTheGridFileOfTheProgramFolderOnlyWhenNoneIsLoaded)
{
    // For the scope of this test, the shared TopoGrid holds no grid, so each construction below
    // has to look for the grid file.
    TopoGridUnloaded unloaded;
    {
        TempDir program;
        // An empty program folder lacks both files, so exactly two errors are expected.
        PathProfile profile(program.Path());
        // The library first, then the grid file.
        const std::vector<wxString> expected = {
            "Error - File not found:\n" + program.File("libQUILDORN.so"),
            "Error - File not found:\n" + program.File(ITUR_TOPO_FILE_NAME),
        };
        EXPECT_EQ(TestLog().Errors(), expected);
        EXPECT_FALSE(profile.IsDEMReady(DEM_ITUR));
        // Without a grid, the ITU-R lookup gives ALT_NO_DATA instead of a height.
        EXPECT_EQ(profile.GetAltitude(-33.7, 151.2, DEM_ITUR), ALT_NO_DATA);
    }

    TestLog().Clear();
    TempDir program;
    // Each pair of bytes is one sample. The odd bytes stay zero as the high bytes.
    std::string grid(ITUR_TOPO_FILE_BYTES, '\0');
    for (size_t i = 0; i < grid.size(); i += 2)
        grid[i] = 77; // 77 m everywhere (little-endian)
    program.Write(ITUR_TOPO_FILE_NAME, grid);
    PathProfile first(program.Path());
    // Loading through a profile fills the shared grid, not a copy held by the profile.
    EXPECT_TRUE(TopoGrid.loaded);
    EXPECT_EQ(first.GetAltitude(10.0, 20.0, DEM_ITUR), 77.0);

    // A second profile keeps the grid that is loaded.
    program.Write(ITUR_TOPO_FILE_NAME, std::string(ITUR_TOPO_FILE_BYTES, '\0'));
    // The file now holds zeros, so the answer of 77 shows that construction did not read the file
    // again.
    PathProfile second(program.Path());
    EXPECT_EQ(second.GetAltitude(10.0, 20.0, DEM_ITUR), 77.0);
}

TEST_F(PathProfileTest, ALibraryThatCannotBeBoundLeavesTheTaliskaSourceUnavailable)
{
    struct Case
    {
        const char* what;
        // Every case starts from the library that lacks CloseDEM. Only the third case leaves that
        // file in place, so there the missing entry point is the failure.
        std::function<void(const FakeProgramFolder&)> setUp; // from a library without CloseDEM
        // Texts expected at the end of the log, and texts that the
        // framework's own message before them must contain.
        std::function<std::vector<wxString>(const wxString& path)> last;
        // When this is null, no framework message is expected, and the log must hold exactly the
        // texts from `last`.
        const char* frameworkMentions;
    };
    const Case cases[] = {
        {"no library file", [](const FakeProgramFolder& p) { wxRemoveFile(p.LibraryPath()); },
         [](const wxString& path) { return std::vector<wxString>{"Error - File not found:\n" + path}; }, nullptr},
        {"not a library", [](const FakeProgramFolder& p) { p.dir.Write("libQUILDORN.so", "not a shared library"); },
         [](const wxString& path) { return std::vector<wxString>{"Error - Failed to open file:\n" + path}; },
         "libQUILDORN.so"},
        {"CloseDEM missing", [](const FakeProgramFolder&) {},
         [](const wxString& path) { return std::vector<wxString>{"Error Linking to " + path + "\n"}; }, "CloseDEM"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestLog().Clear();
        FakeProgramFolder program(kNoClose); // records load and unload
        c.setUp(program);
        const wxString path = program.LibraryPath();
        TempDir data;
        // A valid Taliska file with the answer "1", so any failure later on comes from the unbound
        // library.
        const wxString folder = TaliskaFolder(data);
        {
            PathProfile profile(program.Path());
            EXPECT_FALSE(profile.libraryLinked);
            EXPECT_FALSE(profile.library.IsLoaded());
            // After a failed bind, all three function pointers stay null, even for entries the
            // library does have.
            EXPECT_EQ(profile.getHeightFunc, nullptr);
            EXPECT_EQ(profile.initialiseDEMFunc, nullptr);
            EXPECT_EQ(profile.closeDEMFunc, nullptr);

            const std::vector<wxString> errors = TestLog().Errors();
            const std::vector<wxString> last = c.last(path);
            ASSERT_GE(errors.size(), last.size()) << TestLog().Dump();
            // Only the tail of the error log is compared, because the wx loader may log its own
            // messages before it.
            EXPECT_EQ(std::vector<wxString>(errors.end() - last.size(), errors.end()), last);
            if (c.frameworkMentions)
            {
                ASSERT_GT(errors.size(), last.size()) << TestLog().Dump();
                // The wx message just before the tail must name the library file or the missing
                // symbol.
                EXPECT_NE(errors[errors.size() - last.size() - 1].Find(c.frameworkMentions), wxNOT_FOUND)
                    << TestLog().Dump();
            }
            else
                EXPECT_EQ(errors.size(), last.size()) << TestLog().Dump();
            for (const CapturedRecord& r : TestLog().Records())
            {
                if (r.text.StartsWith("Error Linking"))
                {
                    // Linking errors are reported by PathProfile::LinkDEMDLL, not by the
                    // constructor.
                    EXPECT_EQ(r.func, "PathProfile::LinkDEMDLL");
                }
            }

            // A Taliska run opens nothing, silently.
            TestLog().Clear();
            EXPECT_FALSE(profile.LoadDEM(folder));
            // LoadDEM switches the current source to Taliska even though it opened nothing.
            EXPECT_EQ(profile.demType, DEM_TALISKA);
            EXPECT_FALSE(profile.IsDEMReady(DEM_TALISKA));
            EXPECT_EQ(profile.GetAltitude(-33.0, 151.0, DEM_TALISKA), ALT_NO_DATA);
            EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
        }
        // Only in this case did the library file load, so only here are load and unload recorded.
        if (std::string(c.what) == "CloseDEM missing")
        {
            // Loaded, found wanting, unloaded at once; never called.
            const std::vector<std::string> expected = {"load", "unload"};
            EXPECT_EQ(program.Calls(), expected);
        }
    }
}

TEST_F(PathProfileTest, TaliskaFileStaysOpenUntilDestructionClosesItOnceBeforeTheUnload)
{
    FakeProgramFolder program(kRecorder);
    TempDir data1, data2;
    const wxString first = TaliskaFolder(data1);
    const wxString second = TaliskaFolder(data2);
    {
        PathProfile profile(program.Path());
        ASSERT_TRUE(profile.libraryLinked) << TestLog().Dump();
        // The first open calls InitialiseDEM with the full path of data1's TALISKA.BIN.
        EXPECT_TRUE(profile.LoadDEM(first));
        EXPECT_TRUE(profile.taliskaOpen);
        EXPECT_EQ(profile.demType, DEM_TALISKA);
        EXPECT_TRUE(profile.IsDEMReady(DEM_TALISKA));
        // Already open: the second folder is not opened.
        EXPECT_TRUE(profile.LoadDEM(second));

        struct Lookup
        {
            // A latitude and longitude, the altitude GetAltitude must return, and the library call
            // it must cause.
            double lat, lon, expected;
            const char* call; // recorded call, or null for none
        };
        // The recorder prints the longitude before the latitude, in shortest form. Latitudes south
        // of -44 are refused before any call, even by 1e-7 degrees, while an out-of-range
        // longitude still reaches the library.
        const Lookup lookups[] = {
            {-33.0, 151.0, FakeHeight(-33.0, 151.0), "GetHeight 151 -33"},
            {-44.0, 151.0, FakeHeight(-44.0, 151.0), "GetHeight 151 -44"},
            {-44.0000001, 151.0, ALT_OUT_OF_MAP, nullptr},
            {-60.0, 151.0, ALT_OUT_OF_MAP, nullptr},
            {-33.0, 161.0, ALT_OUT_OF_MAP, "GetHeight 161 -33"}, // the library's own -7777
        };
        for (const Lookup& l : lookups)
        {
            SCOPED_TRACE(l.lat);
            // Counting the calls before and after each lookup proves that it made exactly one
            // call, or none.
            const size_t before = program.Calls().size();
            EXPECT_EQ(profile.GetAltitude(l.lat, l.lon, DEM_TALISKA), l.expected);
            const std::vector<std::string> calls = program.Calls();
            if (l.call)
            {
                ASSERT_EQ(calls.size(), before + 1);
                EXPECT_EQ(calls.back(), l.call);
            }
            else
                EXPECT_EQ(calls.size(), before);
        }
        // No lookup and no second LoadDEM closes the file while the profile lives.
        EXPECT_EQ(CountCalls(program.Calls(), "CloseDEM"), 0);
    }
    const std::vector<std::string> calls = program.Calls();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "load");
    // Only the first folder was ever opened.
    EXPECT_EQ(calls[1], "InitialiseDEM " + Utf8(data1.File("TALISKA.BIN")));
    EXPECT_EQ(CountCalls(calls, "InitialiseDEM"), 1);
    EXPECT_EQ(CountCalls(calls, "CloseDEM"), 1);
    // At destruction, the file is closed once and just before the library is unloaded. Unload is
    // the last call.
    EXPECT_EQ(calls[calls.size() - 2], "CloseDEM");
    EXPECT_EQ(calls.back(), "unload");
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
}

TEST_F(PathProfileTest, InitialiseDEMMustAnswerExactlyOne)
{
    // Each of these texts becomes InitialiseDEM's answer. None of them equals 1, so every open
    // must fail.
    for (const char* answer : {"0", "2", "-1", "no number"})
    {
        SCOPED_TRACE(answer);
        TestLog().Clear();
        FakeProgramFolder program(kRecorder);
        TempDir data;
        const wxString folder = TaliskaFolder(data, answer);
        {
            PathProfile profile(program.Path());
            EXPECT_FALSE(profile.LoadDEM(folder));
            EXPECT_FALSE(profile.taliskaOpen);
            EXPECT_EQ(profile.demType, DEM_TALISKA);
            EXPECT_EQ(profile.GetAltitude(-33.0, 151.0, DEM_TALISKA), ALT_NO_DATA);
            // The failure is logged by LoadDEM with the path of the file it tried.
            EXPECT_TRUE(TestLog().HasError("Error Initialising DEM File.\n" + data.File("TALISKA.BIN"),
                                           "PathProfile::LoadDEM"))
                << TestLog().Dump();
        }
        // Nothing was open, so nothing is closed.
        EXPECT_EQ(CountCalls(program.Calls(), "CloseDEM"), 0);
        // The library is still unloaded at destruction after a failed open.
        EXPECT_EQ(program.Calls().back(), "unload");
    }
}

TEST_F(PathProfileTest, TaliskaFileIsFoundInAnyLetterCaseAndAMissingOneIsReported)
{
    FakeProgramFolder program(kRecorder);
    for (const char* name : {"TALISKA.BIN", "taliska.bin", "Taliska.Bin"})
    {
        SCOPED_TRACE(name);
        TempDir data;
        const wxString folder = TaliskaFolder(data, "1", name);
        PathProfile profile(program.Path());
        EXPECT_TRUE(profile.LoadDEM(folder));
        // The path handed to the library keeps the file's own letter case.
        EXPECT_EQ(program.Calls().back(), "InitialiseDEM " + Utf8(data.File(name)));
    }

    TestLog().Clear();
    PathProfile profile(program.Path());
    TempDir empty;
    // A folder named TALISKA.BIN is reported as file not found, not passed to InitialiseDEM.
    ASSERT_TRUE(wxFileName::Mkdir(empty.File("TALISKA.BIN"))); // a folder is not the file
    // The tile folder is chosen first. LoadDEM then moves the source to Taliska even though it
    // fails.
    profile.SetHGTPath(empty.Path());
    EXPECT_FALSE(profile.LoadDEM(empty.Path()));
    EXPECT_EQ(profile.demType, DEM_TALISKA);
    const std::vector<wxString> expected = {"Error - File not found:\n" + empty.File("TALISKA.BIN")};
    // Exactly one error, naming the upper-case file name in the folder.
    EXPECT_EQ(TestLog().Errors(), expected);

    // No folder: nothing is tried and nothing said, but the source changes.
    TestLog().Clear();
    profile.SetHGTPath(empty.Path());
    EXPECT_FALSE(profile.LoadDEM(wxString()));
    EXPECT_EQ(profile.demType, DEM_TALISKA);
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
    // Three calls, all from the loop above. The folder case and the empty-folder case never
    // reached InitialiseDEM.
    EXPECT_EQ(CountCalls(program.Calls(), "InitialiseDEM"), 3);
}

TEST_F(PathProfileTest, AFolderWithAnyCharactersReachesTheLibraryAsItsOwnBytes)
{
    // Made through the file system's bytes, handed over as text.
    TempDir root;
    // The folder name is given as raw UTF-8 bytes and created through POSIX mkdir, so the file
    // system holds exactly those bytes.
    const std::string rawFolder = Utf8(root.Path()) + "/H\xC3\xB6he \xCE\xA9 \xE5\xB1\xB1";
    ASSERT_EQ(mkdir(rawFolder.c_str(), 0755), 0);
    // The same bytes are read back as wx text, the form in which LoadDEM receives the folder.
    const wxString folder = wxString::FromUTF8(rawFolder.c_str());
    ASSERT_TRUE(wxFileName::DirExists(folder));

    {
        FakeProgramFolder program(kRecorder);
        ASSERT_TRUE(WriteBytes(wxString::FromUTF8((rawFolder + "/TALISKA.BIN").c_str()), "1"));
        {
            PathProfile profile(program.Path());
            EXPECT_TRUE(profile.LoadDEM(folder));
        }
        ASSERT_GE(program.Calls().size(), 2u);
        // The recorded path equals the original bytes, so the conversion back to bytes for the
        // library leaves no character changed.
        EXPECT_EQ(program.Calls()[1], "InitialiseDEM " + rawFolder + "/TALISKA.BIN");
    }

    // The real library opens the grid there and reads its samples.
    WriteTaliska(wxString::FromUTF8((rawFolder + "/TALISKA.BIN").c_str()), -33.5, 151.5, 432);
    // Default construction binds the real library from the test program folder.
    PathProfile profile;
    ASSERT_TRUE(profile.libraryLinked);
    EXPECT_TRUE(profile.LoadDEM(folder)) << TestLog().Dump();
    EXPECT_EQ(profile.GetAltitude(-33.5, 151.5, DEM_TALISKA), 432.0);
    EXPECT_EQ(profile.GetAltitude(-33.45, 151.5, DEM_TALISKA), 0.0); // a hole in the file
    EXPECT_EQ(profile.GetAltitude(-44.0, 155.2, DEM_TALISKA), 0.0);  // the far corner
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
}

TEST_F(PathProfileTest, TheRealLibraryRefusesAGridFileShorterThanTheWholeGrid)
{
    TempDir data;
    const wxString path = data.File("TALISKA.BIN");
    WriteTaliska(path, -33.5, 151.5, 432);
    // One byte short of kTaliskaGridBytes, the size the real library needs.
    ASSERT_EQ(truncate(path.fn_str(), static_cast<off_t>(kTaliskaGridBytes - 1)), 0);
    PathProfile profile;
    ASSERT_TRUE(profile.libraryLinked);
    EXPECT_FALSE(profile.LoadDEM(data.Path()));
    EXPECT_FALSE(profile.taliskaOpen);
    EXPECT_EQ(profile.demType, DEM_TALISKA);
    EXPECT_EQ(profile.GetAltitude(-33.5, 151.5, DEM_TALISKA), ALT_NO_DATA);
    // Exactly one error, the same text the fake library's refusal gives.
    const std::vector<wxString> expected = {"Error Initialising DEM File.\n" + path};
    EXPECT_EQ(TestLog().Errors(), expected);
    EXPECT_TRUE(TestLog().HasError(expected[0], "PathProfile::LoadDEM"));

    // Made whole again, the same file opens.
    TestLog().Clear();
    // truncate lengthens the file again with zero bytes. The sample at the start of the file is
    // unchanged.
    ASSERT_EQ(truncate(path.fn_str(), static_cast<off_t>(kTaliskaGridBytes)), 0);
    // After a failed open, the same profile can open the file again, since nothing was marked
    // open.
    EXPECT_TRUE(profile.LoadDEM(data.Path()));
    EXPECT_EQ(profile.GetAltitude(-33.5, 151.5, DEM_TALISKA), 432.0);
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
}

TEST_F(PathProfileTest, ResetClosesTheTaliskaFileAndForgetsTheTileFolder)
{
    FakeProgramFolder program(kRecorder);
    TempDir data, tiles;
    const wxString folder = TaliskaFolder(data);
    {
        PathProfile profile(program.Path());
        ASSERT_TRUE(profile.LoadDEM(folder));
        // A point and the two tile-folder fields are set by hand, so Reset can be seen to clear
        // each of them.
        profile.push_back(PathPoint{1.0, 2.0, 0.0, 3.0f});
        profile.hgtList.folder = tiles.Path();
        profile.hgtList.folderError = true;

        // Reset empties the points, closes the Taliska file through CloseDEM, returns to the ITU-R
        // source, and clears the folder and its error flag.
        profile.Reset();
        EXPECT_TRUE(profile.empty());
        EXPECT_FALSE(profile.taliskaOpen);
        EXPECT_EQ(profile.demType, DEM_ITUR);
        EXPECT_TRUE(profile.hgtList.folder.empty());
        EXPECT_FALSE(profile.hgtList.folderError);
        EXPECT_EQ(CountCalls(program.Calls(), "CloseDEM"), 1);
        EXPECT_TRUE(profile.libraryLinked); // the library stays bound

        // Open again after the reset.
        EXPECT_TRUE(profile.LoadDEM(folder));
        // Choosing the tile folder resets as well.
        EXPECT_FALSE(profile.SetHGTPath(wxString()));
        EXPECT_EQ(CountCalls(program.Calls(), "CloseDEM"), 2);
        EXPECT_EQ(profile.demType, DEM_SRTM);
        EXPECT_TRUE(profile.hgtList.folder.empty());
    }
    // Closed already: the destructor does not close again.
    EXPECT_EQ(CountCalls(program.Calls(), "CloseDEM"), 2);
    EXPECT_EQ(CountCalls(program.Calls(), "InitialiseDEM"), 2);
}

TEST_F(PathProfileTest, OnlyTheCurrentSourceIsReadyAndAnswers)
{
    FakeProgramFolder program(kRecorder);
    TempDir data, tiles, emptyData;
    const wxString taliska = TaliskaFolder(data);
    // A flat 250 m tile for the cell that holds (-33.5, 151.5).
    tiles.Write("S34E151.hgt", TileBytes(1201, Flat(250)));

    struct Case
    {
        const char* state;
        std::function<void(PathProfile&)> reach;
        // Indexed by DEM type from DEM_ITUR (0) to DEM_CONTOURS (3). The contour source is ready
        // in no case here.
        bool ready[4]; // by DEMType
    };
    const Case cases[] = {
        {"constructed", [](PathProfile&) {}, {true, false, false, false}},
        {"tile folder set", [&](PathProfile& p) { p.SetHGTPath(tiles.Path()); }, {false, false, true, false}},
        {"Taliska opened after the tile folder",
         [&](PathProfile& p) {
             p.SetHGTPath(tiles.Path());
             // Opening Taliska after the tile folder makes Taliska the only source that answers.
             p.LoadDEM(taliska);
         },
         {false, true, false, false}},
        {"Taliska file missing", [&](PathProfile& p) { p.LoadDEM(emptyData.Path()); }, {false, false, false, false}},
        {"tile folder missing",
         [&](PathProfile& p) { p.SetHGTPath(tiles.File("gone")); },
         {false, false, false, false}},
        {"reset after Taliska",
         [&](PathProfile& p) {
             p.LoadDEM(taliska);
             p.Reset();
         },
         {true, false, false, false}},
    };
    const double lat = -33.5, lon = 151.5;
    // The answer of each source where it is ready. Every other source must give ALT_NO_DATA.
    const double answers[4] = {TopoGrid.GetAltitudeKm(lat, lon) * 1000.0, FakeHeight(lat, lon), 250.0, 0.0};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        PathProfile profile(program.Path());
        c.reach(profile);
        // The index relies on the types running from 0 to 3.
        for (int type = DEM_ITUR; type <= DEM_CONTOURS; ++type)
        {
            SCOPED_TRACE(type);
            EXPECT_EQ(profile.IsDEMReady(type), c.ready[type]);
            EXPECT_EQ(profile.GetAltitude(lat, lon, type), c.ready[type] ? answers[type] : ALT_NO_DATA);
        }
        // An unknown type such as 7 is never ready and never answers.
        EXPECT_FALSE(profile.IsDEMReady(7));
        EXPECT_EQ(profile.GetAltitude(lat, lon, 7), ALT_NO_DATA);
    }
}

TEST_F(PathProfileTest, SRTMLookupsTellMissingTilesFromAMissingFolder)
{
    TempDir tiles;
    // A ramp (3 col - 2 row + 100) with a void at row 10, column 10.
    tiles.Write("S34E151.hgt", TileBytes(1201, [](int row, int col) {
                    // Rows count south from the cell's northern edge at -33 and columns east from
                    // 151, at 1200 steps per degree. So row 10, column 10 lies at (-33 - 10/1200,
                    // 151 + 10/1200).
                    return row == 10 && col == 10 ? HGT_NO_DATA : 3 * col - 2 * row + 100;
                }));
    PathProfile profile;
    EXPECT_TRUE(profile.SetHGTPath(tiles.Path()));
    EXPECT_EQ(profile.demType, DEM_SRTM);

    struct Lookup
    {
        double lat, lon, expected;
    };
    // At (-33.5, 151.5) the sample is row 600, column 600, so 3*600 - 2*600 + 100 = 700. North of
    // -33 lies the cell with no tile, which gives ALT_OUT_OF_MAP, not ALT_NO_DATA.
    const Lookup lookups[] = {
        {-33.5, 151.5, 3 * 600 - 2 * 600 + 100.0},                   // on a sample
        {-33.0 - 10.0 / 1200.0, 151.0 + 10.0 / 1200.0, ALT_NO_DATA}, // the void
        {-32.5, 151.5, ALT_OUT_OF_MAP},                              // no tile there
        {-33.5, 151.5, 700.0},                                       // and back
    };
    for (const Lookup& l : lookups)
        EXPECT_EQ(profile.GetAltitude(l.lat, l.lon, DEM_SRTM), l.expected) << l.lat << " " << l.lon;
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();

    // The folder goes; once the check of it is due, nothing answers.
    ASSERT_TRUE(wxFileName::Rmdir(tiles.Path(), wxPATH_RMDIR_RECURSIVE));
    // Waiting longer than the 100 ms for which a checked folder is trusted, so the next lookup
    // checks the folder again.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(profile.IsDEMReady(DEM_SRTM));
    EXPECT_EQ(profile.GetAltitude(-33.5, 151.5, DEM_SRTM), ALT_NO_DATA);
    // Losing the folder does not change the current source.
    EXPECT_EQ(profile.demType, DEM_SRTM);
}

TEST_F(PathProfileTest, AProfileKeepsItsSRTMVoidsAndTheTrimDropsThemWithTheirPoints)
{
    // S34E151.hgt at 300 m with a patch of voids on rows 5 to 15 and
    // columns 595 to 605 (about 1 km north of 33.02 S); the cell to the
    // north has no tile.
    TempDir tiles;
    tiles.Write("S34E151.hgt", TileBytes(1201, FlatWithAVoidPatch()));
    PathProfile profile;
    ASSERT_TRUE(profile.SetHGTPath(tiles.Path()));
    // A profile north from (lat1, 151.5), every 20 m.
    const auto buildNorth = [](PathProfile& p, double lat1, double km, double alt1) {
        double lat2, lon2, back;
        CWorld::VincentyDirect(lat1, 151.5, 0.0, km, lat2, lon2, back);
        p.stepOverride = 0.02;
        p.BuildProfile(lat1, 151.5, DEM_SRTM, lat2, lon2, alt1, ALT_NO_DATA);
    };
    // Row 10 and column 600 (151.5), inside the patch of voids.
    const double inThePatch = -33.0 - 10.0 / 1200.0;
    // Every void must lie in the cell at (-34, 151), the one with the tile. The distances are
    // collected for comparison.
    const auto voidDistances = [&profile] {
        std::vector<double> distances;
        for (const VoidSample& v : profile.Voids())
        {
            EXPECT_EQ(v.cellLat, -34);
            EXPECT_EQ(v.cellLon, 151);
            distances.push_back(v.dist);
        }
        return distances;
    };

    // Through the patch into the missing tile: the voids are the points for
    // which the tile has no value, and the missing tile's points are none.
    buildNorth(profile, -33.02, 4.0101, 10.0);
    std::vector<double> noValue;
    for (const PathPoint& point : profile)
        if (profile.GetAltitude(point.lat, point.lon, DEM_SRTM) == ALT_NO_DATA)
            noValue.push_back(point.dist);
    ASSERT_GT(noValue.size(), 2u);
    // The last void comes before 2 km. The points in the cell with no tile give ALT_OUT_OF_MAP, so
    // they are not voids.
    EXPECT_LT(noValue.back(), 2.0);
    EXPECT_EQ(voidDistances(), noValue);
    // The site's height was given, so the site is not a void.
    EXPECT_FALSE(profile.ObserverOnVoid());

    // Trimmed in the middle of the patch: the voids before it go, and the
    // observer stands on one.
    const double middle = noValue[noValue.size() / 2];
    // After the trim, the first remaining point is a void, so the observer stands on one.
    profile.TrimStart(middle);
    EXPECT_EQ(voidDistances(), std::vector<double>(noValue.begin() + noValue.size() / 2, noValue.end()));
    EXPECT_TRUE(profile.ObserverOnVoid());
    profile.TrimStart(noValue.back() + 0.001);
    EXPECT_TRUE(profile.Voids().empty());
    EXPECT_FALSE(profile.ObserverOnVoid());

    // Inside the patch with both ends looked up: the site and the far point
    // are voids too.
    buildNorth(profile, inThePatch, 0.1, ALT_NO_DATA);
    // The whole 0.1 km lies inside the patch and both ends were looked up, so every point is a
    // void.
    ASSERT_EQ(profile.Voids().size(), profile.size());
    EXPECT_EQ(profile.Voids().front().dist, 0.0);
    EXPECT_EQ(profile.Voids().back().dist, profile.pathLength);
    EXPECT_TRUE(profile.ObserverOnVoid());

    // The next profile starts with none.
    buildNorth(profile, -33.5, 1.0101, ALT_NO_DATA);
    // Far from the patch. The voids from the earlier profile do not carry over.
    EXPECT_EQ(profile.size(), 51u);
    EXPECT_TRUE(profile.Voids().empty());
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();

    // A lookup that finds the folder gone gives no value either, and is no
    // void. (The folder is trusted for 100 ms after a check, so the first
    // lookup in a cell not yet read is the one that finds it gone.)
    PathProfile fresh;
    ASSERT_TRUE(fresh.SetHGTPath(tiles.Path()));
    ASSERT_TRUE(wxFileName::Rmdir(tiles.Path(), wxPATH_RMDIR_RECURSIVE));
    // The folder was removed within the 100 ms trust window. A lookup in a cell not yet read is
    // what finds it gone.
    buildNorth(fresh, inThePatch, 0.1, ALT_NO_DATA);
    EXPECT_TRUE(fresh.Voids().empty());
    // Either no points were built, or the lookup flagged the folder error. In both outcomes no
    // void is recorded.
    EXPECT_TRUE(fresh.empty() || fresh.hgtList.folderError) << fresh.size();
}

TEST_F(PathProfileTest, SetHGTPathSetsTheFolderAndTheSourceWhateverTheResult)
{
    TempDir tiles;
    struct Case
    {
        wxString folder;
        bool ready;
    };
    // An existing folder, a path that does not exist, a path to a file (the one Write returns),
    // and an empty path.
    const Case cases[] = {
        {tiles.Path(), true},
        {tiles.File("missing"), false},
        {tiles.Write("a file", "x"), false},
        {wxString(), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Utf8(c.folder));
        PathProfile profile;
        // The return value is the readiness. The folder is stored as given and SRTM becomes the
        // source even when the folder is not ready.
        EXPECT_EQ(profile.SetHGTPath(c.folder), c.ready);
        EXPECT_EQ(profile.demType, DEM_SRTM);
        EXPECT_EQ(profile.hgtList.folder, c.folder);
        EXPECT_EQ(profile.IsDEMReady(DEM_SRTM), c.ready);
    }
    // None of these cases logs an error.
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
}

TEST_F(PathProfileTest, MissingTilesOfABox)
{
    TempDir tiles;
    // A lower-case tile name still counts as present. S34E151 is never listed as missing.
    tiles.Write("s34e151.hgt", TileBytes(1201, Flat(1)));
    // The box spans cells -34 and -33 of latitude and 151 and 152 of longitude. Missing names are
    // upper case and listed south row first, then west to east.
    const std::vector<wxString> threeMissing = {"S34E152.hgt", "S33E151.hgt", "S33E152.hgt"};
    struct Case
    {
        const char* what;
        double latMin, latMax, lonMin, lonMax;
        std::function<void(PathProfile&)> prepare;
        std::vector<wxString> expected;
    };
    auto inFolder = [&](PathProfile& p) { p.SetHGTPath(tiles.Path()); };
    const Case cases[] = {
        {"two by two cells", -33.9, -32.1, 151.1, 152.9, inFolder, threeMissing},
        {"inside the tile that is there", -33.9, -33.1, 151.1, 151.9, inFolder, {}},
        {"no height", -33.5, -33.5, 151.1, 152.9, inFolder, {}},
        {"no width", -33.9, -32.1, 152.0, 152.0, inFolder, {}},
        {"upside down", -32.1, -33.9, 151.1, 152.9, inFolder, {}},
        {"no folder", -33.9, -32.1, 151.1, 152.9, [](PathProfile&) {}, {}},
        {"folder missing", -33.9, -32.1, 151.1, 152.9, [&](PathProfile& p) { p.SetHGTPath(tiles.File("x")); }, {}},
        {"folder flagged", -33.9, -32.1, 151.1, 152.9,
         [&](PathProfile& p) {
             p.SetHGTPath(tiles.Path());
             p.hgtList.folderError = true;
         },
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PathProfile profile;
        c.prepare(profile);
        const wxArrayString missing = profile.GetMissingHGTFiles(c.latMin, c.latMax, c.lonMin, c.lonMax);
        // Copied into a vector so that both the names and their order are compared.
        EXPECT_EQ(std::vector<wxString>(missing.begin(), missing.end()), c.expected);
    }
}
