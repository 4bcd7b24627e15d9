// The preferences file: what is written, byte for byte, what is read back,
// the checks on reading, and the failures of a save.
#include "MainApp.h"
#include "MainFrame.h"
#include "ShellTestSupport.h"
#include "vmxFileCommon.h"

#include <sys/stat.h>
#include <wx/stdpaths.h>
#include <wx/weakref.h>

namespace
{
// The warning expected when TALISKA.BIN is missing; the test appends the folder path to it.
const char* const kTaliskaMissing = "File \"TALISKA.BIN\" not found in specified folder.\n";

// Tests make a folder at this path to stop the file from being written.
wxString IniFile()
{
    return PreferencesFolder() + "/Ostrabel.ini";
}

// Sets an environment variable for the length of a scope.
class EnvSetting
{
public:
    EnvSetting(const char* name, const wxString& value) : name(name)
    {
        // Records whether the variable existed and its old value, so the destructor can restore it
        // exactly.
        had = wxGetEnv(name, &old);
        wxSetEnv(name, value);
    }
    ~EnvSetting()
    {
        // A variable that did not exist before is removed again rather than left set to an empty
        // value.
        if (had)
            wxSetEnv(name, old);
        else
            wxUnsetEnv(name);
    }

private:
    const char* name;
    wxString old;
    bool had = false;
};
} // namespace

class PreferencesTest : public LogTest
{
protected:
    void SetUp() override
    {
        LogTest::SetUp();
        // Called at both ends of every test; the save test expects no preferences folder after a
        // window has loaded.
        ForgetPreferences();
    }
    void TearDown() override
    {
        // Weak references turn null when a test destroys a frame itself, so no frame is destroyed
        // twice.
        for (wxWeakRef<MainFrame>& frame : frames)
            if (frame)
                frame->Destroy();
        // Top-level window destruction is deferred by wxWidgets, so events are pumped before the
        // preferences are forgotten.
        Pump(30);
        ForgetPreferences();
    }
    // A new main window (it loads the preferences while it is built); the
    // log holds what the load reported (the missing topography file of the
    // test program's folder left out).
    MainFrame* NewFrame()
    {
        MainFrame* frame = new MainFrame;
        frames.emplace_back(frame);
        // Keeps every record but those from vmFileCommon::FileNotFoundMessage, which reports the
        // test program folder's missing topography file.
        std::vector<CapturedRecord> kept;
        for (const CapturedRecord& r : TestLog().Records())
            if (r.func != "vmFileCommon::FileNotFoundMessage")
                kept.push_back(r);
        TestLog().Clear();
        // Replays the kept records, in order and with their levels, into the cleared log.
        for (const CapturedRecord& r : kept)
            wxLogGeneric(r.level, "%s", r.text);
        return frame;
    }
    std::vector<wxString> Warnings() { return TestLog().Texts(wxLOG_Warning); }

    std::vector<wxWeakRef<MainFrame>> frames;
};

