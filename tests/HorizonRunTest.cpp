// Execute in the main window on the virtual display: the checks of the
// window's inputs, the proposed file names, whole runs for every source in
// one session, the missing-tile question, the progress dialog and its
// Cancel, a job thread that does not start, the closing message as log
// entries and status text, and closing the window during a run.
#include "DialogAnswer.h"
#include "GtkInput.h"
#include "HorizonRunTestSupport.h"
#include "ITURTopo.h"
#include "MagneticDeclination.h"
#include "MainApp.h"
#include "NumericRoutines.h"
#include "ShellTestSupport.h"

#include <memory>
#include <unistd.h>
#include <wx/datetime.h>
#include <wx/evtloop.h>
#include <wx/weakref.h>

using namespace horizontest;
using TileQuestionAnswer = DialogAnswer<TileQuestionDialog>;

namespace
{
wxRadioButton* SourceButton(MainFrame* frame, int demType)
{
    wxRadioButton* buttons[] = {frame->radioITUR, frame->radioTaliska, frame->radioSRTM, frame->radioContours};
    return buttons[demType];
}

// Answers a file chooser with `path`, noting the name it proposed.
FileDialogAnswer Choose(const wxString& path, wxString* proposed = nullptr)
{
    return FileDialogAnswer([path, proposed](wxFileDialog* dlg) {
        if (proposed)
            *proposed = dlg->GetFilename();
        dlg->SetPath(path);
        return int(wxID_OK);
    });
}

// The header line of the magnetic declination at the test site.
std::string MagneticLine(double siteAlt)
{
    CMagneticDeclination model;
    model.Initialise(12);
    const double year = std::min(2025.0, static_cast<double>(wxDateTime::Now().GetYear()));
    return "//Approximate local magnetic deviation relative to True North: " +
           FormatC("%3.1f", model.GetDeclination(siteAlt / 1000.0, kLat, kLon, year)) + "\xC2\xB0 (WMM-2020, Epoch: " +
           FormatC("%d", RoundToInt(year)) + ")";
}

// The date of the first header line is the local time of the run, as "%c"
// writes it.
bool DatedBetween(const std::string& line, time_t from, time_t to)
{
    for (time_t t = from; t <= to; ++t)
        if (line == "//File Created by Ostrabel version 2.0, " + std::string(wxDateTime(t).Format("%c").utf8_str()))
            return true;
    return false;
}
} // namespace

class HorizonRunTest : public LogTest
{
protected:
    void SetUp() override
    {
        UseStandardTopoGrid();
        LogTest::SetUp();
        ForgetPreferences();
        CloseHelp();
        // An active event loop, as in the program (the progress dialog
        // would otherwise make one of its own).
        activate.reset(new wxEventLoopActivator(&loop));
        savedRun = WorkerThread::runThread;
    }
    void TearDown() override
    {
        WorkerThread::runThread = savedRun;
        CloseHelp();
        for (wxWeakRef<MainFrame>& frame : frames)
            if (frame && !wxTheApp->IsScheduledForDestruction(frame.get()))
            {
                if (frame->IsWorkerRunning())
                {
                    RequestCancel(frame);
                    WaitUntil([&] { return !frame->IsWorkerRunning(); });
                }
                Pump(30);
                frame->Destroy();
            }
        Pump(30);
        while (wxIsBusy())
            wxEndBusyCursor();
        activate.reset();
    }

    // A shown window with the test site, the antenna and the scan range
    // typed in, and `demType` chosen.
    MainFrame* NewFrame(int demType = DEM_ITUR)
    {
        MainFrame* frame = new MainFrame;
        frames.emplace_back(frame);
        frame->Show();
        frame->latText->ChangeValue("-33.5");
        frame->lonText->ChangeValue("151.5");
        frame->altText->ChangeValue("100");
        frame->antennaText->ChangeValue("10");
        frame->scanStartText->ChangeValue("0.05");
        frame->scanEndText->ChangeValue("5");
        frame->siteNameText->ChangeValue("Hill");
        Click(SourceButton(frame, demType));
        TestLog().Clear();
        return frame;
    }
    // Shows a folder or file in its read-only field, as Browse would.
    void SetPathField(MainFrame* frame, wxTextCtrl* field, const wxString& path)
    {
        field->ChangeValue(path);
        frame->TransferDataFromWindow();
    }

    // Lets the window run until the job has ended and its closing message
    // has been shown.
    bool WaitForRun(MainFrame* frame)
    {
        // As the program's event loop does: the queued events before each
        // round of idle events.
        const auto round = [] {
            wxTheApp->Yield(true);
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
            wxMilliSleep(2);
        };
        wxStopWatch watch;
        while (frame->progressDialog || frame->IsWorkerRunning() || !frame->workerMessage.empty())
        {
            if (watch.Time() > 60000)
                return false;
            round();
        }
        for (int i = 0; i < 10; ++i)
            round();
        return true;
    }

    // Execute as the user presses it (`press`; by default a click with the
    // mouse): the CSV chooser answered with `csv`, then, once the job has
    // ended, the closing message shown and closed with Return.
    // `whileRunning` runs while the progress dialog is open.
    void RunClosingTheMessageWithReturn(MainFrame* frame, const wxString& csv,
                                        const std::function<void()>& whileRunning = {},
                                        const std::function<bool()>& press = {})
    {
        std::vector<std::unique_ptr<DialogDriver>> drivers;
        ActiveLog gui(new MyLogGui);
        DialogRecorder recorder([&](wxDialog* d, const ShownDialog&) {
            if (wxFileDialog* file = dynamic_cast<wxFileDialog*>(d))
            {
                file->SetPath(csv);
                return int(wxID_OK);
            }
            drivers.push_back(std::make_unique<DialogDriver>(d, [d] { EXPECT_TRUE(SendKey(d, GdkKey::Return)); }));
            return int(wxID_NONE);
        });
        ASSERT_TRUE(press ? press() : PressButton(frame->executeButton));
        ASSERT_NE(frame->progressDialog, nullptr);
        if (whileRunning)
        {
            ASSERT_NO_FATAL_FAILURE(whileRunning());
        }
        ASSERT_TRUE(WaitForRun(frame));
        ASSERT_TRUE(WaitFor([&] { return recorder.shown.size() >= 2 && recorder.shown.back().leftMs >= 0; }))
            << "the closing message was shown and closed";
    }

