// The main window's site and source entry on the virtual display: the four
// Browse buttons with their choosers and filters, From File... with a real
// site list and the picker, Check DEM in every source, and AMG... with the
// entry dialog typed in for real. The buttons are clicked through GTK; the
// choosers and questions are answered through the modal-dialog hook.
#include "AMGEntryDlg.h"
#include "CitySelectDlg.h"
#include "GtkInput.h"
#include "HGTList.h"
#include "ITURTopo.h"
#include "PathProfileTestSupport.h"
#include "ShellTestSupport.h"
#include "World.h"

#include <memory>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>

namespace
{
// Answers a file or folder chooser: OK with `path`, or Cancel when it is
// empty.
int Choose(wxDialog* dialog, const wxString& path)
{
    if (path.empty())
        return wxID_CANCEL;
    if (wxFileDialog* file = dynamic_cast<wxFileDialog*>(dialog))
        file->SetPath(path);
    else if (wxDirDialog* dir = dynamic_cast<wxDirDialog*>(dialog))
        dir->wxDirDialogBase::SetPath(path); // what the user picked (GTK's own is read once shown)
    else
        ADD_FAILURE() << "not a chooser: " << dialog->GetTitle().utf8_str();
    return wxID_OK;
}

const char* const kSeaLevelOffer =
    "\nSelect OK to use altitude=0 (sea level), or\nSelect CANCEL to keep current altitude.\n";
const char* const kNewAltitudeOffer =
    "\n\nSelect OK to accept new altitude, or\nSelect CANCEL to keep current altitude.\n";

// The worked AMG example (zone 55) and its GDA94 position.
const double kAmgLat = -37.9510332;
const double kAmgLon = 144.4248679;

class SiteEntryTest : public LogTest
{
protected:
    void SetUp() override
    {
        LogTest::SetUp();
        ForgetPreferences();
        CloseHelp();
    }
    void TearDown() override
    {
        CloseHelp();
        if (frame)
            frame->Destroy();
        Pump(30);
    }
    MainFrame* NewFrame()
    {
        frame = new MainFrame;
        frame->Show();
        frame->lastPath = dir.Path();
        // Building the window reports the topography file missing from the
        // test program's folder; that is not what these tests look at.
        TestLog().Clear();
        return frame;
    }
    // Clicks a button of the window for real and lets its effects run.
    void Press(wxButton* button)
    {
        EXPECT_TRUE(Click(button)) << button->GetLabel();
        Pump(20);
    }
    // A folder holding a sparse TALISKA.BIN (under `name`) with `height`
    // around the position.
    wxString TaliskaFolder(const char* sub, const char* name, double lat, double lon, int height)
    {
        const wxString folder = dir.File(sub);
        wxFileName::Mkdir(folder);
        WriteTaliska(folder + "/" + name, lat, lon, height);
        return folder;
    }
    // A folder holding one 3-arc-second SRTM tile.
    wxString TileFolder(const char* sub, const char* tile, int height)
    {
        const wxString folder = dir.File(sub);
        wxFileName::Mkdir(folder);
        EXPECT_TRUE(WriteBytes(folder + "/" + tile, TileBytes(1201, Flat(height))));
        return folder;
    }

    TempDir dir;
    wxWeakRef<MainFrame> frame;
    // The choosers may leave the working folder elsewhere.
    InFolder workingFolder;
};
} // namespace

// ---------------------------------------------------------------------------
// Browse

TEST_F(SiteEntryTest, BrowseTaliskaTakesAFolderHoldingTheGridInAnyLetterCase)
{
    MainFrame* f = NewFrame();
    const wxString kept = TaliskaFolder("kept", "TALISKA.BIN", -34.0, 151.0, 100);
    const wxString lower = TaliskaFolder("lower", "taliska.bin", -34.0, 151.0, 100);
    const wxString other = dir.File("other");
    wxFileName::Mkdir(other);
    const wxString otherBin = dir.Write("other/heights.bin", "x");
    f->taliskaFolder = kept;
    f->TransferDataToWindow();

    struct Case
    {
        wxString chosen; // empty: Cancel
        wxString folderAfter;
        bool error;
    };
    const Case cases[] = {
        {"", kept, false},
        {lower + "/taliska.bin", lower, false},
        {otherBin, lower, true},
    };
    for (const Case& c : cases)
    {
        TestLog().Clear();
        // An open grid file is closed whatever the answer.
        ASSERT_TRUE(f->pathProfile.LoadDEM(f->taliskaFolder));
        const wxString before = f->taliskaFolder;
        wxString title, startFolder, proposed;
        std::vector<std::pair<wxString, std::vector<wxString>>> filters;
        DialogRecorder recorder([&](wxDialog* d, const ShownDialog&) {
            wxFileDialog* file = dynamic_cast<wxFileDialog*>(d);
            if (!file)
                return int(wxID_CANCEL);
            title = file->GetMessage();
            startFolder = file->GetDirectory();
            proposed = file->GetFilename();
            filters = ChooserTypes(file, {"TALISKA.BIN", "taliska.bin", "Taliska.Bin", "README", "heights.dat"});
            return Choose(d, c.chosen);
        });
        Press(f->taliskaBrowse);
        ASSERT_EQ(recorder.shown.size(), 1u);
        EXPECT_EQ(title, "Locate TALISKA.BIN File...");
        EXPECT_EQ(proposed, "TALISKA.BIN");
        EXPECT_EQ(startFolder, before);
        // One filter, which shows the grid file in any letter case.
        ASSERT_EQ(filters.size(), 1u);
        EXPECT_EQ(filters[0].first, "BIN Files (*.bin)");
        EXPECT_EQ(filters[0].second, (std::vector<wxString>{"TALISKA.BIN", "taliska.bin", "Taliska.Bin"}));

        EXPECT_FALSE(f->pathProfile.taliskaOpen);
        EXPECT_EQ(f->taliskaFolder, c.folderAfter) << c.chosen;
        EXPECT_EQ(f->taliskaText->GetValue(), c.folderAfter);
        EXPECT_EQ(TestLog().HasError("Error!\nFile \"TALISKA.BIN\" not found in selected folder.",
                                     "MainFrame::OnBrowseTaliska"),
                  c.error)
            << c.chosen << TestLog().Dump();
        EXPECT_EQ(TestLog().Errors().size(), c.error ? 1u : 0u) << TestLog().Dump();
    }
}