TEST_F(PreferencesTest, SavedFileAndTheRoundTrip)
{
    TempDir dir;
    const wxString taliska = dir.File("taliska");
    const wxString srtm = dir.File("srtm tiles");
    const wxString last = dir.File("work");
    for (const wxString& d : {taliska, srtm, last})
        ASSERT_TRUE(wxFileName::Mkdir(d));
    dir.Write("taliska/TALISKA.BIN", "\x00\x01");
    // A site name with non-ASCII letters checks that the file holds it as UTF-8, byte for byte.
    const wxString name = wxString::FromUTF8("Mt Str\xC3\xB6m \xE2\x80\x93 S\xC3\xBC" "d");

    MainFrame* frame = NewFrame();
    EXPECT_FALSE(wxFileName::DirExists(PreferencesFolder())) << "loading creates nothing";
    frame->lastPath = last;
    frame->taliskaFolder = taliska;
    frame->srtmFolder = srtm;
    frame->demType = DEM_SRTM;
    frame->lat = -33.8688;
    frame->lon = 151.0;
    frame->siteAlt = 0.0;
    frame->siteName = name;
    frame->antennaHeight = 12.5;
    frame->startKm = 0.05;
    frame->endKm = 50.0;
    frame->savePeaks = true;
    // Neither file name is among the saved keys, so a new window reads both back empty.
    frame->contourFile = dir.File("contours.kml");      // not kept
    frame->obstructionsFile = dir.File("towers.kml");   // not kept

    // Numbers keep their full stop under a decimal-comma locale.
    bool saved = false;
    {
        // The locale only lives for the save; the expected text below shows a full stop in every
        // number.
        ThreadLocale comma("de_DE.UTF-8");
        saved = frame->SavePreferences();
    }
    ASSERT_TRUE(saved);

    // Coordinates have six decimals, the other numbers three; DEM_SRTM is saved as 2 and savePeaks
    // as 1.
    const std::string expected = "[INIT]\n"
                                 "LAST_PATH=" + std::string(last.utf8_str()) + "\n"
                                 "TALISKA_PATH=" + std::string(taliska.utf8_str()) + "\n"
                                 "SRTM_PATH=" + std::string(srtm.utf8_str()) + "\n"
                                 "DEMtype=2\n"
                                 "[Profile]\n"
                                 "Lat=-33.868800\n"
                                 "Lon=151.000000\n"
                                 "Alt=0.000\n"
                                 "SName=" + std::string(name.utf8_str()) + "\n"
                                 "AntHeight=12.500\n"
                                 "StartDist=0.050\n"
                                 "HorDist=50.000\n"
                                 "PeaksFile=1\n";
    EXPECT_EQ(ReadBytes(IniFile()), expected);

    // A new window reads it all back.
    MainFrame* again = NewFrame();
    EXPECT_EQ(again->lastPath, last);
    EXPECT_EQ(again->taliskaFolder, taliska);
    EXPECT_EQ(again->srtmFolder, srtm);
    EXPECT_EQ(again->demType, DEM_SRTM);
    // -33.8688 printed with six decimals reads back as the same double, so exact equality holds.
    EXPECT_EQ(again->lat, -33.8688);
    EXPECT_EQ(again->lon, 151.0);
    EXPECT_EQ(again->siteAlt, 0.0);
    EXPECT_EQ(again->siteName, name);
    EXPECT_EQ(again->antennaHeight, 12.5);
    EXPECT_EQ(again->startKm, 0.05);
    EXPECT_EQ(again->endKm, 50.0);
    EXPECT_TRUE(again->savePeaks);
    EXPECT_TRUE(again->contourFile.empty());
    EXPECT_TRUE(again->obstructionsFile.empty());
    // The radio button and which folder field is enabled follow the DEM type read back.
    EXPECT_TRUE(again->radioSRTM->GetValue());
    EXPECT_TRUE(again->srtmText->IsEnabled());
    EXPECT_FALSE(again->taliskaText->IsEnabled());
    again->Show();
    EXPECT_EQ(again->siteNameText->GetValue(), name);
    EXPECT_EQ(again->srtmText->GetValue(), srtm);
    EXPECT_TRUE(again->peaksCheck->GetValue());
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
    EXPECT_TRUE(Warnings().empty()) << TestLog().Dump();
}