    wxGUIEventLoop loop;
    std::unique_ptr<wxEventLoopActivator> activate;
    std::vector<wxWeakRef<MainFrame>> frames;
    wxThreadError (*savedRun)(WorkerThread*) = nullptr;
    // The choosers may leave the working folder elsewhere.
    InFolder workingFolder;
    TempDir out;
};

TEST_F(HorizonRunTest, EveryGridSourceRunsInOneSessionToTheCSVAndThePeaksMap)
{
    TempDir srtm;
    WriteFlatTile(srtm);
    TempDir taliska;
    // Found in any letter case.
    WriteTaliska(taliska.File("taliska.bin"), kLat, kLon, 300);

    MainFrame* frame = NewFrame();
    SetPathField(frame, frame->srtmText, srtm.Path());
    SetPathField(frame, frame->taliskaText, taliska.Path());
    frame->peaksCheck->SetValue(true);

    struct Case
    {
        int demType;
        const char* suffix;
        const char* peaksExtension;
        bool geoJSONWarning;
    };
    // ITU-R once more at the end: after the other sources it gives the whole
    // horizon again.
    const Case cases[] = {
        {DEM_ITUR, "ITUR", "maplist", false},
        {DEM_TALISKA, "Taliska", "kml", false},
        {DEM_SRTM, "SRTMDEM", "geojson", true},
        {DEM_ITUR, "ITUR", "json", true},
    };
    int run = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.suffix);
        Click(SourceButton(frame, c.demType));
        TestLog().Clear();
        const wxString csvPath = out.File(wxString::Format("run%d.csv", run));
        const wxString peaksPath = out.File(wxString::Format("run%d.%s", run, c.peaksExtension));
        ++run;
        wxString proposedCsv, proposedPeaks;
        const time_t before = time(nullptr);
        wxTEST_DIALOG(Click(frame->executeButton), Choose(csvPath, &proposedCsv), Choose(peaksPath, &proposedPeaks));
        EXPECT_EQ(proposedCsv, wxString("Hill-Horizon-") + c.suffix);
        EXPECT_EQ(proposedPeaks, wxString::Format("run%d.maplist", run - 1));

        // The run is under way: the progress dialog, the busy cursor, the
        // preferences saved.
        ASSERT_NE(frame->progressDialog, nullptr);
        EXPECT_EQ(frame->progressDialog->GetTitle(), "Progress");
        EXPECT_TRUE(wxIsBusy());
        EXPECT_TRUE(frame->progressTimer.IsRunning());
        EXPECT_TRUE(wxFileName::FileExists(PreferencesFolder() + "/Ostrabel.ini"));
        EXPECT_EQ(frame->csvFile, csvPath);
        EXPECT_EQ(frame->peaksFile, peaksPath);

        ASSERT_TRUE(WaitForRun(frame));
        const time_t after = time(nullptr);
        EXPECT_FALSE(wxIsBusy());
        EXPECT_FALSE(frame->progressTimer.IsRunning());
        // The closing message of a completed run, with the GeoJSON writer's
        // warning about altitudes above ground (the peaks lie on the ground)
        // shown as the warning it is.
        const std::vector<wxString> messages = TestLog().Texts(wxLOG_Message);
        const std::vector<wxString> warnings = TestLog().Texts(wxLOG_Warning);
        EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
        ASSERT_EQ(messages.size(), 1u) << TestLog().Dump();
        const wxString closing = messages[0];
        if (c.geoJSONWarning)
        {
            // One record of three lines, each line a warning of its own.
            ASSERT_EQ(warnings.size(), 3u) << TestLog().Dump();
            EXPECT_TRUE(warnings[0].EndsWith(": Warning: GeoJSON cannot differentiate altitude above sea level "
                                             "(AMSL) versus altitude above ground."))
                << warnings[0];
        }
        else
            EXPECT_TRUE(warnings.empty()) << TestLog().Dump();
        EXPECT_TRUE(closing.StartsWith("Calculations Completed.\nTotal elapsed time: ")) << closing;
        EXPECT_NE(closing.find("\nCalculated DEM OK: "), wxString::npos) << closing;
        const std::vector<wxString> status = StatusTexts();
        ASSERT_FALSE(status.empty());
        EXPECT_EQ(status.back(), closing);
        EXPECT_NE(std::find(status.begin(), status.end(), "Calculating..."), status.end());

        const CsvFile csv(csvPath);
        EXPECT_TRUE(csv.HasBOM());
        EXPECT_TRUE(csv.OnlyCRLF());
        const std::vector<std::string> header = csv.Header();
        ASSERT_EQ(header.size(), 6u);
        EXPECT_TRUE(DatedBetween(header[0], before, after)) << header[0];
        EXPECT_EQ(header[1], "//Site Lat: -33.5, Long: 151.5, Alt: 100 m, Antenna height: 10 m");
        EXPECT_EQ(header[2], "//Note all azimuth values given are relative to True North.");
        EXPECT_EQ(header[3], MagneticLine(100.0));
        EXPECT_EQ(header[4], "//DEM: " + std::string(DEMTypeNames[c.demType].utf8_str()) +
                                 ", from distance: 0.05 km to distance: 5 km");
        EXPECT_EQ(header[5].compare(0, 29, "//Maximum horizon elevation: "), 0) << header[5];
        EXPECT_EQ(csv.lines[6], "");
        const std::vector<std::string> points = csv.Points();
        ASSERT_EQ(points.size(), 361u);
        for (int az = 0; az <= 360; ++az)
            EXPECT_EQ(points[az].compare(0, FormatC("%d.00,", az).size(), FormatC("%d.00,", az)), 0) << points[az];
        EXPECT_EQ(csv.bytes.substr(csv.bytes.size() - 6), "\r\n\r\n\r\n");
        if (c.demType == DEM_SRTM)
        {
            for (const std::string& p : points)
                EXPECT_EQ(p.substr(p.find(',') + 1), std::string(kFlatElevation) + ",") << p;
            EXPECT_EQ(header[5], "//Maximum horizon elevation: 0.0\xC2\xB0, at azimuth: 0.0\xC2\xB0");
        }

        // The peaks map reads back, with the site and a peak for every
        // point of the horizon that has a distance.
        MapList peaks;
        ASSERT_TRUE(peaks.LoadFile(peaksPath)) << TestLog().Dump();
        EXPECT_TRUE(std::any_of(peaks.begin(), peaks.end(), [](const MapPoint& p) {
            return std::fabs(p.lat - kLat) < 1e-6 && std::fabs(p.lon - kLon) < 1e-6;
        }));
        EXPECT_GT(peaks.size(), 100u);
    }
}