TEST_F(SiteEntryTest, BrowseSRTMTakesAFolder)
{
    MainFrame* f = NewFrame();
    const wxString tiles = dir.File("tiles");
    wxFileName::Mkdir(tiles);
    f->srtmFolder = dir.Path();
    f->TransferDataToWindow();
    for (const wxString& chosen : {wxString(), tiles})
    {
        TestLog().Clear();
        wxString message;
        long style = 0;
        DialogRecorder recorder([&](wxDialog* d, const ShownDialog&) {
            if (wxDirDialog* folder = dynamic_cast<wxDirDialog*>(d))
            {
                message = folder->GetMessage();
                style = folder->GetWindowStyle();
            }
            return Choose(d, chosen);
        });
        f->latText->ChangeValue("-33.5");
        Press(f->srtmBrowse);
        ASSERT_EQ(recorder.shown.size(), 1u);
        EXPECT_EQ(message, "Select Folder where SRTM .hgt files are stored");
        EXPECT_TRUE(style & wxDD_DIR_MUST_EXIST);
        EXPECT_EQ(f->lat, -33.5) << "the controls are read first";
        const wxString expected = chosen.empty() ? dir.Path() : tiles;
        EXPECT_EQ(f->srtmFolder, expected);
        EXPECT_EQ(f->srtmText->GetValue(), expected);
        EXPECT_EQ(StatusTexts(), chosen.empty() ? std::vector<wxString>{""}
                                                : (std::vector<wxString>{"", "Set SRTM Storage Folder."}));
        EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
    }
    // The profile gets the folder only when it needs it.
    EXPECT_EQ(f->pathProfile.hgtList.folder, "");
}

TEST_F(SiteEntryTest, BrowseContourAndObstructionsCancelTakesTheFileOut)
{
    MainFrame* f = NewFrame();
    const wxString kml = dir.Write("Towers.KML", "<kml/>");
    struct Case
    {
        wxButton* button;
        wxString* field;
        wxTextCtrl* text;
        const char* title;
    };
    const Case cases[] = {
        {f->contourBrowse, &f->contourFile, f->contourText, "Choose DEM Contour File..."},
        {f->obstructionsBrowse, &f->obstructionsFile, f->obstructionsText, "Choose Obstructions File..."},
    };
    for (const Case& c : cases)
    {
        f->radioContours->SetValue(true);
        f->contourBrowse->Enable(); // the contour row is enabled with its source
        for (const wxString& chosen : {kml, wxString()})
        {
            *c.field = "old.maplist";
            f->TransferDataToWindow();
            wxString title, start;
            std::vector<std::pair<wxString, std::vector<wxString>>> filters;
            DialogRecorder recorder([&](wxDialog* d, const ShownDialog&) {
                if (wxFileDialog* file = dynamic_cast<wxFileDialog*>(d))
                {
                    title = file->GetMessage();
                    start = file->GetDirectory();
                    filters = ChooserTypes(file, {"Towers.KML", "sites.maplist", "README"});
                }
                return Choose(d, chosen);
            });
            Press(c.button);
            ASSERT_EQ(recorder.shown.size(), 1u) << c.title;
            EXPECT_EQ(title, c.title);
            EXPECT_EQ(start, dir.Path());
            EXPECT_EQ(*c.field, chosen) << c.title;
            EXPECT_EQ(c.text->GetValue(), chosen);
            // GIS files in any letter case, and "All Files" shows every file.
            ASSERT_FALSE(filters.empty());
            EXPECT_EQ(filters.front().first, "All Recognised Files");
            EXPECT_EQ(filters.front().second, (std::vector<wxString>{"Towers.KML", "sites.maplist"}));
            EXPECT_EQ(filters.back().first, "All Files (*.*)");
            EXPECT_EQ(filters.back().second, (std::vector<wxString>{"Towers.KML", "sites.maplist", "README"}));
        }
    }
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
}

// ---------------------------------------------------------------------------
// From File...

TEST_F(SiteEntryTest, FromFileTakesThePickedLocation)
{
    MainFrame* f = NewFrame();
    const wxString sites = dir.Write("sites.maplist", "P\n"
                                                      "-33.8688,151.2093,43,Sydney Observatory\n"
                                                      "H\n"
                                                      "-35.2809,149.13,10,Canberra Mast\n");
    const wxString broken = dir.Write("broken.gpx", "not a GPX file");
    struct Case
    {
        wxString file;   // empty: the chooser is cancelled
        long row;        // -1: the picker is cancelled
        double lat, alt; // afterwards
        const char* name;
        bool warning;
    };
    const Case cases[] = {
        {sites, 1, -33.8688, 43, "Sydney Observatory", false},
        {sites, 0, -35.2809, 0, "Canberra Mast", true}, // 10 m above ground: no altitude above sea level
        {sites, -1, -12.0, 77, "Old Site", false},
        {"", -1, -12.0, 77, "Old Site", false},
        {broken, -1, -12.0, 77, "Old Site", false},
    };
    for (const Case& c : cases)
    {
        TestLog().Clear();
        f->lat = -12.0;
        f->siteAlt = 77;
        f->siteName = "Old Site";
        f->TransferDataToWindow();
        std::unique_ptr<DialogDriver> pick;
        wxString chooserTitle, pickerTitle;
        DialogRecorder recorder([&](wxDialog* d, const ShownDialog&) {
            CitySelectDlg* picker = dynamic_cast<CitySelectDlg*>(d);
            if (!picker)
            {
                if (wxFileDialog* file = dynamic_cast<wxFileDialog*>(d))
                    chooserTitle = file->GetMessage();
                return Choose(d, c.file);
            }
            // The picker runs for real and is answered like a user would.
            pick = std::make_unique<DialogDriver>(picker, [&, picker] {
                pickerTitle = picker->GetTitle();
                if (c.row < 0)
                    EXPECT_TRUE(SendKey(picker, GdkKey::Escape));
                else
                {
                    EXPECT_TRUE(DoubleClickRow(picker->list, c.row));
                }
            });
            return int(wxID_NONE);
        });
        Press(f->fromFileButton);
        EXPECT_EQ(f->lat, c.lat) << c.name;
        EXPECT_EQ(f->siteAlt, c.alt) << c.name;
        EXPECT_EQ(f->siteName, c.name);
        EXPECT_EQ(f->siteNameText->GetValue(), c.name);
        EXPECT_EQ(f->altText->GetValue(), wxString::Format("%g", c.alt));
        const wxString warning = "Warning: Input file does not provide altitude AMSL for the selected location.\n\n"
                                 "Please enter a value manually or use CheckDEM.\n";
        EXPECT_EQ(TestLog().Texts(wxLOG_Warning), c.warning ? std::vector<wxString>{warning} : std::vector<wxString>{});
        if (c.file == sites)
        {
            ASSERT_EQ(recorder.shown.size(), 2u);
            EXPECT_EQ(chooserTitle, "Choose a Site List file:");
            EXPECT_EQ(recorder.shown[1].className, "CitySelectDlg");
            EXPECT_EQ(pickerTitle, "Select Location : sites.maplist");
            EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
        }
        else
        {
            EXPECT_EQ(recorder.shown.size(), 1u) << "no picker";
            EXPECT_EQ(TestLog().Errors().empty(), c.file.empty()) << "a file that does not load is reported";
        }
        EXPECT_FALSE(wxIsBusy());
    }
}

// ---------------------------------------------------------------------------
// Check DEM