TEST_F(PreferencesTest, ChecksOnReading)
{
    TempDir dir;
    const wxString noBin = dir.File("grid without bin");
    const wxString lowerBin = dir.File("grid");
    ASSERT_TRUE(wxFileName::Mkdir(noBin));
    ASSERT_TRUE(wxFileName::Mkdir(lowerBin));
    // Only a lower-case name exists here, which must still count as TALISKA.BIN.
    dir.Write("grid/taliska.bin", "x"); // any letter case will do

    struct Case
    {
        const char* what;
        std::string ini;
        wxString taliska;  // expected folder
        int notices;       // warnings about TALISKA.BIN
        wxString srtm;
        int demType;
        double lat, lon, alt;
    };
    // Rejected values fall back to the defaults, which are -34 for Lat, 151 for Lon and 0
    // elsewhere; a missing folder clears the path but keeps its DEM type, DEM types 7, -1 and
    // "two" become 0, "-33,5", "nan" and the overflowing "1e999" are rejected, and " 12.5 " with
    // spaces is accepted.
    const Case cases[] = {
        {"Taliska folder without TALISKA.BIN",
         "[INIT]\nTALISKA_PATH=" + std::string(noBin.utf8_str()) + "\nDEMtype=1\n", "", 1, "", 1, -34, 151, 0},
        {"TALISKA.BIN in lower case", "[INIT]\nTALISKA_PATH=" + std::string(lowerBin.utf8_str()) + "\n",
         lowerBin, 0, "", 0, -34, 151, 0},
        {"SRTM folder gone", "[INIT]\nSRTM_PATH=" + std::string(dir.File("gone").utf8_str()) + "\nDEMtype=2\n",
         "", 0, "", 2, -34, 151, 0},
        {"DEM type 7", "[INIT]\nDEMtype=7\n", "", 0, "", 0, -34, 151, 0},
        {"DEM type -1", "[INIT]\nDEMtype=-1\n", "", 0, "", 0, -34, 151, 0},
        {"DEM type not a number", "[INIT]\nDEMtype=two\n", "", 0, "", 0, -34, 151, 0},
        {"numbers that are not numbers",
         "[Profile]\nLat=abc\nLon=nan\nAlt=1e999\n", "", 0, "", 0, -34, 151, 0},
        {"numbers with a comma", "[Profile]\nLat=-33,5\nLon=150.25\nAlt= 12.5 \n", "", 0, "", 0, -34, 150.25, 12.5},
        {"only some keys", "[Profile]\nLon=149.125\n", "", 0, "", 0, -34, 149.125, 0},
    };
    for (const Case& c : cases)
    {
        // Written before the frame is built, because the frame loads the preferences in its
        // constructor.
        WritePreferences(c.ini);
        TestLog().Clear();
        MainFrame* frame = NewFrame();
        const std::vector<wxString> warnings = Warnings();
        // ASSERT stops the loop, since warnings[0] below is read only when the count matches.
        ASSERT_EQ(warnings.size(), size_t(c.notices)) << c.what << "\n" << TestLog().Dump();
        if (c.notices)
        {
            // The warning is the fixed text followed by the folder that lacks the file.
            EXPECT_EQ(warnings[0], kTaliskaMissing + noBin) << c.what;
        }
        EXPECT_EQ(frame->taliskaFolder, c.taliska) << c.what;
        EXPECT_EQ(frame->srtmFolder, c.srtm) << c.what;
        EXPECT_EQ(frame->demType, c.demType) << c.what;
        EXPECT_EQ(frame->lat, c.lat) << c.what;
        EXPECT_EQ(frame->lon, c.lon) << c.what;
        EXPECT_EQ(frame->siteAlt, c.alt) << c.what;
        // No case writes these keys, so each must keep its default.
        EXPECT_EQ(frame->antennaHeight, 0.0) << c.what;
        EXPECT_TRUE(frame->siteName.empty()) << c.what;
        EXPECT_FALSE(frame->savePeaks) << c.what;
        frame->Show();
        EXPECT_EQ(frame->taliskaText->GetValue(), c.taliska) << c.what;
        EXPECT_TRUE(TestLog().Errors().empty()) << c.what << "\n" << TestLog().Dump();
        // Destroyed and pumped so that each case's frame is gone before the next case writes its
        // file.
        frame->Destroy();
        Pump(10);
    }
}

TEST_F(PreferencesTest, SavedContoursTypeDisablesTheScanRange)
{
    // DEMtype 3 reads back as DEM_CONTOURS.
    WritePreferences("[INIT]\nDEMtype=3\n");
    MainFrame* frame = NewFrame();
    EXPECT_EQ(frame->demType, DEM_CONTOURS);
    EXPECT_TRUE(frame->radioContours->GetValue());
    for (wxWindow* w : {(wxWindow*)frame->contourLabel, (wxWindow*)frame->contourText,
                        (wxWindow*)frame->contourBrowse})
        EXPECT_TRUE(w->IsEnabled());
    // With contours chosen, both grid folder fields and the whole scan range are disabled.
    for (wxWindow* w : {(wxWindow*)frame->taliskaText, (wxWindow*)frame->srtmText, (wxWindow*)frame->scanFromLabel,
                        (wxWindow*)frame->scanStartText, (wxWindow*)frame->scanToLabel,
                        (wxWindow*)frame->scanEndText, (wxWindow*)frame->scanEndUnits})
        EXPECT_FALSE(w->IsEnabled());
}