TEST_F(HorizonRunTest, AContourRunWithObstructionsStartsFlat)
{
    const wxString contours = out.Write("My Contours.txt", "W\n" + PointAt(80, 2.0, 300, "Ridge") +
                                                               PointAt(90, 2.0, 300) + PointAt(100, 2.0, 300));
    const wxString obstructions = out.Write("towers.old.txt", "P\n" + PointAt(270, 1.0, 200, "Tower"));
    MainFrame* frame = NewFrame(DEM_CONTOURS);
    SetPathField(frame, frame->contourText, contours);
    SetPathField(frame, frame->obstructionsText, obstructions);
    // The scan range is not used for contours, and not read.
    frame->scanEndText->ChangeValue("not a number");
    EXPECT_FALSE(frame->scanEndText->IsEnabled());

    wxString proposed;
    const wxString csvPath = out.File("contours.csv");
    wxTEST_DIALOG(Click(frame->executeButton), Choose(csvPath, &proposed));
    EXPECT_EQ(proposed, "Hill-Horizon-Contours-My_Contours+towers_old");
    ASSERT_TRUE(WaitForRun(frame));

    const std::vector<wxString> messages = TestLog().Texts(wxLOG_Message);
    ASSERT_EQ(messages.size(), 1u) << TestLog().Dump();
    for (const char* line : {"Load and Parse Obstructions OK: ", "Load and Parse Contours OK: ",
                             "Calculated Contours OK: ", "Calculated Obstructions OK: "})
        EXPECT_NE(messages[0].find(line), wxString::npos) << line << "\n" << messages[0];

    const CsvFile csv(csvPath);
    const std::vector<std::string> header = csv.Header();
    ASSERT_EQ(header.size(), 8u);
    EXPECT_EQ(header[4], "//DEM: User Supplied Contour File");
    EXPECT_EQ(header[5], "//Contours DEM file: My Contours.txt");
    EXPECT_EQ(header[6], "//Obstructions file: towers.old.txt");
    const std::string maximum = "//Maximum horizon elevation: 5.4\xC2\xB0, at azimuth: ";
    EXPECT_EQ(header[7].compare(0, maximum.size(), maximum), 0) << header[7];
    ASSERT_EQ(csv.Points().size(), 361u);
    EXPECT_EQ(csv.At(85), "5.42,Ridge");
    EXPECT_EQ(csv.At(95), "5.42,");
    EXPECT_EQ(csv.At(270), "5.14,Tower");
    for (int az : {0, 79, 101, 180, 360})
        EXPECT_EQ(csv.At(az), "0.00,") << az;
}