TEST_F(SiteEntryTest, CheckDEMAsksWithTheAltitudeOfEachSource)
{
    MainFrame* f = NewFrame();
    LoadTopoGrid([](int, int) { return 250; });
    const double lat = -33.5, lon = 151.5;
    const wxString taliska = TaliskaFolder("taliska", "TALISKA.BIN", lat, lon, 321);
    const wxString taliskaVoid = TaliskaFolder("taliskavoid", "TALISKA.BIN", lat, lon, -32768);
    const wxString tiles = TileFolder("tiles", "S34E151.hgt", 87);
    const wxString voids = TileFolder("voids", "S34E151.hgt", -32768);
    const wxString damaged = dir.File("damaged");
    wxFileName::Mkdir(damaged);
    ASSERT_TRUE(WriteBytes(damaged + "/S34E151.hgt", std::string(1000000, '\0')));

    struct Case
    {
        const char* what;
        int type;
        wxString folder; // Taliska or SRTM folder
        double lat;
        int answer;           // to the Altitude Selection question
        const char* question; // nullptr: none is asked
        double altAfter;
        const char* error; // nullptr: none
    };
    const wxString missingTaliska = dir.File("empty") + "/TALISKA.BIN";
    wxFileName::Mkdir(dir.File("empty"));
    const Case cases[] = {
        {"ITU-R", DEM_ITUR, "", lat, wxID_OK,
         "ITU-R Rec. P.1511-2 (2019) reports altitude 250m.", 250, nullptr},
        {"Taliska", DEM_TALISKA, taliska, lat, wxID_OK, "Dunrell Taliska reports altitude 321m.", 321, nullptr},
        {"Taliska, answered Cancel", DEM_TALISKA, taliska, lat, wxID_CANCEL,
         "Dunrell Taliska reports altitude 321m.", 5, nullptr},
        {"Taliska south of its grid", DEM_TALISKA, taliska, -44.5, wxID_OK,
         "Dunrell Taliska reports coordinates \"OUT OF MAP\".\n", 0, nullptr},
        {"Taliska without a height", DEM_TALISKA, taliskaVoid, lat, wxID_OK,
         "Dunrell Taliska reports no altitude for these coordinates.\n", 0, nullptr},
        {"Taliska folder without the grid", DEM_TALISKA, dir.File("empty"), lat, wxID_OK, nullptr, 5,
         "Error - File not found:\n"},
        {"SRTM", DEM_SRTM, tiles, lat, wxID_OK, "SRTM .hgt DEM Files reports altitude 87m.", 87, nullptr},
        {"SRTM missing tile", DEM_SRTM, tiles, -35.5, wxID_OK,
         "SRTM .hgt DEM Files reports coordinates \"OUT OF MAP\".\n(missing: S36E151.hgt)\n", 0, nullptr},
        {"SRTM void", DEM_SRTM, voids, lat, wxID_OK, "SRTM .hgt DEM Files reports no altitude for these coordinates.\n",
         0, nullptr},
        {"SRTM tile that cannot be read", DEM_SRTM, damaged, lat, wxID_OK,
         "SRTM .hgt DEM Files cannot read the tile of these coordinates:\n"
         "S34E151.hgt: 1000000 bytes, which is neither a 3\" tile (2884802 bytes) nor a 1\" tile (25934402 bytes)\n",
         0, nullptr},
        {"SRTM folder that does not exist", DEM_SRTM, dir.File("gone"), lat, wxID_OK, nullptr, 5, nullptr},
        {"ITU-R after SRTM", DEM_ITUR, "", lat, wxID_OK, "ITU-R Rec. P.1511-2 (2019) reports altitude 250m.", 250,
         nullptr},
        {"contours without a file: ITU-R", DEM_CONTOURS, "", lat, wxID_OK,
         "ITU-R Rec. P.1511-2 (2019) reports altitude 250m.", 250, nullptr},
    };
    for (const Case& c : cases)
    {
        TestLog().Clear();
        // Another grid file, as after Browse.
        if (c.type == DEM_TALISKA && c.folder != f->taliskaFolder)
            f->pathProfile.CloseDEM();
        f->demType = c.type;
        f->taliskaFolder = c.type == DEM_TALISKA ? c.folder : wxString();
        f->srtmFolder = c.type == DEM_SRTM ? c.folder : wxString();
        f->contourFile.clear();
        f->lat = c.lat;
        f->lon = lon;
        f->siteAlt = 5;
        f->TransferDataToWindow();
        DialogRecorder recorder([&](wxDialog*, const ShownDialog&) { return c.answer; });
        Press(f->checkDEMButton);
        if (c.question)
        {
            ASSERT_EQ(recorder.shown.size(), 1u) << c.what;
            const ShownDialog& q = recorder.shown[0];
            EXPECT_EQ(q.title, "Altitude Selection") << c.what;
            // A height is offered as it is, anything else as sea level.
            const bool height = c.altAfter != 0;
            EXPECT_EQ(q.message, wxString(c.question) + (height ? kNewAltitudeOffer : kSeaLevelOffer)) << c.what;
            EXPECT_EQ(q.style & (wxOK | wxCANCEL | wxICON_QUESTION), wxOK | wxCANCEL | wxICON_QUESTION);
        }
        else
            EXPECT_TRUE(recorder.shown.empty()) << c.what;
        EXPECT_EQ(f->siteAlt, c.altAfter) << c.what;
        EXPECT_EQ(f->altText->GetValue(), wxString::Format("%g", c.altAfter)) << c.what;
        const std::vector<wxString> errors = TestLog().Errors();
        if (c.error)
        {
            ASSERT_EQ(errors.size(), 1u) << c.what << TestLog().Dump();
            EXPECT_TRUE(errors[0].StartsWith(c.error)) << errors[0];
        }
        else
            EXPECT_TRUE(errors.empty()) << c.what << TestLog().Dump();
        // The source looked in is the profile's current source now.
        EXPECT_EQ(f->pathProfile.demType, c.type == DEM_CONTOURS ? DEM_ITUR : c.type) << c.what;
        EXPECT_EQ(StatusTexts(), (std::vector<wxString>{"", ""})) << c.what;
    }
    // The Taliska grid stays open for the run.
    f->demType = DEM_TALISKA;
    f->taliskaFolder = taliska;
    f->TransferDataToWindow();
    DialogRecorder cancel([](wxDialog*, const ShownDialog&) { return int(wxID_CANCEL); });
    Press(f->checkDEMButton);
    EXPECT_TRUE(f->pathProfile.taliskaOpen);

    // No ITU-R grid: nothing is asked.
    {
        TopoGridUnloaded unloaded;
        f->demType = DEM_ITUR;
        Press(f->checkDEMButton);
        EXPECT_EQ(cancel.shown.size(), 1u) << "no second question";
    }
    ForgetTopoGrid();
}

