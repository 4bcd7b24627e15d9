// A TALISKA.BIN that cannot be the Taliska grid (100 kB of random bytes)
// met by the whole program with the real Quildorn library: the horizon job,
// Check DEM and AMG... each report that the file could not be opened, name
// it, and neither save a horizon nor offer an altitude from it.
#include "AMGEntryDlg.h"
#include "GtkInput.h"
#include "HorizonRunTestSupport.h"
#include "ShellTestSupport.h"

#include <memory>
#include <random>

using namespace horizontest;

namespace
{
const char* const kErrorsHead = "Errors occurred during processing.\n\n";

// 100 kB of bytes from a seeded generator: the same file on every run.
std::string RandomBytes()
{
    std::mt19937 generator(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(100000, '\0');
    for (char& b : bytes)
        b = static_cast<char>(byte(generator));
    return bytes;
}

class TaliskaGridTest : public LogTest
{
protected:
    void SetUp() override
    {
        LogTest::SetUp();
        ForgetPreferences();
        grid = taliska.Write("TALISKA.BIN", RandomBytes());
        frame = new MainFrame;
        frame->lastPath = out.Path();
        // Building the window may report the topography file missing from
        // the test program's folder; that is not what these tests look at.
        TestLog().Clear();
    }
    void TearDown() override
    {
        if (frame)
        {
            if (frame->IsWorkerRunning())
            {
                RequestCancel(frame);
                WaitUntil([this] { return !frame->IsWorkerRunning(); });
            }
            frame->Destroy();
        }
        Pump(30);
    }

    // The window shown, set to the Taliska source in the folder of the grid,
    // at a site inside the grid's window.
    void UseTaliska()
    {
        frame->Show();
        frame->demType = DEM_TALISKA;
        frame->taliskaFolder = taliska.Path();
        frame->lat = kLat;
        frame->lon = kLon;
        frame->siteAlt = 5;
        frame->TransferDataToWindow();
        ASSERT_TRUE(frame->pathProfile.libraryLinked) << TestLog().Dump();
    }
    // Clicks a button of the window for real and lets its effects run.
    void Press(wxButton* button)
    {
        EXPECT_TRUE(Click(button)) << button->GetLabel();
        Pump(20);
    }

    // The one error the program reports for the grid file.
    void ExpectOnlyTheOpenError()
    {
        EXPECT_EQ(TestLog().Errors(), std::vector<wxString>{"Error Initialising DEM File.\n" + grid})
            << TestLog().Dump();
        EXPECT_TRUE(TestLog().HasError("Error Initialising DEM File.\n" + grid, "PathProfile::LoadDEM"));
        EXPECT_FALSE(frame->pathProfile.taliskaOpen);
    }

    TempDir taliska;
    TempDir out;
    wxString grid;
    wxWeakRef<MainFrame> frame;
};
} // namespace

TEST_F(TaliskaGridTest, AHorizonRunEndsWithTheErrorAndSavesNothing)
{
    const wxString csvPath = out.File("horizon.csv");
    const wxString peaksPath = out.File("peaks.kml");
    // The job is a detached thread: it deletes itself when it ends.
    WorkerThread* job = NewSiteJob(frame, DEM_TALISKA, csvPath);
    job->taliskaFolder = taliska.Path();
    job->peaksFile = peaksPath;

    frame->SetWorkerRunning(true);
    ASSERT_EQ(job->Create(), wxTHREAD_NO_ERROR);
    ASSERT_EQ(job->Run(), wxTHREAD_NO_ERROR);
    ASSERT_TRUE(WaitUntil([this] { return !frame->IsWorkerRunning(); })) << "the job did not end";
    wxString message;
    {
        wxCriticalSectionLocker lock(frame->messageLock);
        message = frame->workerMessage;
    }

    EXPECT_TRUE(message.StartsWith(kErrorsHead)) << message;
    EXPECT_NE(message.find(": Error: Error Initialising DEM File.\n" + grid), wxString::npos) << message;
    EXPECT_EQ(message.find("Calculations Completed."), wxString::npos) << message;
    EXPECT_FALSE(wxFileName::FileExists(csvPath));
    EXPECT_FALSE(wxFileName::FileExists(peaksPath));
    EXPECT_FALSE(frame->pathProfile.taliskaOpen);
}

TEST_F(TaliskaGridTest, CheckDEMReportsTheFileAndAsksNothing)
{
    UseTaliska();
    DialogRecorder recorder([](wxDialog*, const ShownDialog&) { return int(wxID_OK); });
    Press(frame->checkDEMButton);

    // No "OUT OF MAP" question, and the altitude stays as it was.
    EXPECT_TRUE(recorder.shown.empty()) << recorder.shown[0].message;
    EXPECT_EQ(frame->siteAlt, 5.0);
    EXPECT_EQ(frame->altText->GetValue(), "5");
    ExpectOnlyTheOpenError();
}

TEST_F(TaliskaGridTest, AMGReportsTheFileAndEstimatesNothingFromIt)
{
    UseTaliska();
    // The worked example, a position of zone 55 inside the grid's window.
    const std::vector<ShownDialog> shown = AskAMG(frame, "55", "273741.3", "5796489.8", wxID_YES);

    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].title, "Altitude Estimate");
    EXPECT_EQ(shown[1].message,
              "No source can estimate the altitude: Dunrell Taliska could not be used.\n"
              "The altitude is set to 0 metres.\n\nDo you want to use this altitude?\n");
    EXPECT_NEAR(frame->lat, -37.9510332, 2e-7);
    EXPECT_EQ(frame->siteAlt, 0.0);
    ExpectOnlyTheOpenError();
}