TEST_F(HorizonRunTest, ThePeaksChooserRefusesTheCSVFileItselfAndOpensAgain)
{
    ASSERT_TRUE(wxFileName::Mkdir(out.File("out")));
    ASSERT_EQ(symlink(out.File("out").fn_str().data(), out.File("linked").fn_str().data()), 0);
    const wxString csvPath = out.File("out/same.csv");
    const char* const refusal = "The horizon peaks map cannot be saved in the horizon CSV file:\n%s\n\n"
                                "Please choose another file for the peaks map.";
    struct Case
    {
        const char* what;
        wxString sameAs;    // the CSV file, written another way
        wxString thenPeaks; // the second choice; empty: Cancel
    };
    const Case cases[] = {
        {"the same path, then another file", csvPath, out.File("out/same.maplist")},
        {"through a linked folder, then Cancel", out.File("linked/same.csv"), ""},
        {"with . and .., then another file", out.File("out/../out/./same.csv"), out.File("out/peaks.kml")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        wxRemoveFile(csvPath);
        MainFrame* frame = NewFrame();
        frame->peaksCheck->SetValue(true);
        int asked = 0;
        const auto peaksChoice = [&](const wxString& path) {
            return FileDialogAnswer([&, path](wxFileDialog* dlg) {
                ++asked;
                EXPECT_EQ(dlg->GetMessage(), "Select Horizon Peaks Map Output File...");
                if (path.empty())
                    return int(wxID_CANCEL);
                dlg->SetPath(path);
                return int(wxID_OK);
            });
        };
        wxTEST_DIALOG(Click(frame->executeButton), Choose(csvPath), peaksChoice(c.sameAs), peaksChoice(c.thenPeaks));
        EXPECT_EQ(asked, 2);
        EXPECT_TRUE(TestLog().HasError(wxString::Format(refusal, c.sameAs), "MainFrame::OnOK")) << TestLog().Dump();
        EXPECT_EQ(frame->csvFile, csvPath);
        EXPECT_EQ(frame->peaksFile, c.thenPeaks);
        ASSERT_TRUE(WaitForRun(frame));

        // The horizon is in the CSV file, and the peaks in theirs.
        const CsvFile csv(csvPath);
        EXPECT_TRUE(csv.HasBOM());
        EXPECT_EQ(csv.Points().size(), 361u);
        if (!c.thenPeaks.empty())
        {
            MapList peaks;
            ASSERT_TRUE(peaks.LoadFile(c.thenPeaks)) << TestLog().Dump();
            EXPECT_GT(peaks.size(), 100u);
        }
        frame->Destroy();
        Pump(20);
    }
}

TEST_F(HorizonRunTest, ExecuteRefusesInputsThatCannotRunAndAsksNothing)
{
    TempDir empty;
    TempDir lowerCase;
    lowerCase.Write("Taliska.Bin", "0");
    struct Case
    {
        const char* what;
        int demType;
        std::function<void(MainFrame*)> setUp;
        const char* error; // nullptr: accepted (the CSV chooser then opens)
    };
    const Case cases[] = {
        {"Taliska without a folder", DEM_TALISKA, [](MainFrame*) {},
         "Error: A valid Location of TALISKA Digital Elevation Files has not been provided."},
        {"Taliska folder without the grid", DEM_TALISKA,
         [&](MainFrame* f) { SetPathField(f, f->taliskaText, empty.Path()); },
         "Error: A valid Location of TALISKA Digital Elevation Files has not been provided."},
        {"Taliska grid in another letter case", DEM_TALISKA,
         [&](MainFrame* f) { SetPathField(f, f->taliskaText, lowerCase.Path()); }, nullptr},
        {"SRTM without a folder", DEM_SRTM, [](MainFrame*) {},
         "Error: A valid Location of SRTM .hgt files has not been provided."},
        {"SRTM folder that does not exist", DEM_SRTM,
         [&](MainFrame* f) { SetPathField(f, f->srtmText, empty.File("gone")); },
         "Error: A valid Location of SRTM .hgt files has not been provided."},
        {"contours without a file", DEM_CONTOURS, [](MainFrame*) {},
         "Error: A valid GIS Contour file has not been provided."},
        {"contour file that does not exist", DEM_CONTOURS,
         [&](MainFrame* f) { SetPathField(f, f->contourText, empty.File("gone.kml")); },
         "Error: A valid GIS Contour file has not been provided."},
        {"latitude not a number", DEM_ITUR, [](MainFrame* f) { f->latText->ChangeValue(""); },
         "Error: Latitude is not a number."},
        {"longitude not a number", DEM_ITUR, [](MainFrame* f) { f->lonText->ChangeValue("-"); },
         "Error: Longitude is not a number."},
        {"altitude not a number", DEM_ITUR, [](MainFrame* f) { f->altText->ChangeValue("1e999"); },
         "Error: Altitude is not a number."},
        {"antenna height not a number", DEM_ITUR, [](MainFrame* f) { f->antennaText->ChangeValue("ten"); },
         "Error: Antenna Height is not a number."},
        {"scan start not a number", DEM_ITUR, [](MainFrame* f) { f->scanStartText->ChangeValue("."); },
         "Error: DEM Scan start is not a number."},
        {"scan end not a number", DEM_ITUR, [](MainFrame* f) { f->scanEndText->ChangeValue("nan"); },
         "Error: DEM Scan end is not a number."},
        {"latitude beyond the pole", DEM_ITUR, [](MainFrame* f) { f->latText->ChangeValue("90.5"); },
         "Error: Latitude must lie between -90 and 90 degrees."},
        {"longitude beyond a full turn", DEM_ITUR, [](MainFrame* f) { f->lonText->ChangeValue("-360.01"); },
         "Error: Longitude must lie between -360 and 360 degrees."},
        {"latitude at the pole and longitude a full turn", DEM_ITUR,
         [](MainFrame* f) {
             f->latText->ChangeValue("-90");
             f->lonText->ChangeValue("360");
         },
         nullptr},
    };
    for (const Case& c : cases)
    {
        ForgetPreferences();
        MainFrame* frame = NewFrame(c.demType);
        c.setUp(frame);
        TestLog().Clear();
        DialogRecorder recorder([](wxDialog*, const ShownDialog&) { return int(wxID_CANCEL); });
        Click(frame->executeButton);
        if (c.error)
        {
            EXPECT_EQ(TestLog().Errors(), std::vector<wxString>{c.error}) << c.what;
            EXPECT_TRUE(TestLog().HasError(c.error, "MainFrame::OnOK")) << c.what;
            EXPECT_TRUE(recorder.shown.empty()) << c.what;
        }
        else
        {
            EXPECT_TRUE(TestLog().Errors().empty()) << c.what << "\n" << TestLog().Dump();
            ASSERT_EQ(recorder.shown.size(), 1u) << c.what;
            EXPECT_EQ(recorder.shown[0].className, "wxFileDialog") << c.what;
        }
        // Either way nothing was saved and nothing runs.
        EXPECT_FALSE(wxFileName::FileExists(PreferencesFolder() + "/Ostrabel.ini")) << c.what;
        EXPECT_EQ(frame->progressDialog, nullptr) << c.what;
        EXPECT_FALSE(wxIsBusy()) << c.what;
        EXPECT_EQ(StatusTexts(), std::vector<wxString>{""}) << c.what;
    }
}

TEST_F(HorizonRunTest, TheRunUsesTheNumbersTheWindowShows)
{
    // An earlier value of a field is never used in place of the text shown.
    MainFrame* frame = NewFrame();
    frame->antennaHeight = 10.0;
    frame->antennaText->ChangeValue(" 25 ");
    const wxString csvPath = out.File("shown.csv");
    wxTEST_DIALOG(Click(frame->executeButton), Choose(csvPath));
    ASSERT_TRUE(WaitForRun(frame));
    EXPECT_EQ(frame->antennaHeight, 25.0);
    EXPECT_EQ(CsvFile(csvPath).Header()[1], "//Site Lat: -33.5, Long: 151.5, Alt: 100 m, Antenna height: 25 m");
}

TEST_F(HorizonRunTest, MissingTilesAreListedAndTheAnswerDecides)
{
    TempDir srtm;
    WriteFlatTile(srtm);
    const char* const message =
        "Missing HGT files:\n\n"
        "S33E150.hgt, S33E151.hgt, S33E152.hgt, S34E150.hgt, S34E152.hgt, S35E150.hgt, S35E151.hgt, S35E152.hgt"
        "\n\n Click Proceed, if missing files are all sea level tiles.\n Click Cancel to stop and locate the missing "
        "files.";
    struct Case
    {
        int answer;
        bool runs;
        const char* page; // help page shown afterwards
    };
    const Case cases[] = {{wxID_OK, true, ""}, {wxID_CANCEL, false, ""}, {wxID_HELP, false, "missinghgt.html"}};
    for (const Case& c : cases)
    {
        MainFrame* frame = NewFrame(DEM_SRTM);
        SetPathField(frame, frame->srtmText, srtm.Path());
        frame->scanEndText->ChangeValue("60"); // a circle over nine tiles
        const wxString csvPath = out.File(wxString::Format("tiles%d.csv", c.answer));
        int threads = 0; // with the job's own, which waits to be run
        wxString title, asked, proceed;
        bool cancel = false, help = false;
        wxTEST_DIALOG(Click(frame->executeButton), Choose(csvPath), TileQuestionAnswer([&](TileQuestionDialog* dlg) {
                          threads = ThreadCount();
                          title = dlg->GetTitle();
                          asked = dlg->GetMessage();
                          if (wxWindow* ok = dlg->FindWindow(wxID_OK))
                              proceed = ok->GetLabel();
                          cancel = dlg->FindWindow(wxID_CANCEL) != nullptr;
                          help = dlg->FindWindow(wxID_HELP) != nullptr;
                          return c.answer;
                      }));
        EXPECT_EQ(title, "Please confirm");
        EXPECT_EQ(asked, message);
        EXPECT_EQ(proceed, "&Proceed");
        EXPECT_TRUE(cancel);
        EXPECT_TRUE(help);
        if (c.runs)
        {
            ASSERT_TRUE(WaitForRun(frame));
            EXPECT_EQ(CsvFile(csvPath).Points().size(), 361u);
        }
        else
        {
            // The job never ran: no dialog, no timer, no busy cursor, and its
            // thread has ended.
            EXPECT_EQ(frame->progressDialog, nullptr);
            EXPECT_FALSE(frame->progressTimer.IsRunning());
            EXPECT_FALSE(wxIsBusy());
            EXPECT_FALSE(frame->IsWorkerRunning());
            EXPECT_TRUE(ThreadsBackTo(threads - 1));
            Pump(50);
            EXPECT_FALSE(wxFileName::FileExists(csvPath));
            EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
            EXPECT_EQ(StatusTexts().back(), "") << "no longer Calculating...";
        }
        EXPECT_EQ(OpenedPage(), c.page);
        CloseHelp();
    }
}

TEST_F(HorizonRunTest, TilesThatCannotBeReadAreNamedBeforeTheRunAndInItsClosingMessage)
{
    TempDir srtm;
    WriteFlatTile(srtm);
    // Two tiles of the scan circle are there but are no tiles: one cut
    // short, one empty.
    srtm.Write("S34E152.hgt", std::string(1000000, '\0'));
    srtm.Write("S33E151.hgt", "");
    const char* const damaged =
        "S33E151.hgt: 0 bytes, which is neither a 3\" tile (2884802 bytes) nor a 1\" tile (25934402 bytes)\n"
        "S34E152.hgt: 1000000 bytes, which is neither a 3\" tile (2884802 bytes) nor a 1\" tile (25934402 bytes)\n";
    const wxString question = wxString("Missing HGT files:\n\n"
                                       "S33E150.hgt, S33E152.hgt, S34E150.hgt, S35E150.hgt, S35E151.hgt, S35E152.hgt"
                                       "\n\nHGT files that cannot be read:\n\n") +
                              damaged +
                              "\n Click Proceed to take all these tiles as sea level.\n Click Cancel to stop and "
                              "mend the files.";
    for (const int answer : {int(wxID_CANCEL), int(wxID_OK)})
    {
        MainFrame* frame = NewFrame(DEM_SRTM);
        SetPathField(frame, frame->srtmText, srtm.Path());
        frame->scanEndText->ChangeValue("60"); // a circle over nine tiles
        const wxString csvPath = out.File(wxString::Format("damaged%d.csv", answer));
        wxString asked;
        wxTEST_DIALOG(Click(frame->executeButton), Choose(csvPath), TileQuestionAnswer([&](TileQuestionDialog* dlg) {
                          asked = dlg->GetMessage();
                          return answer;
                      }));
        EXPECT_EQ(asked, question);
        if (answer == wxID_CANCEL)
        {
            EXPECT_EQ(frame->progressDialog, nullptr);
            Pump(50);
            EXPECT_FALSE(wxFileName::FileExists(csvPath));
            continue;
        }
        // Proceed: they are sea level, as the missing ones are, and the
        // closing message of the completed run names them.
        ASSERT_TRUE(WaitForRun(frame));
        EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
        const std::vector<wxString> messages = TestLog().Texts(wxLOG_Message);
        ASSERT_EQ(messages.size(), 1u) << TestLog().Dump();
        EXPECT_TRUE(messages[0].StartsWith(wxString("Calculations Completed.\n"
                                                     "SRTM tiles taken as sea level because they cannot be read:\n") +
                                           damaged + "Total elapsed time: "))
            << messages[0];
        EXPECT_EQ(CsvFile(csvPath).Points().size(), 361u);
    }
}

TEST_F(HorizonRunTest, TheTileQuestionFitsTheScreenAndStillNamesEveryTile)
{
    // Far more names than a screen can hold, on a small screen.
    wxString missing, unreadable;
    std::vector<wxString> names;
    for (int lat = 0; lat < 40; ++lat)
        for (int lon = 100; lon < 160; ++lon)
            names.push_back(wxString::Format("S%02dE%03d.hgt", lat, lon));
    for (const wxString& name : names)
        missing += (missing.empty() ? "" : ", ") + name;
    for (int i = 0; i < 60; ++i)
        unreadable += wxString::Format("N%02dW001.hgt: 0 bytes, which is neither a 3\" tile (2884802 bytes) nor a 1\" "
                                       "tile (25934402 bytes)\n",
                                       i);
    MainFrame* frame = NewFrame(DEM_SRTM);
    const wxRect screen(0, 0, 640, 480);
    struct Case
    {
        const char* what;
        std::vector<TileQuestionDialog::Section> sections;
    };
    const Case cases[] = {
        {"missing", {{"Missing HGT files:", missing}}},
        {"missing and unreadable", {{"Missing HGT files:", missing}, {"HGT files that cannot be read:", unreadable}}},
        {"a few", {{"Missing HGT files:", "S33E151.hgt, S34E151.hgt"}}},
    };
    for (const Case& c : cases)
    {
        TileQuestionDialog dialog(frame, c.sections, " Click Proceed.\n Click Cancel.", screen);
        dialog.Show();
        Pump(30);
        const wxRect box = dialog.GetScreenRect();
        EXPECT_TRUE(screen.Contains(box)) << c.what << ": " << box.x << "," << box.y << " " << box.width << "x"
                                          << box.height;
        // The three buttons lie inside the box, where they can be clicked.
        const wxRect inside(dialog.GetClientSize());
        for (int id : {wxID_OK, wxID_CANCEL, wxID_HELP})
        {
            wxWindow* button = dialog.FindWindow(id);
            ASSERT_NE(button, nullptr) << c.what;
            EXPECT_TRUE(button->IsShownOnScreen()) << c.what;
            EXPECT_TRUE(inside.Contains(button->GetRect())) << c.what << " button " << id;
        }
        // Every name can still be read, in the lists.
        ASSERT_EQ(dialog.Lists().size(), c.sections.size()) << c.what;
        for (size_t i = 0; i < c.sections.size(); ++i)
        {
            EXPECT_EQ(dialog.Lists()[i]->GetValue() + (c.sections[i].text.EndsWith("\n") ? "\n" : ""),
                      c.sections[i].text)
                << c.what;
        }
    }

    // The user's case: one tile in the folder, a scan of 1000 km, on the
    // screen of the tests.
    TempDir srtm;
    WriteFlatTile(srtm);
    SetPathField(frame, frame->srtmText, srtm.Path());
    frame->scanEndText->ChangeValue("1000");
    wxString asked, listed;
    wxSize size;
    wxTEST_DIALOG(Click(frame->executeButton), Choose(out.File("far.csv")),
                  TileQuestionAnswer([&](TileQuestionDialog* dlg) {
                      asked = dlg->GetMessage();
                      listed = dlg->Lists().at(0)->GetValue();
                      size = dlg->GetSize();
                      return int(wxID_CANCEL);
                  }));
    const wxRect display = wxGetClientDisplayRect();
    EXPECT_LE(size.y, display.height);
    EXPECT_LE(size.x, display.width);
    EXPECT_TRUE(asked.StartsWith("Missing HGT files:\n\n" + listed + "\n\n")) << asked.substr(0, 200);
    EXPECT_NE(listed.find("S25E142.hgt"), wxString::npos) << listed.substr(0, 200);
    EXPECT_EQ(listed.find("S34E151.hgt"), wxString::npos);
}

TEST_F(HorizonRunTest, OnALargeScreenEachTileListIsAsTallAsItsNamesNeed)
{
    // Many missing names and one unreadable tile, on a full HD screen.
    wxString missing;
    for (int lat = 0; lat < 20; ++lat)
        for (int lon = 100; lon < 125; ++lon)
            missing += (missing.empty() ? "" : ", ") + wxString::Format("S%02dE%03d.hgt", lat, lon);
    const wxString unreadable = "S33E151.hgt: 1000000 bytes, which is neither a 3\" tile (2884802 bytes) nor a 1\" "
                                "tile (25934402 bytes)\n";
    MainFrame* frame = NewFrame(DEM_SRTM);
    const wxRect screen(0, 0, 1920, 1080);
    TileQuestionDialog dialog(frame, {{"Missing HGT files:", missing}, {"HGT files that cannot be read:", unreadable}},
                              " Click Proceed.\n Click Cancel.", screen);
    dialog.Show();
    Pump(30);
    const wxRect box = dialog.GetScreenRect();
    EXPECT_TRUE(screen.Contains(box)) << box.x << "," << box.y << " " << box.width << "x" << box.height;
    ASSERT_EQ(dialog.Lists().size(), 2u);
    const int row = dialog.Lists()[0]->GetCharHeight();
    const int missingRows = dialog.Lists()[0]->GetClientSize().y / row;
    const int unreadableRows = dialog.Lists()[1]->GetClientSize().y / row;
    // The long list takes the height the screen allows: most of it.
    EXPECT_GE(missingRows, 30) << "the missing list is " << dialog.Lists()[0]->GetSize().y << " px";
    EXPECT_GE(dialog.GetSize().y, screen.height * 2 / 3);
    // The short one keeps the few rows its one name needs.
    EXPECT_GE(unreadableRows, 2);
    EXPECT_LE(unreadableRows, 6);
}

TEST_F(HorizonRunTest, AScanCircleAcrossTheAntimeridianListsTheTilesOnBothSides)
{
    TempDir srtm;
    WriteFlatTile(srtm, "S18E178.hgt");
    MainFrame* frame = NewFrame(DEM_SRTM);
    SetPathField(frame, frame->srtmText, srtm.Path());
    frame->latText->ChangeValue("-17.5");
    frame->lonText->ChangeValue("179.99");
    frame->scanEndText->ChangeValue("10");
    wxString asked;
    wxTEST_DIALOG(Click(frame->executeButton), Choose(out.File("east.csv")), TileQuestionAnswer([&](TileQuestionDialog* dlg) {
                      asked = dlg->GetMessage();
                      return int(wxID_CANCEL);
                  }));
    EXPECT_TRUE(asked.StartsWith("Missing HGT files:\n\nS18E179.hgt, S18W180.hgt\n\n")) << asked;
    EXPECT_EQ(frame->progressDialog, nullptr);
}

TEST_F(HorizonRunTest, CancelInTheProgressDialogStopsTheJobAndTheFinishedEventClosesIt)
{
    MainFrame* frame = NewFrame();
    frame->scanEndText->ChangeValue("300");
    const wxString csvPath = out.File("cancelled.csv");
    wxTEST_DIALOG(Click(frame->executeButton), Choose(csvPath));
    ASSERT_NE(frame->progressDialog, nullptr);
    wxWeakRef<wxGenericProgressDialog> dialog(frame->progressDialog);
    // Cancel is pressed, and the next tick of the progress timer takes it,
    // while the job is held at one of its reports: however fast the machine,
    // the job cannot end before it has been asked to stop.
    const bool held = AtProgress(frame, "Calculating Horizon from DEM...", 2, 80, [&] {
        ASSERT_TRUE(frame->IsWorkerRunning()) << "the job ended before Cancel";
        wxWindow* cancel = frame->progressDialog->FindWindow(wxID_CANCEL);
        ASSERT_NE(cancel, nullptr);
        Click(cancel);
        // Only the flag is set, by the next tick; the dialog stays.
        EXPECT_EQ(frame->progressDialog, dialog.get());
        WaitFor([&] {
            wxCriticalSectionLocker cancelHeld(frame->cancelLock);
            return frame->cancelRequested;
        });
    });
    ASSERT_TRUE(held) << "the job ended before Cancel";
    ASSERT_TRUE(WaitForRun(frame));
    EXPECT_EQ(dialog.get(), nullptr);
    EXPECT_EQ(TestLog().Texts(wxLOG_Message), std::vector<wxString>{"Calculation terminated before completion.\n"});
    EXPECT_FALSE(wxFileName::FileExists(csvPath));
    EXPECT_FALSE(wxIsBusy());
}

TEST_F(HorizonRunTest, TheProgressDialogNeverReachesItsMaximum)
{
    MainFrame* frame = NewFrame();
    frame->progressDialog = new wxGenericProgressDialog("Progress", "Processing...", 100, frame,
                                                        wxPD_CAN_ABORT | wxPD_APP_MODAL);
    struct Case
    {
        int percent;
        const char* status;
        int shown;
        const char* text;
    };
    // At 100 the framework would wait for the user inside the update (a
    // modal loop, which the test main reports).
    const Case cases[] = {
        {1, "", 1, "Processing...\n\nPlease wait or press [Cancel]\n"},
        {57, "Calculating Horizon from DEM...", 57,
         "Processing...\nCalculating Horizon from DEM...\nPlease wait or press [Cancel]\n"},
        {100, "Calculations Completed.", 99, "Processing...\nCalculations Completed.\nPlease wait or press [Cancel]\n"},
    };
    for (const Case& c : cases)
    {
        frame->workerMessage = c.status;
        frame->progressPercent = c.percent;
        wxTimerEvent tick(frame->progressTimer);
        frame->ProcessWindowEvent(tick);
        EXPECT_EQ(frame->progressDialog->GetValue(), c.shown) << c.percent;
        EXPECT_EQ(frame->progressDialog->GetMessage(), c.text) << c.percent;
        EXPECT_TRUE(frame->progressTimer.IsRunning()) << "re-armed each tick";
        EXPECT_TRUE(frame->progressTimer.IsOneShot());
        EXPECT_FALSE(frame->cancelRequested);
    }
    frame->progressTimer.Stop();
    frame->progressDialog->Destroy();
    frame->progressDialog = nullptr;
}

TEST_F(HorizonRunTest, AJobThreadThatDoesNotStartIsHandledLikeOneThatCannotBeMade)
{
    MainFrame* frame = NewFrame();
    // The threads with the job's own, which waits to be run.
    static int threads;
    WorkerThread::runThread = [](WorkerThread*) {
        threads = ThreadCount();
        return wxTHREAD_NO_RESOURCE;
    };
    const wxString csvPath = out.File("never.csv");
    wxTEST_DIALOG(Click(frame->executeButton), Choose(csvPath));
    EXPECT_EQ(TestLog().Errors(), std::vector<wxString>{"Can't create thread!"});
    EXPECT_TRUE(TestLog().HasError("Can't create thread!", "MainFrame::StartWorker"));
    EXPECT_EQ(frame->progressDialog, nullptr);
    EXPECT_FALSE(frame->progressTimer.IsRunning());
    EXPECT_FALSE(wxIsBusy());
    EXPECT_FALSE(frame->IsWorkerRunning());
    // The thread object was freed: its thread has ended.
    EXPECT_TRUE(ThreadsBackTo(threads - 1));
    Pump(50);
    for (wxWindow* w : wxTopLevelWindows)
        EXPECT_EQ(dynamic_cast<wxGenericProgressDialog*>(w), nullptr) << "no progress dialog left";
    EXPECT_TRUE(frame->IsEnabled());
    EXPECT_FALSE(wxFileName::FileExists(csvPath));
    EXPECT_TRUE(frame->workerMessage.empty());
    EXPECT_EQ(StatusTexts().back(), "");
}

TEST_F(HorizonRunTest, TheClosingMessageBecomesLogEntriesAndStatusText)
{
    MainFrame* frame = NewFrame();
    struct Case
    {
        const char* message;
        std::vector<wxString> plain, errors;
        const char* status;
    };
    const Case cases[] = {
        {"Done", {"Done"}, {}, "Done"},
        {"Calculations Completed.\nTotal elapsed time:  1.0 seconds.\n",
         {"Calculations Completed.\nTotal elapsed time:  1.0 seconds.\n"}, {},
         "Calculations Completed.\nTotal elapsed time:  1.0 seconds.\n"},
        {"\n\nE1\nE2\n", {}, {"E1", "E2", "Errors during processing."}, "Errors during processing."},
        {"Done\n\nE1\n\nE2", {}, {"E1", "E2", "Done"}, "Done"},
        // The run's errors, as its log buffer gathered them.
        {"Errors occurred during processing.\n\n10:00:00: Error: Error - File not found:\n/x/y.kml\n",
         {}, {"10:00:00: Error: Error - File not found:", "/x/y.kml", "Errors occurred during processing."},
         "Errors occurred during processing."},
        {"", {}, {}, "Processing complete."},
    };
    for (const Case& c : cases)
    {
        TestLog().Clear();
        frame->workerMessage = c.message;
        SendMenu(frame, MainFrame::ID_WORKER_MESSAGE);
        EXPECT_EQ(TestLog().Texts(wxLOG_Message), c.plain) << c.message;
        EXPECT_EQ(TestLog().Errors(), c.errors) << c.message;
        EXPECT_TRUE(TestLog().Texts(wxLOG_Warning).empty()) << c.message;
        EXPECT_EQ(StatusTexts(), (std::vector<wxString>{"", c.status})) << c.message;
        EXPECT_TRUE(frame->workerMessage.empty());
    }

    // A run that reported only warnings has completed: its head is a plain
    // message and its lines are warnings. (A run without a head of its own
    // ended in errors, whatever it logged.)
    struct WarnedCase
    {
        const char* message;
        std::vector<wxString> plain, warnings, errors;
        const char* status;
    };
    const WarnedCase warned[] = {
        {"Calculations Completed.\nTotal elapsed time:  1.0 seconds.\n\n10:00:00: Warning: W1\n",
         {"Calculations Completed.\nTotal elapsed time:  1.0 seconds."}, {"10:00:00: Warning: W1"}, {},
         "Calculations Completed.\nTotal elapsed time:  1.0 seconds."},
        {"\n\nW1\n", {}, {}, {"W1", "Errors during processing."}, "Errors during processing."},
    };
    for (const WarnedCase& c : warned)
    {
        TestLog().Clear();
        frame->workerMessage = c.message;
        frame->workerWarningsOnly = true;
        SendMenu(frame, MainFrame::ID_WORKER_MESSAGE);
        EXPECT_EQ(TestLog().Texts(wxLOG_Message), c.plain) << c.message;
        EXPECT_EQ(TestLog().Texts(wxLOG_Warning), c.warnings) << c.message;
        EXPECT_EQ(TestLog().Errors(), c.errors) << c.message;
        EXPECT_EQ(StatusTexts(), (std::vector<wxString>{"", c.status})) << c.message;
        EXPECT_FALSE(frame->workerWarningsOnly) << "cleared with the message";
    }

    // While a run is shown, nothing but the cleared status bar.
    frame->progressDialog = new wxGenericProgressDialog("Progress", "Processing...", 100, frame, wxPD_APP_MODAL);
    TestLog().Clear();
    frame->workerMessage = "Done";
    SendMenu(frame, MainFrame::ID_WORKER_MESSAGE);
    EXPECT_EQ(StatusTexts(), std::vector<wxString>{""});
    EXPECT_EQ(frame->workerMessage, "Done");

    // The idle handler shows a message only once no run is shown, and an
    // empty message not at all.
    Pump(50);
    EXPECT_TRUE(TestLog().Texts(wxLOG_Message).empty());
    frame->progressDialog->Destroy();
    frame->progressDialog = nullptr;
    EXPECT_TRUE(WaitFor([] { return !TestLog().Texts(wxLOG_Message).empty(); }));
    EXPECT_EQ(TestLog().Texts(wxLOG_Message), std::vector<wxString>{"Done"});
    TestLog().Clear();
    Pump(50);
    EXPECT_TRUE(StatusTexts().empty());
}

TEST_F(HorizonRunTest, ClosingTheWindowDuringARunStopsTheJobFirst)
{
    MainFrame* frame = NewFrame();
    frame->scanEndText->ChangeValue("300");
    const wxString csvPath = out.File("closed.csv");
    wxTEST_DIALOG(Click(frame->executeButton), Choose(csvPath));
    ASSERT_TRUE(AtProgress(frame, "Calculating Horizon from DEM...", 2, 80, [] {}));
    // A close that can be refused is refused; the run goes on.
    EXPECT_FALSE(frame->Close(false));
    EXPECT_TRUE(frame->IsWorkerRunning());
    // One that cannot stops the job and waits for it.
    EXPECT_TRUE(frame->Close(true));
    EXPECT_FALSE(frame->IsWorkerRunning());
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(frame));
    EXPECT_FALSE(wxIsBusy());
    Pump(100);
    EXPECT_FALSE(wxFileName::FileExists(csvPath));
}