TEST_F(SiteEntryTest, CheckDEMReadsTheSiteAsExecuteDoes)
{
    MainFrame* f = NewFrame();
    LoadTopoGrid([](int, int) { return 250; });
    struct Case
    {
        const char* what;
        const char* latText;
        const char* lonText;
        const char* error; // nullptr: the altitude is offered
    };
    const Case cases[] = {
        {"a good site", "-33.5", "151.5", nullptr},
        {"latitude emptied", "", "151.5", "Error: Latitude is not a number."},
        {"latitude only a sign", "-", "151.5", "Error: Latitude is not a number."},
        {"longitude not a number", "-33.5", "east", "Error: Longitude is not a number."},
        {"latitude beyond the pole", "-95", "151.5", "Error: Latitude must lie between -90 and 90 degrees."},
        {"longitude beyond a full turn", "-33.5", "360.5", "Error: Longitude must lie between -360 and 360 degrees."},
        {"the pole, a full turn", "-90", "360", nullptr},
    };
    // Check DEM on the site texts of `c`.
    const auto check = [&](const Case& c, const std::string& what) {
        TestLog().Clear();
        f->demType = DEM_ITUR;
        f->latText->ChangeValue(c.latText);
        f->lonText->ChangeValue(c.lonText);
        // Only the site is read: another field that is not a number does
        // not matter here.
        f->altText->ChangeValue("unknown");
        DialogRecorder recorder([](wxDialog*, const ShownDialog&) { return int(wxID_CANCEL); });
        Press(f->checkDEMButton);
        if (c.error)
        {
            EXPECT_TRUE(recorder.shown.empty()) << what;
            EXPECT_EQ(TestLog().Errors(), std::vector<wxString>{c.error}) << what;
            EXPECT_TRUE(TestLog().HasError(c.error, "MainFrame::OnDEMButton")) << what;
        }
        else
        {
            ASSERT_EQ(recorder.shown.size(), 1u) << what;
            EXPECT_EQ(recorder.shown[0].message, wxString("ITU-R Rec. P.1511-2 (2019) reports altitude 250m.") +
                                                     kNewAltitudeOffer)
                << what;
            EXPECT_TRUE(TestLog().Errors().empty()) << what << TestLog().Dump();
            // The site looked up is the one the fields show.
            EXPECT_EQ(f->lat, std::strtod(c.latText, nullptr)) << what;
            EXPECT_EQ(f->lon, std::strtod(c.lonText, nullptr)) << what;
        }
    };
    for (const Case& c : cases)
    {
        check(c, c.what);
        // After each refused case a good one shows that nothing of the
        // refused position was kept.
        if (c.error)
            check(cases[0], std::string("a good site after: ") + c.what);
    }
    ForgetTopoGrid();
}

TEST_F(SiteEntryTest, CheckDEMWithAContourFileAsksWhichToSearch)
{
    MainFrame* f = NewFrame();
    LoadTopoGrid([](int, int) { return 250; });
    const wxString contours =
        dir.Write("contours.maplist", "W\n-33.4,151.4,120\n-33.6,151.6,123.6\n\n-33.45,151.55,80\n");
    const wxString flat = dir.Write("flat.maplist", "W\n-33.4,151.4\n-33.6,151.6\n");
    const wxString broken = dir.Write("broken.kml", "<kml><Document>");
    struct Case
    {
        const char* what;
        wxString file;
        double lat, lon;
        int which; // answer to the contour question
        const char* question; // Altitude Selection; nullptr: none
        const char* error;
    };
    const Case cases[] = {
        {"ITU-R instead", contours, -33.59, 151.59, wxID_YES, "ITU-R Rec. P.1511-2 (2019) reports altitude 250m.",
         nullptr},
        {"the nearest contour", contours, -33.59, 151.59, wxID_NO,
         "User Supplied Contour File reports altitude 124m.", nullptr},
        {"Cancel", contours, -33.59, 151.59, wxID_CANCEL, nullptr, nullptr},
        {"outside the contours", contours, -30.0, 151.5, wxID_NO, nullptr,
         "Specified location outside Contour file range."},
        {"contours without altitudes", flat, -33.5, 151.5, wxID_NO, nullptr,
         "Contour file contains no altitude data."},
        {"a contour file that does not load", broken, -33.5, 151.5, wxID_NO, nullptr, "Failed to load File:\n"},
    };
    for (const Case& c : cases)
    {
        TestLog().Clear();
        f->demType = DEM_CONTOURS;
        f->contourFile = c.file;
        f->lat = c.lat;
        f->lon = c.lon;
        f->siteAlt = 5;
        f->TransferDataToWindow();
        wxString yes, no;
        DialogRecorder recorder([&](wxDialog* d, const ShownDialog& shown) {
            if (shown.title == "Please confirm")
            {
                wxMessageDialog* m = dynamic_cast<wxMessageDialog*>(d);
                yes = m->GetYesLabel();
                no = m->GetNoLabel();
                return c.which;
            }
            return int(wxID_OK);
        });
        Press(f->checkDEMButton);
        ASSERT_GE(recorder.shown.size(), 1u) << c.what;
        const ShownDialog& ask = recorder.shown[0];
        EXPECT_EQ(ask.title, "Please confirm");
        EXPECT_EQ(ask.message, "You have selected User Supplied Contour File as your DEM.\n"
                               "Searching for nearest contour may take time.\n"
                               "Do you want to check ITU-R DEM instead?\n");
        EXPECT_EQ(ask.style & (wxYES_NO | wxCANCEL | wxICON_WARNING), wxYES_NO | wxCANCEL | wxICON_WARNING);
        // GTK keeps the labels with its own mnemonic mark.
        EXPECT_EQ(yes, "_ITU-R DEM");
        EXPECT_EQ(no, "_Contour File");
        if (c.question)
        {
            ASSERT_EQ(recorder.shown.size(), 2u) << c.what;
            EXPECT_EQ(recorder.shown[1].message, wxString(c.question) + kNewAltitudeOffer) << c.what;
            EXPECT_EQ(f->siteAlt, c.which == wxID_NO ? 123.6 : 250.0) << c.what;
            EXPECT_EQ(f->altText->GetValue(), c.which == wxID_NO ? "123.6" : "250");
        }
        else
        {
            EXPECT_EQ(recorder.shown.size(), 1u) << c.what;
            EXPECT_EQ(f->siteAlt, 5.0) << c.what;
        }
        const std::vector<wxString> errors = TestLog().Errors();
        if (c.error)
        {
            ASSERT_FALSE(errors.empty()) << c.what;
            EXPECT_TRUE(errors.back().StartsWith(c.error)) << errors.back();
            EXPECT_TRUE(TestLog().HasError(errors.back(), "MainFrame::OnDEMButton"));
        }
        else
            EXPECT_TRUE(errors.empty()) << c.what << TestLog().Dump();
        const std::vector<wxString> expectedStatus =
            c.which == wxID_NO ? std::vector<wxString>{"", "Loading contour file, please wait...", ""}
                               : std::vector<wxString>{"", ""};
        EXPECT_EQ(StatusTexts(), expectedStatus) << c.what;
        EXPECT_FALSE(wxIsBusy());
    }
    ForgetTopoGrid();
}

// ---------------------------------------------------------------------------
// AMG...