TEST_F(PreferencesTest, LastFolderThatIsGoneFallsBackToAnExistingOne)
{
    TempDir dir;
    WritePreferences("[INIT]\nLAST_PATH=" + std::string(dir.File("gone/deeper").utf8_str()) + "\n");
    MainFrame* frame = NewFrame();
    EXPECT_TRUE(wxFileName::DirExists(frame->lastPath)) << frame->lastPath;
    // A vanished folder is replaced by what CheckFolder returns for it, which must exist.
    EXPECT_EQ(frame->lastPath, vmFileCommon::CheckFolder(dir.File("gone/deeper")));
}

TEST_F(PreferencesTest, FileFollowsXdgConfigHome)
{
    TempDir dir;
    {
        EnvSetting xdg("XDG_CONFIG_HOME", dir.File("cfg"));
        // An absolute XDG_CONFIG_HOME is used as the base of Ostrabel/Ostrabel.ini.
        EXPECT_EQ(MainFrame::PreferencesFile(), dir.File("cfg/Ostrabel/Ostrabel.ini"));
        MainFrame* frame = NewFrame();
        // A save must create the missing cfg and Ostrabel folders.
        ASSERT_TRUE(frame->SavePreferences()) << "missing folders are made";
        EXPECT_TRUE(wxFileName::FileExists(dir.File("cfg/Ostrabel/Ostrabel.ini")));
    }
    {
        EnvSetting xdg("XDG_CONFIG_HOME", "relative/cfg");
        // A relative XDG_CONFIG_HOME is ignored in favour of ~/.config.
        EXPECT_EQ(MainFrame::PreferencesFile(), wxGetHomeDir() + "/.config/Ostrabel/Ostrabel.ini");
    }
}

TEST_F(PreferencesTest, FailedSavesAreReported)
{
    TempDir dir;
    MainFrame* frame = NewFrame();
    // Reported through the log when no notification can be shown.
    delete frame->notification;
    // With no notification object, a failed save's warning goes to the log, where the test reads
    // it.
    frame->notification = nullptr;

    // The file cannot be written (a folder stands in its place): the data
    // did not reach the disk.
    ASSERT_TRUE(wxFileName::Mkdir(IniFile() + "/in the way", 0755, wxPATH_MKDIR_FULL));
    // A folder standing at the file's own path gives E1.
    TestLog().Clear();
    EXPECT_FALSE(frame->SavePreferences());
    EXPECT_EQ(Warnings(), (std::vector<wxString>{"Unable to save preferences. (E1)"})) << TestLog().Dump();
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();

    // The folder cannot be made (a file stands where a parent folder should).
    const wxString file = dir.Write("plain file", "x");
    {
        // The parent of cfg is a plain file, so the folder cannot be made, which gives E2.
        EnvSetting xdg("XDG_CONFIG_HOME", file + "/cfg");
        TestLog().Clear();
        EXPECT_FALSE(frame->SavePreferences());
        EXPECT_EQ(Warnings(), (std::vector<wxString>{"Unable to save preferences. (E2)"})) << TestLog().Dump();
    }
}

TEST_F(PreferencesTest, AFailureAtCloseIsShownBeforeTheWindowGoes)
{
    MainFrame* frame = NewFrame();
    // Blocks the save that happens when the window closes.
    ASSERT_TRUE(wxFileName::Mkdir(IniFile() + "/in the way", 0755, wxPATH_MKDIR_FULL));
    bool frameAlive = false;
    {
        ActiveLog gui(new MyLogGui);
        // The callback runs while the dialog is shown, so it sees whether the frame was already
        // scheduled for destruction; returning wxID_OK dismisses the dialog.
        DialogRecorder recorder([&](wxDialog*, const ShownDialog&) {
            frameAlive = !wxTheApp->IsScheduledForDestruction(frame);
            return int(wxID_OK);
        });
        // Close(true) forces the close; the save failure must not stop the window from going.
        EXPECT_TRUE(frame->Close(true));
        ASSERT_EQ(recorder.shown.size(), 1u);
        EXPECT_EQ(recorder.shown[0].className, "wxMessageDialog");
        EXPECT_EQ(recorder.shown[0].message, "Unable to save preferences. (E1)");
        EXPECT_TRUE(recorder.shown[0].style & wxICON_WARNING);
    }
    // The warning must appear before the frame is scheduled for destruction, which happens only
    // afterwards.
    EXPECT_TRUE(frameAlive) << "shown while the window still stands";
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(frame));
}