// A run starts as the user starts it: a click on Execute, or Space while
// Execute has the keyboard. Either way Execute has the keyboard then, and
// the number field that had it before shows its number in the program's
// form. Once the closing message is closed the keyboard is back on Execute:
// Space presses it again at once.
TEST_F(HorizonRunTest, AfterTheClosingMessageTheKeyboardIsBackOnExecute)
{
    for (const bool click : {true, false})
    {
        SCOPED_TRACE(click ? "a click on Execute" : "Space on Execute");
        MainFrame* frame = NewFrame();
        ASSERT_TRUE(Activate(frame));
        frame->antennaText->SetFocus();
        ASSERT_TRUE(WaitFor([&] { return FocusIsTextEntry(frame); }));
        ASSERT_TRUE(SendKey(frame, GdkKey::End));
        ASSERT_TRUE(TypeText(frame, "."));
        ASSERT_EQ(frame->antennaText->GetValue(), "10.");
        const wxString csv = out.File(click ? "clicked.csv" : "space.csv");
        std::function<bool()> space;
        if (!click)
            space = [frame] {
                frame->executeButton->SetFocus();
                return WaitFor([frame] { return KeysReach(frame->executeButton); }) &&
                       SendKey(frame, GdkKey::Space);
            };
        ASSERT_NO_FATAL_FAILURE(RunClosingTheMessageWithReturn(frame, csv, {}, space));
        EXPECT_EQ(frame->antennaText->GetValue(), "10");
        const CsvFile written(csv);
        ASSERT_GT(written.lines.size(), 1u);
        EXPECT_EQ(written.lines[1], "//Site Lat: -33.5, Long: 151.5, Alt: 100 m, Antenna height: 10 m");

        EXPECT_TRUE(KeysReach(frame->executeButton));
        DialogRecorder again([](wxDialog*, const ShownDialog&) { return int(wxID_CANCEL); });
        ASSERT_TRUE(SendKey(frame, GdkKey::Space));
        ASSERT_EQ(again.shown.size(), 1u) << "Space pressed Execute";
        EXPECT_EQ(again.shown[0].className, "wxFileDialog");
        frame->Destroy();
        Pump(30);
    }
}