TEST_F(SiteEntryTest, AMGTakesThePositionAndOffersAnEstimate)
{
    MainFrame* f = NewFrame();
    LoadTopoGrid([](int, int) { return 250; });
    const wxString taliska = TaliskaFolder("taliska", "TALISKA.BIN", kAmgLat, kAmgLon, 321);
    const wxString tiles = TileFolder("tiles", "S34E151.hgt", 87);
    const wxString voids = TileFolder("voids", "S38E144.hgt", -32768);
    const wxString damaged = dir.File("damaged");
    wxFileName::Mkdir(damaged);
    ASSERT_TRUE(WriteBytes(damaged + "/S38E144.hgt", std::string(1000000, '\0')));
    // A source without a height for the site says so as Check DEM does, and
    // the altitude is 0.
    const wxString seaLevel = "The altitude is set to 0 metres.\n\nDo you want to use this altitude?\n";
    const wxString outOfTaliska = "Dunrell Taliska reports coordinates \"OUT OF MAP\".\n" + seaLevel;
    const wxString srtmMissing =
        "SRTM .hgt DEM Files reports coordinates \"OUT OF MAP\".\n(missing: S38E144.hgt)\n" + seaLevel;
    const wxString srtmVoid = "SRTM .hgt DEM Files reports no altitude for these coordinates.\n" + seaLevel;
    const wxString srtmDamaged =
        "SRTM .hgt DEM Files cannot read the tile of these coordinates:\n"
        "S38E144.hgt: 1000000 bytes, which is neither a 3\" tile (2884802 bytes) nor a 1\" tile (25934402 bytes)\n" +
        seaLevel;
    struct Case
    {
        const char* what;
        int type;
        wxString folder;
        int answer;
        wxString question;
        double altAfter;
        const char* northing = "5796489.8"; // the worked example
    };
    const Case cases[] = {
        {"ITU-R", DEM_ITUR, "", wxID_YES,
         "The estimated altitude from ITU-R Rec. P.1511-2 (2019) is 250 metres.\n\nDo you want to use this altitude?\n",
         250},
        {"ITU-R answered No", DEM_ITUR, "", wxID_NO,
         "The estimated altitude from ITU-R Rec. P.1511-2 (2019) is 250 metres.\n\nDo you want to use this altitude?\n",
         0},
        {"contours: the ITU-R grid", DEM_CONTOURS, "", wxID_YES,
         "The estimated altitude from ITU-R Rec. P.1511-2 (2019) is 250 metres.\n\nDo you want to use this altitude?\n",
         250},
        {"Taliska", DEM_TALISKA, taliska, wxID_YES,
         "The estimated altitude from Dunrell Taliska is 321 metres.\n\nDo you want to use this altitude?\n", 321},
        // 5,000,000 m north in zone 55 lies south of 45 S.
        {"Taliska south of its grid", DEM_TALISKA, taliska, wxID_YES, outOfTaliska, 0, "5000000"},
        {"SRTM without the tile", DEM_SRTM, tiles, wxID_YES, srtmMissing, 0},
        {"SRTM void", DEM_SRTM, voids, wxID_YES, srtmVoid, 0},
        {"SRTM tile that cannot be read", DEM_SRTM, damaged, wxID_YES, srtmDamaged, 0},
        {"Taliska not set", DEM_TALISKA, "", wxID_YES,
         "No source can estimate the altitude: Dunrell Taliska could not be used.\n"
         "The altitude is set to 0 metres.\n\nDo you want to use this altitude?\n",
         0},
        {"SRTM folder that does not exist", DEM_SRTM, dir.File("gone"), wxID_YES,
         "No source can estimate the altitude: SRTM .hgt DEM Files could not be used.\n"
         "The altitude is set to 0 metres.\n\nDo you want to use this altitude?\n",
         0},
    };
    for (const Case& c : cases)
    {
        TestLog().Clear();
        f->demType = c.type;
        f->taliskaFolder = c.type == DEM_TALISKA ? c.folder : wxString();
        f->srtmFolder = c.type == DEM_SRTM ? c.folder : wxString();
        f->siteAlt = 77;
        f->siteName = "Picked Before";
        f->TransferDataToWindow();
        std::unique_ptr<DialogDriver> enter;
        int contextWhileOpen = -1;
        DialogRecorder recorder([&](wxDialog* d, const ShownDialog&) {
            AMGEntryDlg* amg = dynamic_cast<AMGEntryDlg*>(d);
            if (!amg)
                return c.answer;
            enter = std::make_unique<DialogDriver>(amg, [&, amg] {
                contextWhileOpen = f->helpContext;
                for (wxTextCtrl* field : {amg->zoneText, amg->eastingText, amg->northingText})
                {
                    field->SetFocus();
                    field->SelectAll();
                    EXPECT_TRUE(TypeText(field, field == amg->zoneText      ? "55"
                                               : field == amg->eastingText ? "273741.3"
                                                                           : c.northing));
                }
                EXPECT_TRUE(Click(amg->okButton));
            });
            return int(wxID_NONE);
        });
        Press(f->amgButton);
        ASSERT_EQ(recorder.shown.size(), 2u) << c.what;
        EXPECT_EQ(recorder.shown[0].title, "Enter AMG Coordinates");
        EXPECT_EQ(contextWhileOpen, 4);
        EXPECT_EQ(f->helpContext, 0);
        const ShownDialog& q = recorder.shown[1];
        EXPECT_EQ(q.title, "Altitude Estimate") << c.what;
        EXPECT_EQ(q.message, c.question) << c.what;
        EXPECT_TRUE(q.style & wxYES_NO);
        if (wxString(c.northing) == "5796489.8")
        {
            EXPECT_NEAR(f->lat, kAmgLat, 2e-7);
            EXPECT_NEAR(f->lon, kAmgLon, 2e-7);
        }
        EXPECT_EQ(f->latText->GetValue(), wxString::Format("%.6f", f->lat));
        EXPECT_EQ(f->siteAlt, c.altAfter) << c.what;
        EXPECT_EQ(f->siteName, "");
        EXPECT_EQ(f->siteNameText->GetValue(), "");
        EXPECT_EQ(f->pathProfile.demType, c.type == DEM_CONTOURS ? DEM_ITUR : c.type) << c.what;
        EXPECT_TRUE(TestLog().Errors().empty()) << c.what << TestLog().Dump();
    }

    // No ITU-R grid: no source can estimate the altitude.
    {
        TopoGridUnloaded unloaded;
        f->demType = DEM_ITUR;
        const std::vector<ShownDialog> shown = AskAMG(f, "55", "273741.3", "5796489.8", wxID_YES);
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1].message, "No source can estimate the altitude: ITU-R Rec. P.1511-2 (2019) could not be used.\n"
                            "The altitude is set to 0 metres.\n\nDo you want to use this altitude?\n");
        EXPECT_EQ(f->siteAlt, 0.0);
    }
    ForgetTopoGrid();
}

TEST_F(SiteEntryTest, CheckDEMAndAMGLookUpTheTileThatARunReadsBeyond180Degrees)
{
    MainFrame* f = NewFrame();
    // A site typed past 180 degrees either way lies in the tile that a run
    // reads there; each tile has its own height.
    struct Case
    {
        const char* lonText;
        const char* tile;
        int height;
    };
    const Case cases[] = {
        {"-189.5", "S34E170.hgt", 170}, {"-200.5", "S34E159.hgt", 159}, {"190.5", "S34W170.hgt", 1170},
        {"359.5", "S34W001.hgt", 1001}, {"-359.5", "S34E000.hgt", 1000},
    };
    const wxString tiles = dir.File("tiles");
    const wxString empty = dir.File("empty");
    wxFileName::Mkdir(tiles);
    wxFileName::Mkdir(empty);
    for (const Case& c : cases)
        ASSERT_TRUE(WriteBytes(tiles + "/" + c.tile, TileBytes(1201, Flat(c.height))));

    for (const Case& c : cases)
    {
        for (const wxString& folder : {tiles, empty})
        {
            TestLog().Clear();
            f->demType = DEM_SRTM;
            f->srtmFolder = folder;
            f->TransferDataToWindow();
            f->latText->ChangeValue("-33.5");
            f->lonText->ChangeValue(c.lonText);
            DialogRecorder recorder([](wxDialog*, const ShownDialog&) { return int(wxID_CANCEL); });
            Press(f->checkDEMButton);
            ASSERT_EQ(recorder.shown.size(), 1u) << c.lonText << TestLog().Dump();
            const wxString expected =
                folder == tiles
                    ? wxString::Format("SRTM .hgt DEM Files reports altitude %im.", c.height) + kNewAltitudeOffer
                    : "SRTM .hgt DEM Files reports coordinates \"OUT OF MAP\".\n(missing: " + wxString(c.tile) +
                          ")\n" + kSeaLevelOffer;
            EXPECT_EQ(recorder.shown[0].message.ToStdString(), expected.ToStdString()) << c.lonText;
            // The site keeps the longitude as typed.
            EXPECT_EQ(f->lonText->GetValue(), c.lonText);
        }
    }

    // AMG zone 1 reaches west of -180 degrees far from its central meridian.
    double lat, lon;
    CWorld::AMGToLatLon(1, 100000.0, 6290000.0, DATUM_GDA94, lat, lon);
    ASSERT_LT(lon, -180.0);
    const wxString amgTile = HGTList::GetTileName(lat, FoldLongitude(lon)) + ".hgt";
    ASSERT_TRUE(amgTile.StartsWith("S34E17")) << amgTile;
    ASSERT_TRUE(WriteBytes(tiles + "/" + amgTile, TileBytes(1201, Flat(178))));
    f->demType = DEM_SRTM;
    f->srtmFolder = tiles;
    f->TransferDataToWindow();
    const std::vector<ShownDialog> shown = AskAMG(f, "1", "100000", "6290000", wxID_YES);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].message,
              "The estimated altitude from SRTM .hgt DEM Files is 178 metres.\n\nDo you want to use this altitude?\n");
    EXPECT_EQ(f->siteAlt, 178.0);
}

TEST_F(SiteEntryTest, CheckDEMAndAMGReadTheW180TileAtExactly180DegreesEitherWay)
{
    MainFrame* f = NewFrame();
    // 180 E and 180 W are one meridian, the western edge of the W180 cell;
    // each tile of the folder has its own height.
    const wxString tiles = TileFolder("tiles", "S17W180.hgt", 180);
    ASSERT_TRUE(WriteBytes(tiles + "/S17E179.hgt", TileBytes(1201, Flat(179))));
    const wxString empty = dir.File("empty");
    const wxString damaged = dir.File("damaged");
    wxFileName::Mkdir(empty);
    wxFileName::Mkdir(damaged);
    ASSERT_TRUE(WriteBytes(damaged + "/S17W180.hgt", "x"));
    ASSERT_TRUE(WriteBytes(damaged + "/S17E179.hgt", "x"));
    const wxString why = "1 bytes, which is neither a 3\" tile (2884802 bytes) nor a 1\" tile (25934402 bytes)";
    struct Case
    {
        const char* lonText;
        double lon;
        const char* tile; // the tile the site lies in
        int height;
    };
    const Case cases[] = {
        {"-180", -180.0, "S17W180.hgt", 180},
        {"180", 180.0, "S17W180.hgt", 180},
        {"179.9999", 179.9999, "S17E179.hgt", 179},
        {"-179.9999", -179.9999, "S17W180.hgt", 180},
    };
    for (const Case& c : cases)
    {
        for (const wxString& folder : {tiles, empty, damaged})
        {
            SCOPED_TRACE(std::string(c.lonText) + " in " + std::string(wxFileName(folder).GetFullName().utf8_str()));
            // What the SRTM source says of a site it has no height for.
            wxString noHeight;
            if (folder == empty)
                noHeight = "SRTM .hgt DEM Files reports coordinates \"OUT OF MAP\".\n(missing: " + wxString(c.tile) +
                           ")\n";
            else if (folder == damaged)
                noHeight = "SRTM .hgt DEM Files cannot read the tile of these coordinates:\n" + wxString(c.tile) +
                           ": " + why + "\n";
            const wxString checkQuestion =
                noHeight.empty()
                    ? wxString::Format("SRTM .hgt DEM Files reports altitude %im.", c.height) + kNewAltitudeOffer
                    : noHeight + kSeaLevelOffer;
            const wxString amgQuestion =
                (noHeight.empty()
                     ? wxString::Format("The estimated altitude from SRTM .hgt DEM Files is %i metres.\n", c.height)
                     : noHeight + "The altitude is set to 0 metres.\n") +
                "\nDo you want to use this altitude?\n";
            TestLog().Clear();
            f->demType = DEM_SRTM;
            f->srtmFolder = folder;
            f->TransferDataToWindow();

            f->latText->ChangeValue("-16.5");
            f->lonText->ChangeValue(c.lonText);
            {
                DialogRecorder recorder([](wxDialog*, const ShownDialog&) { return int(wxID_CANCEL); });
                Press(f->checkDEMButton);
                ASSERT_EQ(recorder.shown.size(), 1u) << TestLog().Dump();
                EXPECT_EQ(recorder.shown[0].message.ToStdString(), checkQuestion.ToStdString());
            }

            // No AMG position falls on the meridian exactly: the entry
            // dialog hands the site back as if it had converted one.
            {
                DialogRecorder recorder([&](wxDialog* d, const ShownDialog&) {
                    AMGEntryDlg* amg = dynamic_cast<AMGEntryDlg*>(d);
                    if (!amg)
                        return int(wxID_YES);
                    amg->lat = -16.5;
                    amg->lon = c.lon;
                    amg->pointSet = 1;
                    return int(wxID_OK);
                });
                Press(f->amgButton);
                ASSERT_EQ(recorder.shown.size(), 2u) << TestLog().Dump();
                EXPECT_EQ(recorder.shown[1].message.ToStdString(), amgQuestion.ToStdString());
                EXPECT_EQ(f->siteAlt, noHeight.empty() ? c.height : 0.0);
                EXPECT_EQ(f->lon, c.lon);
            }
            EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
        }
    }
}