// However a run ends, the keyboard is back in the window once the closing
// message is gone (the progress dialog disabled the window's controls, and
// GTK took the keyboard from them): F1 and Esc, pressed as the user presses
// them, work at once.
TEST_F(HorizonRunTest, AfterTheClosingMessageF1AndEscWorkAtOnce)
{
    const struct
    {
        const char* how;
        bool cancelled;
        bool missingObstructions;
    } cases[] = {
        {"completed", false, false},
        {"cancelled", true, false},
        {"ended by an error", false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.how);
        MainFrame* frame = NewFrame();
        if (c.cancelled)
            frame->scanEndText->ChangeValue("300");
        if (c.missingObstructions)
            SetPathField(frame, frame->obstructionsText, out.File("gone.kml"));
        const auto cancel = [&] {
            ASSERT_TRUE(AtProgress(frame, "Calculating Horizon from DEM...", 2, 80, [&] {
                Click(frame->progressDialog->FindWindow(wxID_CANCEL));
                WaitFor([&] {
                    wxCriticalSectionLocker cancelHeld(frame->cancelLock);
                    return frame->cancelRequested;
                });
            }));
        };
        ASSERT_NO_FATAL_FAILURE(RunClosingTheMessageWithReturn(frame, out.File("keys.csv"),
                                                               c.cancelled ? std::function<void()>(cancel) : nullptr));
        EXPECT_TRUE(KeysReachAControl(frame));
        EXPECT_TRUE(SendKey(frame, GdkKey::F1));
        wxTheApp->ProcessPendingEvents();
        EXPECT_EQ(OpenedPage(), "contents.html");
        CloseHelp();
        EXPECT_TRUE(SendKey(frame, GdkKey::Escape));
        wxTheApp->ProcessPendingEvents();
        EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(frame)) << "Esc closes the window";
        Pump(30);
    }
}