// F1 in the AMG dialog shows its help page beside it: the dialog still takes
// keys (digits typed go into its fields) while the help is open, the help's
// close box closes the help alone, and Esc then cancels the dialog, which
// leaves the site as it was.
TEST_F(SiteEntryTest, AMGCancelledLeavesTheSiteAndF1ShowsItsHelpBesideTheDialog)
{
    MainFrame* f = NewFrame();
    f->lat = -33.0;
    f->lon = 150.0;
    f->siteAlt = 77;
    f->siteName = "Kept";
    f->TransferDataToWindow();
    std::unique_ptr<DialogDriver> f1;
    std::unique_ptr<WhenReady> helpShown, helpClosed;
    wxString pageWhileOpen, zoneTyped;
    bool closedByEsc = false;
    DialogRecorder recorder([&](wxDialog* d, const ShownDialog&) {
        AMGEntryDlg* amg = dynamic_cast<AMGEntryDlg*>(d);
        if (!amg)
            return int(wxID_CANCEL);
        f1 = std::make_unique<DialogDriver>(d, [d] { EXPECT_TRUE(SendKey(d, GdkKey::F1)); });
        helpShown = std::make_unique<WhenReady>([] { return !OpenedPage().empty(); }, [&, amg] {
            pageWhileOpen = OpenedPage();
            // The user goes on typing in the dialog.
            amg->zoneText->SetFocus();
            amg->zoneText->SelectAll();
            EXPECT_TRUE(TypeText(amg, "56"));
            zoneTyped = amg->zoneText->GetValue();
            // Then closes the help with its close box, and is back in the
            // dialog, which Esc cancels.
            EXPECT_TRUE(PressCloseBox(HelpWindow()));
            helpClosed = std::make_unique<WhenReady>([] { return OpenedPage().empty(); }, [&, amg] {
                closedByEsc = amg->IsModal();
                EXPECT_TRUE(SendKey(amg, GdkKey::Escape));
            });
        });
        return int(wxID_NONE);
    });
    Press(f->amgButton);
    ASSERT_EQ(recorder.shown.size(), 1u) << "no question after Cancel";
    EXPECT_EQ(pageWhileOpen, "amg.html");
    EXPECT_EQ(zoneTyped, "56") << "the dialog takes keys while its help is open";
    EXPECT_TRUE(closedByEsc) << "the help closes alone, and the dialog is still open";
    EXPECT_EQ(f->helpContext, 0);
    EXPECT_EQ(f->lat, -33.0);
    EXPECT_EQ(f->lon, 150.0);
    EXPECT_EQ(f->siteAlt, 77.0);
    EXPECT_EQ(f->siteName, "Kept");
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
}

// F1 in the location picker shows the help contents beside it, and the
// picker still takes keys: Esc closes it while the help stays open.
TEST_F(SiteEntryTest, F1InThePickerShowsTheHelpBesideIt)
{
    MainFrame* f = NewFrame();
    const wxString sites = dir.Write("sites.maplist", "P\n-33.8688,151.2093,43,Sydney Observatory\n");
    f->siteName = "Kept";
    f->TransferDataToWindow();
    std::unique_ptr<DialogDriver> f1;
    std::unique_ptr<WhenReady> helpShown;
    wxString pageWhileOpen;
    DialogRecorder recorder([&](wxDialog* d, const ShownDialog&) {
        CitySelectDlg* picker = dynamic_cast<CitySelectDlg*>(d);
        if (!picker)
            return Choose(d, sites);
        f1 = std::make_unique<DialogDriver>(d, [d] { EXPECT_TRUE(SendKey(d, GdkKey::F1)); });
        helpShown = std::make_unique<WhenReady>([] { return !OpenedPage().empty(); }, [&, picker] {
            pageWhileOpen = OpenedPage();
            EXPECT_TRUE(SendKey(picker, GdkKey::Escape));
        });
        return int(wxID_NONE);
    });
    Press(f->fromFileButton);
    ASSERT_EQ(recorder.shown.size(), 2u);
    EXPECT_EQ(pageWhileOpen, "contents.html");
    EXPECT_EQ(OpenedPage(), "contents.html") << "the help stays open after the picker closed";
    EXPECT_EQ(f->siteName, "Kept");
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
    CloseHelp();
}

// A search in the help beside the AMG dialog disables the dialog while its
// "Searching..." box runs, and GTK takes the keyboard from the dialog's
// field. Once the dialog is active again (the help closed, or the dialog's
// title bar clicked), the field that had the keyboard has it again with its
// cursor where it was and its text as typed: typing goes on there, what OK
// would convert is what then stands in the fields, and Esc closes the
// dialog at once.
TEST_F(SiteEntryTest, AfterASearchInTheHelpBesideTheAMGDialogItsFieldTakesTheKeysAgain)
{
    const struct
    {
        const char* what;
        const char* zone;    // typed into the zone
        const char* easting; // then, after Tab, into the easting ("" = stay in the zone)
        bool closeHelp;
        const char* then; // typed once the dialog is active again
        int zoneRead;
        double eastingRead;
    } cases[] = {
        {"easting, help closed", "56", "3607", true, "00", 56, 360700.0},
        {"easting, help left open", "56", "3607", false, "00", 56, 360700.0},
        {"easting ending in a point", "56", "3607.", false, "5", 56, 3607.5},
        {"zone with a leading zero", "05", "", true, "6", 56, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        MainFrame* f = NewFrame();
        std::unique_ptr<DialogDriver> driver;
        wxString zoneShown, eastingShown;
        int zoneRead = -1;
        double eastingRead = -1.0;
        bool escClosed = false;
        DialogRecorder recorder([&](wxDialog* d, const ShownDialog&) {
            AMGEntryDlg* amg = dynamic_cast<AMGEntryDlg*>(d);
            if (!amg)
                return int(wxID_CANCEL);
            driver = std::make_unique<DialogDriver>(d, [&, amg] {
                ASSERT_TRUE(MakeActive(amg));
                amg->zoneText->SetFocus();
                ASSERT_TRUE(WaitFor([&] { return FocusIsTextEntry(amg); }));
                ASSERT_TRUE(SendKey(amg, 'a', GdkKey::Control));
                ASSERT_TRUE(TypeText(amg, c.zone));
                if (*c.easting)
                {
                    ASSERT_TRUE(SendKey(amg, GdkKey::Tab));
                    ASSERT_TRUE(WaitFor([&] { return KeysReach(amg->eastingText); }));
                    ASSERT_TRUE(TypeText(amg, c.easting));
                }
                ASSERT_NO_FATAL_FAILURE(SearchInTheHelp(amg, c.closeHelp));
                ASSERT_TRUE(MakeActive(amg));
                ASSERT_TRUE(WaitFor([&] { return KeysReachAControl(amg); })) << "no field has the keyboard";
                ASSERT_TRUE(TypeText(amg, c.then));
                zoneShown = amg->zoneText->GetValue();
                eastingShown = amg->eastingText->GetValue();
                amg->TransferDataFromWindow();
                zoneRead = amg->zone;
                eastingRead = amg->easting;
                escClosed = SendKey(amg, GdkKey::Escape);
            });
            return int(wxID_NONE);
        });
        Press(f->amgButton);
        // (Should Esc not close it, the dialog's guard fails the test.)
        ASSERT_EQ(recorder.shown.size(), 1u);
        EXPECT_TRUE(escClosed);
        EXPECT_EQ(zoneShown, wxString(c.zone) + (*c.easting ? "" : c.then));
        EXPECT_EQ(eastingShown, *c.easting ? wxString(c.easting) + c.then : wxString("0"));
        EXPECT_EQ(zoneRead, c.zoneRead);
        EXPECT_EQ(eastingRead, c.eastingRead);
        CloseHelp();
        f->Destroy();
        Pump(30);
    }
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
}

// The same for the location picker: after a search in the help beside it,
// its list has the keyboard again, and Down and Return pick the second row.
TEST_F(SiteEntryTest, AfterASearchInTheHelpBesideThePickerItsListTakesTheKeysAgain)
{
    MainFrame* f = NewFrame();
    const wxString sites = dir.Write("sites.maplist", "P\n-33.8688,151.2093,43,Sydney Observatory\n-34,151,10,Alpha\n");
    std::unique_ptr<DialogDriver> driver;
    DialogRecorder recorder([&](wxDialog* d, const ShownDialog&) {
        CitySelectDlg* picker = dynamic_cast<CitySelectDlg*>(d);
        if (!picker)
            return Choose(d, sites);
        driver = std::make_unique<DialogDriver>(d, [&, picker] {
            ASSERT_TRUE(MakeActive(picker));
            ASSERT_TRUE(WaitFor([&] { return KeysReachAControl(picker); }));
            ASSERT_NO_FATAL_FAILURE(SearchInTheHelp(picker, false));
            ASSERT_TRUE(MakeActive(picker));
            ASSERT_TRUE(WaitFor([&] { return KeysReachAControl(picker); })) << "the list has no keyboard";
            ASSERT_TRUE(SendKey(picker, GdkKey::Down));
            ASSERT_TRUE(SendKey(picker, GdkKey::Return));
        });
        return int(wxID_NONE);
    });
    Press(f->fromFileButton);
    ASSERT_EQ(recorder.shown.size(), 2u);
    EXPECT_EQ(f->siteName, "Sydney Observatory");
    EXPECT_EQ(f->lat, -33.8688);
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
}

// The help's own Options box holds every window of the program while it is
// open, as any modal dialog does, also when the help was asked for from the
// AMG dialog: a click on the dialog's Cancel does nothing, the boxes close
// in the reverse order of their opening, and each modal loop ends. Once the
// box is closed the help is beside the dialog again (its close box closes
// it while the dialog is open), and Quit then closes the window.
TEST_F(SiteEntryTest, TheHelpsOptionsBoxOverTheAMGDialogHoldsItUntilItCloses)
{
    MainFrame* f = NewFrame();
    std::unique_ptr<DialogDriver> f1;
    std::unique_ptr<WhenReady> helpShown, optionsShown, optionsClosed, helpClosed;
    bool amgHeld = false, optionsHeld = false, clicked = false, amgReturned = false, helpBeside = false;
    DialogRecorder recorder([&](wxDialog* d, const ShownDialog&) {
        AMGEntryDlg* amg = dynamic_cast<AMGEntryDlg*>(d);
        if (!amg)
            return int(wxID_NONE); // the help's Options box runs for real
        f1 = std::make_unique<DialogDriver>(d, [d] { EXPECT_TRUE(SendKey(d, GdkKey::F1)); });
        helpShown = std::make_unique<WhenReady>([] { return !OpenedPage().empty(); }, [&, amg] {
            // In the help the user opens its Options box, then clicks Cancel
            // in the AMG dialog beside it, and presses Esc in the box.
            optionsShown = std::make_unique<WhenReady>([] { return HelpsOwnDialog() != nullptr; }, [&, amg] {
                wxDialog* options = HelpsOwnDialog();
                clicked = PressButton(amg->cancelButton);
                amgHeld = amg->IsModal();
                optionsHeld = options->IsModal();
                EXPECT_TRUE(SendKey(options, GdkKey::Escape));
            });
            EXPECT_TRUE(ClickHelpOptions());
            // The box is closed: the help's close box closes the help, and
            // Esc then the AMG dialog.
            optionsClosed = std::make_unique<WhenReady>([] { return HelpsOwnDialog() == nullptr; }, [&, amg] {
                EXPECT_TRUE(PressCloseBox(HelpWindow()));
                helpClosed = std::make_unique<WhenReady>([] { return OpenedPage().empty(); }, [&, amg] {
                    helpBeside = amg->IsModal();
                    if (amg->IsModal())
                    {
                        EXPECT_TRUE(SendKey(amg, GdkKey::Escape));
                    }
                });
            });
        });
        return int(wxID_NONE);
    });
    {
        ModalLoopGuard guard([&] { return amgReturned; });
        Press(f->amgButton);
        amgReturned = true;
    }
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(amgHeld) << "the AMG dialog took a click while the help's Options box was open";
    EXPECT_TRUE(optionsHeld);
    ASSERT_EQ(recorder.shown.size(), 2u);
    EXPECT_EQ(recorder.shown[1].title, "Help Browser Options");
    EXPECT_GE(recorder.shown[0].leftMs, recorder.shown[1].leftMs) << "the AMG dialog ended before the box";
    EXPECT_TRUE(helpBeside) << "the help's close box closed it beside the AMG dialog";

    // Quit then closes the window, and no dialog is left running.
    EXPECT_TRUE(Click(f->quitButton));
    Pump(30);
    EXPECT_FALSE(frame) << "the window is closed";
    for (wxDialog* dialog : ModalDialogs())
        ADD_FAILURE() << "still running: " << dialog->GetTitle();
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
}

// While the help's own Options box is open the main window takes no click:
// AMG... opens nothing. Once the box is closed AMG... works as ever.
TEST_F(SiteEntryTest, TheHelpsOptionsBoxKeepsTheMainWindowFromOpeningADialog)
{
    MainFrame* f = NewFrame();
    EXPECT_TRUE(SendKey(f, GdkKey::F1));
    ASSERT_TRUE(WaitFor([] { return !OpenedPage().empty(); }));
    bool clicked = false, optionsHeld = false, optionsReturned = false;
    size_t shownMeanwhile = 0;
    DialogRecorder recorder([](wxDialog* d, const ShownDialog&) {
        // The Options box runs for real; the AMG dialog is only noted.
        return dynamic_cast<AMGEntryDlg*>(d) ? int(wxID_CANCEL) : int(wxID_NONE);
    });
    WhenReady optionsShown([] { return HelpsOwnDialog() != nullptr; }, [&] {
        wxDialog* options = HelpsOwnDialog();
        clicked = PressButton(f->amgButton);
        Pump(20);
        shownMeanwhile = recorder.shown.size();
        optionsHeld = options->IsModal();
        EXPECT_TRUE(SendKey(options, GdkKey::Escape));
    });
    {
        ModalLoopGuard guard([&] { return optionsReturned; });
        EXPECT_TRUE(ClickHelpOptions());
        optionsReturned = true;
    }
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(optionsHeld);
    ASSERT_GE(recorder.shown.size(), 1u);
    EXPECT_EQ(recorder.shown[0].title, "Help Browser Options");
    EXPECT_EQ(shownMeanwhile, 1u) << "AMG... opened a dialog beside the help's Options box";

    EXPECT_TRUE(PressButton(f->amgButton));
    Pump(20);
    ASSERT_EQ(recorder.shown.size(), shownMeanwhile + 1);
    EXPECT_EQ(recorder.shown.back().title, "Enter AMG Coordinates");

    EXPECT_TRUE(Click(f->quitButton));
    Pump(30);
    EXPECT_FALSE(frame) << "the window is closed";
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
}
