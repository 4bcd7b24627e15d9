// The main window on the virtual display: controls, labels and layout, the
// number fields, the elevation-model buttons, the key hook, help, About and
// closing (also while a horizon job runs).
#include "AboutDialog.h"
#include "CNumber.h"
#include "DialogHelpers.h"
#include "GtkInput.h"
#include "LogHelper.h"
#include "MainApp.h"
#include "MainFrame.h"
#include "GtkPlatform.h"
#include "ShellTestSupport.h"

#include <atomic>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/statbox.h>
#include <wx/stockitem.h>
#include <wx/stdpaths.h>
#include <wx/weakref.h>

namespace
{
// A key as the framework's char hook delivers it; true when the frame kept
// the key (false: passed on).
bool PressKey(MainFrame* frame, int key, int modifiers = wxMOD_NONE)
{
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = key;
    event.SetControlDown(modifiers & wxMOD_CONTROL);
    event.SetShiftDown(modifiers & wxMOD_SHIFT);
    event.SetAltDown(modifiers & wxMOD_ALT);
    event.SetEventObject(frame);
    return frame->ProcessWindowEvent(event);
}

// A help book without the general and licence sections: only its start
// page (section 0) and its index (section -1).
void WriteSmallBook(const TempDir& dir)
{
    dir.Write("book.hhp", "[OPTIONS]\nContents file=book.hhc\nTitle=Small\nDefault topic=start.html\n\n"
                          "[FILES]\nstart.html\nindex.html\n");
    dir.Write("book.hhc", "<html><body><ul>\n"
                          "<li><object type=\"text/sitemap\"><param name=\"Name\" value=\"Start\">"
                          "<param name=\"ID\" value=0><param name=\"Local\" value=\"start.html\"></object>\n"
                          "<li><object type=\"text/sitemap\"><param name=\"Name\" value=\"Index\">"
                          "<param name=\"ID\" value=-1><param name=\"Local\" value=\"index.html\"></object>\n"
                          "</ul></body></html>\n");
    dir.Write("start.html", "<html><head><title>Start</title></head><body>Start</body></html>\n");
    dir.Write("index.html", "<html><head><title>Index</title></head><body>Index</body></html>\n");
}

} // namespace

class MainFrameTest : public LogTest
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
        for (wxWeakRef<MainFrame>& frame : frames)
            if (frame && !wxTheApp->IsScheduledForDestruction(frame.get()))
            {
                frame->SetWorkerRunning(false);
                frame->Destroy();
            }
        Pump(30);
    }
    MainFrame* NewFrame()
    {
        MainFrame* frame = new MainFrame;
        frames.emplace_back(frame);
        // Building the window reports the topography file missing from the
        // test program's folder; that is not what these tests look at.
        TestLog().Clear();
        return frame;
    }
    bool Destroyed(MainFrame* frame) { return wxTheApp->IsScheduledForDestruction(frame); }

    std::vector<wxWeakRef<MainFrame>> frames;
};

TEST_F(MainFrameTest, FirstStartControlsLabelsAndMenu)
{
    MainFrame* frame = NewFrame();
    frame->siteName = "Mt Wilson";
    frame->Show(); // fills the controls from the fields

    EXPECT_EQ(frame->GetTitle(), "Ostrabel");
    EXPECT_TRUE(frame->GetIcon().IsOk());
    EXPECT_FALSE(frame->HasFlag(wxRESIZE_BORDER));
    EXPECT_FALSE(frame->HasFlag(wxMAXIMIZE_BOX));
    EXPECT_TRUE(frame->HasFlag(wxMINIMIZE_BOX));
    EXPECT_TRUE(frame->HasFlag(wxCLOSE_BOX));
    EXPECT_GE(frame->GetSize().GetWidth(), 480);
    ASSERT_NE(frame->notification, nullptr);

    // First start: ITU-R, the three path rows off, the default site.
    EXPECT_TRUE(frame->radioITUR->GetValue());
    EXPECT_TRUE(frame->radioITUR->HasFlag(wxRB_GROUP));
    for (wxWindow* w : {(wxWindow*)frame->taliskaLabel, (wxWindow*)frame->taliskaText, (wxWindow*)frame->taliskaBrowse,
                        (wxWindow*)frame->srtmLabel, (wxWindow*)frame->srtmText, (wxWindow*)frame->srtmBrowse,
                        (wxWindow*)frame->contourLabel, (wxWindow*)frame->contourText,
                        (wxWindow*)frame->contourBrowse})
        EXPECT_FALSE(w->IsEnabled()) << w->GetLabel();
    for (wxWindow* w : {(wxWindow*)frame->scanFromLabel, (wxWindow*)frame->scanStartText,
                        (wxWindow*)frame->scanToLabel, (wxWindow*)frame->scanEndText,
                        (wxWindow*)frame->scanEndUnits})
        EXPECT_TRUE(w->IsEnabled());
    EXPECT_EQ(frame->latText->GetValue(), "-34");
    EXPECT_EQ(frame->lonText->GetValue(), "151");
    for (wxTextCtrl* t : {frame->altText, frame->antennaText, frame->scanStartText, frame->scanEndText})
        EXPECT_EQ(t->GetValue(), "0");
    EXPECT_EQ(frame->siteNameText->GetValue(), "Mt Wilson");
    EXPECT_FALSE(frame->peaksCheck->GetValue());
    EXPECT_EQ(frame->lastPath, wxStandardPaths::Get().GetAppDocumentsDir());
    EXPECT_EQ(frame->helpContext, 0);

    // Labels and identifiers.
    EXPECT_EQ(frame->radioITUR->GetLabel(), DEMTypeNames[DEM_ITUR]);
    EXPECT_EQ(frame->radioTaliska->GetLabel(), DEMTypeNames[DEM_TALISKA]);
    EXPECT_EQ(frame->radioSRTM->GetLabel(), DEMTypeNames[DEM_SRTM]);
    EXPECT_EQ(frame->radioContours->GetLabel(), DEMTypeNames[DEM_CONTOURS]);
    struct Labelled
    {
        wxWindow* control;
        const char* label;
        int id;
    };
    const Labelled labelled[] = {
        {frame->taliskaLabel, "Location of TALISKA Digital Elevation Files:", wxID_ANY},
        {frame->taliskaBrowse, "Browse...", MainFrame::ID_BROWSE_TALISKA},
        {frame->srtmLabel, "Location of .hgt DEM Files:", wxID_ANY},
        {frame->srtmBrowse, "Browse...", MainFrame::ID_BROWSE_SRTM},
        {frame->contourLabel, "GIS Contour File Name:", wxID_ANY},
        {frame->contourBrowse, "Browse...", MainFrame::ID_BROWSE_CONTOUR},
        {frame->latLabel, "Latitude:", wxID_ANY},
        {frame->latUnits, "deg.", wxID_ANY},
        {frame->fromFileButton, "From File...", MainFrame::ID_FROM_FILE},
        {frame->lonLabel, "Longitude:", wxID_ANY},
        {frame->lonUnits, "deg.", wxID_ANY},
        {frame->altLabel, "Altitude:", wxID_ANY},
        {frame->altUnits, "metres", wxID_ANY},
        {frame->checkDEMButton, "Check DEM", MainFrame::ID_CHECK_DEM},
        {frame->amgButton, "AMG...", MainFrame::ID_AMG},
        {frame->siteNameLabel, "Site Name:", wxID_ANY},
        {frame->antennaLabel, "Antenna Height:", wxID_ANY},
        {frame->antennaUnits, "metres above ground", wxID_ANY},
        {frame->scanFromLabel, "DEM Scan:  from", wxID_ANY},
        {frame->scanToLabel, "km (start), up to:", wxID_ANY},
        {frame->scanEndUnits, "km (end)", wxID_ANY},
        {frame->peaksCheck, "Save GIS file of Horizon Peaks in addition to Horizon CSV.", wxID_ANY},
        {frame->obstructionsBrowse, "Browse...", MainFrame::ID_BROWSE_OBSTRUCTIONS},
        {frame->executeButton, "Execute", wxID_OK},
        {frame->quitButton, "Quit", wxID_CANCEL},
    };
    for (const Labelled& l : labelled)
    {
        EXPECT_EQ(l.control->GetLabel(), l.label);
        if (l.id != wxID_ANY)
        {
            EXPECT_EQ(l.control->GetId(), l.id) << l.label;
        }
    }
    EXPECT_EQ(frame->helpButton->GetId(), wxID_HELP);
    EXPECT_EQ(frame->radioITUR->GetId(), MainFrame::ID_DEM_ITUR);
    EXPECT_EQ(frame->radioContours->GetId(), MainFrame::ID_DEM_CONTOURS);

    // The four read-only path fields, right-aligned.
    for (wxTextCtrl* t : {frame->taliskaText, frame->srtmText, frame->contourText, frame->obstructionsText})
    {
        EXPECT_FALSE(t->IsEditable());
        EXPECT_TRUE(t->HasFlag(wxTE_RIGHT));
    }
    // Number fields at least as wide as "888.888888..", the site name 250.
    const int W = std::max(80, frame->GetTextExtent("888.888888..").GetWidth());
    for (wxTextCtrl* t : {frame->latText, frame->lonText, frame->altText, frame->antennaText,
                          frame->scanStartText, frame->scanEndText})
        EXPECT_GE(t->GetSize().GetWidth(), W);
    EXPECT_GE(frame->siteNameText->GetSize().GetWidth(), 250);
    EXPECT_GE(frame->latLabel->GetSize().GetWidth(), frame->GetTextExtent("Site Name:").GetWidth());

    // The four groups with bold labels, and bold Execute and Quit.
    std::vector<wxString> groups;
    for (wxWindow* child : frame->settingsArea->GetChildren())
        if (wxStaticBox* box = dynamic_cast<wxStaticBox*>(child))
        {
            groups.push_back(box->GetLabel());
            EXPECT_EQ(box->GetFont().GetWeight(), wxFONTWEIGHT_BOLD) << box->GetLabel();
        }
    EXPECT_EQ(groups, (std::vector<wxString>{"Digital Elevation Model:", "Site Location:", "Horizon Options:",
                                             "Other Obstructions File:"}));
    EXPECT_EQ(frame->executeButton->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(frame->quitButton->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_NE(frame->latLabel->GetFont().GetWeight(), wxFONTWEIGHT_BOLD) << "controls keep the normal font";

    // The Help menu.
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetMenuCount(), 1u);
    EXPECT_EQ(bar->GetMenuLabel(0), "&Help");
    const wxMenuItemList& items = bar->GetMenu(0)->GetMenuItems();
    struct Item
    {
        int id;
        const char* label;
        const char* help;
    };
    const Item expected[] = {
        {wxID_HELP, "&View Help\tCtrl+F1", "Open help file"},
        {wxID_SEPARATOR, "", ""},
        {MainFrame::ID_MENU_LICENCE, "&Licence", "View software licence information"},
        {MainFrame::ID_MENU_CHECK_UPDATES, "&Check for Updates...", "Check online for program updates"},
        {wxID_SEPARATOR, "", ""},
        // an empty help text: the framework gives its stock help
        {wxID_ABOUT, "&About Ostrabel...", nullptr},
    };
    ASSERT_EQ(items.size(), std::size(expected));
    size_t i = 0;
    for (wxMenuItem* item : items)
    {
        const Item& e = expected[i++];
        EXPECT_EQ(item->GetId(), e.id) << e.label;
        if (e.id == wxID_SEPARATOR)
            continue;
        EXPECT_EQ(item->GetItemLabel(), e.label);
        EXPECT_EQ(item->GetHelp(), e.help ? wxString(e.help) : wxGetStockHelpString(e.id));
    }
    std::unique_ptr<wxAcceleratorEntry> accel(bar->FindItem(wxID_HELP)->GetAccel());
    ASSERT_TRUE(accel);
    EXPECT_EQ(accel->GetKeyCode(), WXK_F1);
    EXPECT_EQ(accel->GetFlags(), wxACCEL_CTRL);

    // The status bar: two fields, the second 150 pixels.
    ASSERT_EQ(frame->GetStatusBar(), frame->statusBar);
    EXPECT_EQ(frame->statusBar->GetId(), MainFrame::ID_STATUSBAR);
    ASSERT_EQ(frame->statusBar->GetFieldsCount(), 2);
    EXPECT_EQ(frame->statusBar->GetStatusWidth(0), -1);
    EXPECT_EQ(frame->statusBar->GetStatusWidth(1), 150);

    // Centred on the screen.
    const wxRect screen = wxDisplay(0u).GetGeometry();
    const wxRect r = frame->GetRect();
    EXPECT_NEAR(r.x, screen.x + (screen.width - r.width) / 2, 2);
    EXPECT_NEAR(r.y, screen.y + (screen.height - r.height) / 2, 2);
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
}

TEST(MainFrameIdentifiers, FollowOneAnotherInDefinitionOrder)
{
    const wxWindowID ids[] = {MainFrame::ID_STATUSBAR,       MainFrame::ID_MENU_LICENCE,
                              MainFrame::ID_MENU_CHECK_UPDATES, MainFrame::ID_BROWSE_TALISKA,
                              MainFrame::ID_BROWSE_OBSTRUCTIONS, MainFrame::ID_BROWSE_SRTM,
                              MainFrame::ID_BROWSE_CONTOUR,  MainFrame::ID_FROM_FILE,
                              MainFrame::ID_CHECK_DEM,       MainFrame::ID_AMG,
                              MainFrame::ID_DEM_ITUR,        MainFrame::ID_DEM_TALISKA,
                              MainFrame::ID_DEM_SRTM,        MainFrame::ID_DEM_CONTOURS,
                              MainFrame::ID_PROGRESS_TIMER,  MainFrame::ID_WORKER_MESSAGE,
                              MainFrame::ID_WORKER_EVENT,    MainFrame::ID_SYSMENU_BASE};
    for (size_t i = 1; i < std::size(ids); ++i)
        EXPECT_EQ(ids[i], ids[i - 1] + 1) << i;
    // The DEM buttons in DEMType order.
    EXPECT_EQ(MainFrame::ID_DEM_CONTOURS - MainFrame::ID_DEM_ITUR, DEM_CONTOURS - DEM_ITUR);
    EXPECT_EQ(MainFrame::ID_SYSMENU_ABOUT % 16, 0);
    EXPECT_GT(MainFrame::ID_SYSMENU_ABOUT, MainFrame::ID_SYSMENU_BASE);
    EXPECT_LE(MainFrame::ID_SYSMENU_ABOUT, MainFrame::ID_SYSMENU_BASE + 16);
}

TEST_F(MainFrameTest, NumbersShowSixDecimalsWithoutTrailingZeros)
{
    MainFrame* frame = NewFrame();
    struct Case
    {
        double value;
        const char* shown;
    };
    const Case cases[] = {{151.0, "151"},         {-33.8688, "-33.8688"}, {0.0, "0"},
                          {1.23456789, "1.234568"}, {0.1, "0.1"},
                          {1234567.5, "1234567.5"}};
    for (const Case& c : cases)
    {
        frame->lon = c.value;
        frame->TransferDataToWindow();
        EXPECT_EQ(frame->lonText->GetValue(), c.shown) << c.value;
    }

    // Back from the controls: a text that is not a number leaves its own
    // field as it was, and the fields after it are still read.
    frame->lat = -34.0;
    frame->latText->ChangeValue("-33.8688");
    frame->altText->ChangeValue("");
    frame->antennaText->ChangeValue("-");
    frame->scanEndText->ChangeValue("50");
    frame->siteNameText->ChangeValue("Hill");
    frame->peaksCheck->SetValue(true);
    frame->siteAlt = 12.0;
    frame->antennaHeight = 3.0;
    frame->TransferDataFromWindow();
    EXPECT_EQ(frame->lat, -33.8688);
    EXPECT_EQ(frame->siteAlt, 12.0);
    EXPECT_EQ(frame->antennaHeight, 3.0);
    EXPECT_EQ(frame->endKm, 50.0);
    EXPECT_EQ(frame->siteName, "Hill");
    EXPECT_TRUE(frame->savePeaks);
    // and the next transfer to the window shows the field's value again
    frame->TransferDataToWindow();
    EXPECT_EQ(frame->altText->GetValue(), "12");
}

TEST_F(MainFrameTest, ElevationModelButtonsEnableTheirRows)
{
    MainFrame* frame = NewFrame();
    frame->Show();
    struct Case
    {
        wxRadioButton* button;
        int type;
        bool taliska, srtm, contour, scan;
    };
    // Contours last and then ITU-R again: leaving contours gives the scan
    // range back.
    const Case cases[] = {
        {frame->radioTaliska, DEM_TALISKA, true, false, false, true},
        {frame->radioSRTM, DEM_SRTM, false, true, false, true},
        {frame->radioContours, DEM_CONTOURS, false, false, true, false},
        {frame->radioITUR, DEM_ITUR, false, false, false, true},
        {frame->radioContours, DEM_CONTOURS, false, false, true, false},
        {frame->radioSRTM, DEM_SRTM, false, true, false, true},
    };
    int step = 0;
    for (const Case& c : cases)
    {
        // The handler first reads the controls.
        frame->latText->ChangeValue(wxString::Format("%d", -30 - step));
        Click(c.button);
        EXPECT_EQ(frame->lat, -30 - step) << step;
        EXPECT_EQ(frame->demType, c.type) << step;
        for (wxWindow* w : {(wxWindow*)frame->taliskaLabel, (wxWindow*)frame->taliskaText, (wxWindow*)frame->taliskaBrowse})
            EXPECT_EQ(w->IsEnabled(), c.taliska) << step;
        for (wxWindow* w : {(wxWindow*)frame->srtmLabel, (wxWindow*)frame->srtmText, (wxWindow*)frame->srtmBrowse})
            EXPECT_EQ(w->IsEnabled(), c.srtm) << step;
        for (wxWindow* w : {(wxWindow*)frame->contourLabel, (wxWindow*)frame->contourText, (wxWindow*)frame->contourBrowse})
            EXPECT_EQ(w->IsEnabled(), c.contour) << step;
        for (wxWindow* w : {(wxWindow*)frame->scanFromLabel, (wxWindow*)frame->scanStartText,
                            (wxWindow*)frame->scanToLabel, (wxWindow*)frame->scanEndText,
                            (wxWindow*)frame->scanEndUnits})
            EXPECT_EQ(w->IsEnabled(), c.scan) << step;
        EXPECT_TRUE(c.button->GetValue());
        ++step;
    }
}

TEST_F(MainFrameTest, EscClosesF1AsksForContextHelpCtrlF1ForViewHelp)
{
    MainFrame* frame = NewFrame();
    frame->Show();

    // Plain F1: the context help, posted (shown once the queue runs).
    EXPECT_TRUE(PressKey(frame, WXK_F1));
    EXPECT_EQ(OpenedPage(), "") << "posted, not run at once";
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(OpenedPage(), "contents.html");
    CloseHelp();

    // Ctrl+F1: View Help, posted as well.
    EXPECT_TRUE(PressKey(frame, WXK_F1, wxMOD_CONTROL));
    EXPECT_EQ(OpenedPage(), "");
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(OpenedPage(), "general.html");
    CloseHelp();

    // Other keys go on.
    EXPECT_FALSE(PressKey(frame, WXK_F1, wxMOD_SHIFT));
    EXPECT_FALSE(PressKey(frame, 'A'));
    EXPECT_FALSE(PressKey(frame, WXK_RETURN));
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(OpenedPage(), "");

    // While a modal dialog has the window disabled every key goes on.
    frame->Disable();
    EXPECT_FALSE(PressKey(frame, WXK_ESCAPE));
    EXPECT_FALSE(PressKey(frame, WXK_F1));
    wxTheApp->ProcessPendingEvents();
    EXPECT_FALSE(Destroyed(frame));
    EXPECT_EQ(OpenedPage(), "");
    frame->Enable();

    // Esc: Exit is posted; it closes the window, which saves the preferences.
    EXPECT_TRUE(PressKey(frame, WXK_ESCAPE));
    EXPECT_FALSE(Destroyed(frame));
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(Destroyed(frame));
    EXPECT_TRUE(wxFileName::FileExists(PreferencesFolder() + "/Ostrabel.ini"));
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
}

// The help's search shows an app-modal "Searching..." box, which disables
// the main window while it runs, and GTK then takes the keyboard from the
// window's controls. Whenever the window is active again (the help closed
// with its close box, or left open and the window clicked), the control
// that last had the keyboard has it again, and Esc and F1 work at once.
TEST_F(MainFrameTest, AfterASearchInTheHelpEscAndF1WorkOnceTheWindowIsActiveAgain)
{
    for (const bool closeHelp : {true, false})
    {
        SCOPED_TRACE(closeHelp ? "the help closed with its close box" : "the help left open");
        MainFrame* frame = NewFrame();
        frame->Show();
        ASSERT_TRUE(MakeActive(frame));
        frame->siteNameText->SetFocus();
        ASSERT_TRUE(WaitFor([&] { return FocusIsTextEntry(frame); }));
        ASSERT_NO_FATAL_FAILURE(SearchInTheHelp(frame, closeHelp));
        if (!closeHelp)
        {
            // Another page, so that F1 is seen to show the contents.
            ASSERT_TRUE(HelpViewer()->GetHelpWindow()->Display("amg.html"));
            ASSERT_EQ(OpenedPage(), "amg.html");
        }

        ASSERT_TRUE(MakeActive(frame));
        EXPECT_TRUE(WaitFor([&] { return KeysReachAControl(frame); }));
        EXPECT_TRUE(FocusIsTextEntry(frame)) << "the site name has the keyboard again";
        EXPECT_TRUE(SendKey(frame, GdkKey::F1));
        wxTheApp->ProcessPendingEvents();
        EXPECT_EQ(OpenedPage(), "contents.html");
        EXPECT_TRUE(SendKey(frame, GdkKey::Escape));
        wxTheApp->ProcessPendingEvents();
        EXPECT_TRUE(Destroyed(frame)) << "Esc closes the window";
        CloseHelp();
    }
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
}

namespace
{
// A key with the modifiers held.
struct Key
{
    unsigned keyval;
    unsigned state;
};
const Key kEnd{GdkKey::End, 0}, kHome{GdkKey::Home, 0};
const Key kShiftLeft{GdkKey::Left, GdkKey::Shift}, kShiftRight{GdkKey::Right, GdkKey::Shift};

bool SendKeys(wxWindow* window, const std::vector<Key>& keys)
{
    for (const Key& key : keys)
        if (!SendKey(window, key.keyval, key.state))
            return false;
    return true;
}
} // namespace

// The keyboard comes back after a search in the help to the field that had
// it, with its cursor where GTK kept it: what is typed next goes on from
// there. A selection made before is gone, as GTK drops a field's selection
// when another field (the help's search field) takes the desktop's
// middle-click selection, and the window does not take that selection
// back: a middle-click still pastes what the user selected last. When the
// field's text changed while the keyboard was away (a text dropped into
// it), the cursor is where GTK put it.
TEST_F(MainFrameTest, AfterASearchInTheHelpTypingGoesOnWhereItWas)
{
    const struct
    {
        const char* what;
        bool latitude;           // the latitude field (-33.5), else the site name
        const char* typed;       // typed into the field first
        std::vector<Key> before; // then these keys, before F1
        bool closeHelp;
        const char* dropped;    // dropped in at the start of the text while away
        std::vector<Key> after; // the keys once the window is active again
        const char* then;       // then typed
        const char* shown;      // what the field shows
    } cases[] = {
        {"cursor at the end, help closed", false, "Alpha", {}, true, "", {}, "Z", "AlphaZ"},
        {"latitude, End, help left open", true, "", {kEnd}, false, "", {}, "7", "-33.57"},
        {"\"ha\" selected, help left open", false, "Alpha", {kShiftLeft, kShiftLeft}, false, "", {}, "Z", "AlpZha"},
        {"\"ha\" selected, help closed", false, "Alpha", {kShiftLeft, kShiftLeft}, true, "", {}, "Z", "AlpZha"},
        {"\"Al\" selected from its start, then Shift+Right", false, "Alpha", {kHome, kShiftRight, kShiftRight}, true,
         "", {kShiftRight}, "Z", "AlZha"},
        {"a text dropped in while away", false, "Alpha", {kShiftLeft, kShiftLeft}, false, "horizon", {}, "Z",
         "AhorizonlpZha"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        MainFrame* frame = NewFrame();
        frame->lat = -33.5;
        frame->Show();
        ASSERT_TRUE(MakeActive(frame));
        wxTextCtrl* field = c.latitude ? frame->latText : frame->siteNameText;
        field->SetFocus();
        ASSERT_TRUE(WaitFor([&] { return FocusIsTextEntry(frame); }));
        ASSERT_TRUE(TypeText(frame, c.typed));
        ASSERT_TRUE(SendKeys(frame, c.before));
        ASSERT_NO_FATAL_FAILURE(SearchInTheHelp(frame, c.closeHelp));
        if (*c.dropped)
        {
            ASSERT_TRUE(DropText(field, 1, c.dropped));
        }
        const wxString selectedLast = PrimarySelectionText();

        ASSERT_TRUE(MakeActive(frame));
        ASSERT_TRUE(WaitFor([&] { return KeysReachAControl(frame); }));
        EXPECT_EQ(PrimarySelectionText(), selectedLast) << "the window took the middle-click selection";
        ASSERT_TRUE(SendKeys(frame, c.after));
        ASSERT_TRUE(TypeText(frame, c.then));
        EXPECT_EQ(field->GetValue().utf8_string(), c.shown);
        CloseHelp();
        frame->Destroy();
        Pump(30);
    }
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
}

// While the keyboard is away from the window (in the help, in another
// window, in a dialog), a number field keeps its text and its cursor
// exactly as typed, so that the next key goes where it would have gone had
// the keyboard never left, and Execute reads what then stands there. Only
// when the keyboard moves on to another control of the window is the number
// shown in the program's own form.
TEST_F(MainFrameTest, WhileTheKeyboardIsAwayANumberFieldKeepsWhatWasTyped)
{
    enum class Leave
    {
        None,
        HelpClosedWithItsCloseBox,
        SearchHelpLeftOpen,
        SearchHelpClosed,
        AnotherWindow,
        AboutClosedWithEsc
    };
    using FieldOf = wxTextCtrl* MainFrame::*;
    const struct
    {
        FieldOf field;
        double MainFrame::*value;
        const char* typed;
        Leave leave;
        const char* then; // typed once the keyboard is back
        const char* shown;
        double read; // what Execute takes from it
        const char* form; // the number in the program's form
    } cases[] = {
        {&MainFrame::altText, &MainFrame::siteAlt, "120.", Leave::HelpClosedWithItsCloseBox, "5", "120.5", 120.5, "120.5"},
        {&MainFrame::antennaText, &MainFrame::antennaHeight, "10.", Leave::AnotherWindow, "3", "10.3", 10.3, "10.3"},
        {&MainFrame::scanEndText, &MainFrame::endKm, "10.", Leave::SearchHelpLeftOpen, "4", "10.4", 10.4, "10.4"},
        {&MainFrame::scanStartText, &MainFrame::startKm, "0.050", Leave::SearchHelpClosed, "1", "0.0501", 0.0501,
         "0.0501"},
        {&MainFrame::antennaText, &MainFrame::antennaHeight, "0.0", Leave::SearchHelpLeftOpen, "5", "0.05", 0.05, "0.05"},
        {&MainFrame::altText, &MainFrame::siteAlt, "1,500", Leave::AboutClosedWithEsc, ".2", "1,500.2", 1500.2,
         "1500.2"},
        {&MainFrame::latText, &MainFrame::lat, "-33.50", Leave::AnotherWindow, "7", "-33.507", -33.507, "-33.507"},
        {&MainFrame::latText, &MainFrame::lat, "-33.50", Leave::AboutClosedWithEsc, "7", "-33.507", -33.507,
         "-33.507"},
    };
    // A comma separates thousands here, whatever the test's environment.
    const DecimalSeparatorSource separator = SetFieldDecimalSeparatorSource([] { return wxChar('.'); });
    for (const auto& c : cases)
        for (const bool leaving : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "\"" << c.typed << "\" then \"" << c.then << "\", "
                                            << (leaving ? int(c.leave) : 0));
            MainFrame* frame = NewFrame();
            frame->Show();
            ASSERT_TRUE(MakeActive(frame));
            wxTextCtrl* field = frame->*c.field;
            field->SetFocus();
            ASSERT_TRUE(WaitFor([&] { return FocusIsTextEntry(frame); }));
            ASSERT_TRUE(SendKey(frame, 'a', GdkKey::Control));
            ASSERT_TRUE(TypeText(frame, c.typed));
            ASSERT_EQ(field->GetValue(), c.typed);

            wxWeakRef<wxFrame> another;
            std::unique_ptr<DialogRecorder> about;
            std::unique_ptr<DialogDriver> esc;
            switch (leaving ? c.leave : Leave::None)
            {
            case Leave::None:
                break;
            case Leave::HelpClosedWithItsCloseBox:
                ASSERT_TRUE(SendKey(frame, GdkKey::F1));
                ASSERT_TRUE(WaitFor([] { return KeysReachAControl(HelpWindow()); }));
                ASSERT_TRUE(PressCloseBox(HelpWindow()));
                ASSERT_TRUE(WaitFor([] { return HelpWindow() == nullptr; }));
                break;
            case Leave::SearchHelpLeftOpen:
            case Leave::SearchHelpClosed:
                ASSERT_NO_FATAL_FAILURE(SearchInTheHelp(frame, c.leave == Leave::SearchHelpClosed));
                break;
            case Leave::AnotherWindow:
                // A window manager makes a new window the active one.
                another = new wxFrame(nullptr, wxID_ANY, "Another program");
                another->Show();
                if (!std::getenv("OSTRABEL_TEST_WINDOW_MANAGER"))
                {
                    ASSERT_TRUE(Deactivate(frame));
                    ASSERT_TRUE(Activate(another));
                }
                ASSERT_TRUE(WaitFor([&] { return another->IsActive() && !frame->IsActive(); }));
                break;
            case Leave::AboutClosedWithEsc:
                about = std::make_unique<DialogRecorder>([&](wxDialog* d, const ShownDialog&) {
                    esc = std::make_unique<DialogDriver>(d, [d] { EXPECT_TRUE(SendKey(d, GdkKey::Escape)); });
                    return int(wxID_NONE);
                });
                SendMenu(frame, wxID_ABOUT);
                ASSERT_EQ(about->shown.size(), 1u);
                break;
            }
            EXPECT_EQ(field->GetValue(), c.typed) << "the field kept what was typed while the keyboard was away";

            ASSERT_TRUE(MakeActive(frame));
            ASSERT_TRUE(WaitFor([&] { return KeysReachAControl(frame); }));
            ASSERT_TRUE(TypeText(frame, c.then));
            EXPECT_EQ(field->GetValue(), c.shown);
            // What Execute and Check DEM read.
            frame->*c.value = -1.0;
            ASSERT_TRUE(frame->ReadNumberFields("MainFrameTest", true)) << TestLog().Dump();
            EXPECT_EQ(frame->*c.value, c.read);

            // The keyboard moves on: the number is shown in the program's form.
            ASSERT_TRUE(SendKey(frame, GdkKey::Tab));
            ASSERT_TRUE(WaitFor([&] { return KeysReachAControl(frame) && !KeysReach(field); }));
            EXPECT_EQ(field->GetValue(), c.form);
            CloseHelp();
            if (another)
                another->Destroy();
            frame->Destroy();
            Pump(30);
        }
    SetFieldDecimalSeparatorSource(separator);
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
}

// Keys pressed and clicks made as GTK delivers them, in each kind of
// control: what was typed is saved however the window is closed, Esc with
// the Help menu open closes only the menu, and Ctrl+F1 shows the general
// help wherever the keyboard is.
TEST_F(MainFrameTest, KeysPressedInTheControls)
{
    ASSERT_TRUE(GtkInputAvailable());
    using Pick = wxWindow* (*)(MainFrame*);
    const Pick siteName = [](MainFrame* f) -> wxWindow* { return f->siteNameText; };
    const Pick latitude = [](MainFrame* f) -> wxWindow* { return f->latText; };
    const Pick altitude = [](MainFrame* f) -> wxWindow* { return f->altText; };
    const Pick antenna = [](MainFrame* f) -> wxWindow* { return f->antennaText; };
    const Pick peaks = [](MainFrame* f) -> wxWindow* { return f->peaksCheck; };
    const Pick execute = [](MainFrame* f) -> wxWindow* { return f->executeButton; };
    const Pick srtm = [](MainFrame* f) -> wxWindow* { return f->radioSRTM; };
    enum class Then
    {
        QuitButton,
        Esc,
        CloseBox,
        MenuThenEscTwice,
        CtrlF1,
        F1
    };
    struct Case
    {
        const char* what;
        Pick control;      // where the keyboard is
        const char* typed; // the keys typed there (after Ctrl+A in a text field)
        Then then;
        const char* saved; // a line of the preferences file after the close; "" = the window stays
        const char* page;  // the help page shown, "" = none
    };
    const Case cases[] = {
        {"site name, Quit", siteName, "Mt Kembla", Then::QuitButton, "SName=Mt Kembla", ""},
        {"latitude, Esc", latitude, "-33.5", Then::Esc, "Lat=-33.500000", ""},
        {"antenna height, close box", antenna, "12.5", Then::CloseBox, "AntHeight=12.500", ""},
        {"peaks box, close box", peaks, " ", Then::CloseBox, "PeaksFile=1", ""},
        {"not a number, Quit", altitude, "-", Then::QuitButton, "Alt=43.000", ""},
        {"Esc in the open menu, Esc again", siteName, "Menu Hill", Then::MenuThenEscTwice, "SName=Menu Hill", ""},
        {"Ctrl+F1 in a text field", latitude, "", Then::CtrlF1, "", "general.html"},
        {"Ctrl+F1 on a button", execute, "", Then::CtrlF1, "", "general.html"},
        {"Ctrl+F1 on a radio button", srtm, "", Then::CtrlF1, "", "general.html"},
        {"F1 in a text field", siteName, "", Then::F1, "", "contents.html"},
    };
    const wxString ini = PreferencesFolder() + "/Ostrabel.ini";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ForgetPreferences();
        MainFrame* frame = NewFrame();
        wxWeakRef<MainFrame> alive(frame);
        const auto closed = [&] { return !alive || Destroyed(frame); };
        frame->siteAlt = 43.0;
        // Shared with the window, which outlives a row that failed.
        auto menuOpened = std::make_shared<int>(0), menuClosed = std::make_shared<int>(0);
        frame->Bind(wxEVT_MENU_OPEN, [menuOpened](wxMenuEvent& event) {
            ++*menuOpened;
            event.Skip();
        });
        frame->Bind(wxEVT_MENU_CLOSE, [menuClosed](wxMenuEvent& event) {
            ++*menuClosed;
            event.Skip();
        });
        frame->Show();
        ASSERT_TRUE(WaitFor([&] { return frame->IsShownOnScreen(); }));

        wxWindow* control = c.control(frame);
        control->SetFocus();
        if (control->IsKindOf(wxCLASSINFO(wxTextCtrl)))
            SendKey(frame, 'a', GdkKey::Control);
        TypeText(frame, c.typed);
        switch (c.then)
        {
        case Then::QuitButton:
            frame->quitButton->SetFocus();
            SendKey(frame, GdkKey::Space);
            break;
        case Then::Esc:
            SendKey(frame, GdkKey::Escape);
            break;
        case Then::CloseBox:
            PressCloseBox(frame);
            break;
        case Then::MenuThenEscTwice:
            ASSERT_TRUE(ClickMenuTitle(frame));
            ASSERT_TRUE(WaitFor([&] { return *menuOpened == 1; })) << "the Help menu opens";
            SendKey(frame, GdkKey::Escape);
            EXPECT_TRUE(WaitFor([&] { return *menuClosed == 1; })) << "the first Esc closes the menu";
            Pump(100);
            EXPECT_FALSE(closed()) << "and leaves the window open";
            EXPECT_FALSE(wxFileName::FileExists(ini));
            if (!closed())
                SendKey(frame, GdkKey::Escape);
            break;
        case Then::CtrlF1:
            SendKey(frame, GdkKey::F1, GdkKey::Control);
            break;
        case Then::F1:
            SendKey(frame, GdkKey::F1);
            break;
        }

        if (*c.saved)
        {
            EXPECT_TRUE(WaitFor(closed)) << "the window closes";
            const std::string text = ReadBytes(ini);
            EXPECT_NE(text.find(std::string(c.saved) + "\n"), std::string::npos) << text;
        }
        else
        {
            EXPECT_TRUE(WaitFor([&] { return OpenedPage() == c.page; })) << OpenedPage();
            EXPECT_FALSE(closed());
            EXPECT_FALSE(wxFileName::FileExists(ini)) << "nothing saved";
        }
        CloseHelp();
        if (!closed())
            frame->Destroy();
        Pump(30);
    }
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
}

TEST_F(MainFrameTest, HelpSectionsAndUnknownTopics)
{
    MainFrame* frame = NewFrame();
    frame->Show();

    // View Help (menu, Ctrl+F1) and the Help button: section 1, after the
    // controls were read.
    frame->latText->ChangeValue("-12.5");
    Click(frame->helpButton);
    EXPECT_EQ(frame->lat, -12.5);
    EXPECT_EQ(OpenedPage(), "general.html");
    CloseHelp();
    SendMenu(frame, wxID_HELP);
    EXPECT_EQ(OpenedPage(), "general.html");
    CloseHelp();
    SendMenu(frame, MainFrame::ID_MENU_LICENCE);
    EXPECT_EQ(OpenedPage(), "licence.html");
    CloseHelp();

    struct Case
    {
        int context;
        const char* page; // "" = nothing shown
    };
    const Case cases[] = {
        {0, "contents.html"},  {1, "general.html"},   {2, "licence.html"},
        {3, "topics.html"} /* no such section: the index */, {4, "amg.html"},
        {5, "missinghgt.html"}, {6, ""}, {-1, ""}, {-7, ""}, {1000, ""},
    };
    for (const Case& c : cases)
    {
        TestLog().Clear();
        frame->helpContext = c.context;
        SendMenu(frame, wxID_HELP_CONTEXT);
        EXPECT_EQ(OpenedPage(), c.page) << c.context;
        const bool unknown = *c.page == 0;
        EXPECT_EQ(TestLog().HasError(wxString::Format("Unknown Help Topic %i.", c.context),
                                     "MainFrame::OnHelpContext"),
                  unknown)
            << c.context << "\n" << TestLog().Dump();
        EXPECT_EQ(TestLog().Errors().size(), unknown ? 1u : 0u) << c.context;
        CloseHelp();
    }
}

TEST_F(MainFrameTest, HelpFallsBackToTheIndexAndShowsNothingWithoutABook)
{
    MainApp& app = GetMainApp();
    MainFrame* frame = NewFrame();
    TempDir dir;
    WriteSmallBook(dir);
    wxHelpControllerBase* saved = app.helpController;

    HelpBookController small;
    ASSERT_TRUE(small.Initialize(dir.File("book")));
    app.helpController = &small;
    for (int id : {int(wxID_HELP), MainFrame::ID_MENU_LICENCE})
    {
        SendMenu(frame, id);
        ASSERT_NE(small.GetHelpWindow(), nullptr) << id;
        EXPECT_EQ(PageOf(small.GetHelpWindow()->GetHtmlWindow()->GetOpenedPage()), "index.html") << id;
        small.Quit();
        Pump(30);
    }

    HelpBookController none;
    EXPECT_FALSE(none.Initialize(dir.File("Ostrabel")));
    app.helpController = &none;
    SendMenu(frame, wxID_HELP);
    SendMenu(frame, MainFrame::ID_MENU_LICENCE);
    frame->helpContext = 0;
    SendMenu(frame, wxID_HELP_CONTEXT);
    frame->helpContext = 4;
    SendMenu(frame, wxID_HELP_CONTEXT);
    EXPECT_EQ(none.GetFrame(), nullptr) << "no help window at all";

    app.helpController = saved;
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
}

TEST_F(MainFrameTest, AboutFromTheMenu)
{
    MainFrame* frame = NewFrame();
    bool splash = true;
    wxWindow* parent = nullptr;
    wxString version;
    DialogRecorder recorder([&](wxDialog* dialog, const ShownDialog&) {
        if (AboutDialog* about = dynamic_cast<AboutDialog*>(dialog))
        {
            splash = about->splash;
            parent = about->GetParent();
            version = about->versionText;
        }
        return int(wxID_OK);
    });
    SendMenu(frame, wxID_ABOUT);
    ASSERT_EQ(recorder.shown.size(), 1u);
    EXPECT_EQ(recorder.shown[0].className, "AboutDialog");
    EXPECT_EQ(recorder.shown[0].title, "About Ostrabel...");
    EXPECT_FALSE(splash);
    EXPECT_EQ(parent, frame);
    EXPECT_EQ(version, "Ostrabel version 2.0");
}

TEST_F(MainFrameTest, CloseSavesThePreferencesAndDropsTheNotification)
{
    MainFrame* frame = NewFrame();
    frame->Show();
    frame->siteNameText->ChangeValue("Closing Hill");
    EXPECT_FALSE(wxFileName::FileExists(PreferencesFolder() + "/Ostrabel.ini"));
    Click(frame->quitButton);
    EXPECT_TRUE(Destroyed(frame));
    EXPECT_EQ(frame->notification, nullptr);
    const std::string saved = ReadBytes(PreferencesFolder() + "/Ostrabel.ini");
    EXPECT_NE(saved.find("SName=Closing Hill\n"), std::string::npos) << saved;
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
}

TEST_F(MainFrameTest, CloseWhileAJobRunsNeverTakesTheFrameFromUnderIt)
{
    MainFrame* frame = NewFrame();
    frame->Show();
    const wxString ini = PreferencesFolder() + "/Ostrabel.ini";

    // A close that can be refused is refused, with a message; nothing else
    // happens.
    frame->SetWorkerRunning(true);
    EXPECT_FALSE(frame->Close(false));
    EXPECT_FALSE(Destroyed(frame));
    EXPECT_NE(frame->notification, nullptr);
    EXPECT_FALSE(wxFileName::FileExists(ini));
    {
        wxCriticalSectionLocker lock(frame->cancelLock);
        EXPECT_FALSE(frame->cancelRequested);
    }
    const std::vector<wxString> warnings = TestLog().Texts(wxLOG_Warning);
    ASSERT_EQ(warnings.size(), 1u) << TestLog().Dump();
    EXPECT_TRUE(warnings[0].StartsWith("A horizon calculation is still running.")) << warnings[0];

    // A close that cannot be refused stops the job and waits for its end.
    // (An active event loop, as in the program: without one the progress
    // dialog makes its own, which dies with it.)
    wxGUIEventLoop loop;
    wxEventLoopActivator activate(&loop);
    // The stand-in job finishes a while after it has seen the cancel flag
    // and, as the real one, tells the frame last.
    frame->progressDialog = new wxGenericProgressDialog("Progress", "Processing...", 100, frame,
                                                        wxPD_CAN_ABORT | wxPD_APP_MODAL);
    frame->progressTimer.StartOnce(200);
    wxBeginBusyCursor();
    std::atomic<bool> sawCancel{false}, ended{false};
    std::thread job([&] {
        for (int i = 0; i < 1000 && !sawCancel; ++i)
        {
            {
                wxCriticalSectionLocker lock(frame->cancelLock);
                sawCancel = frame->cancelRequested;
            }
            wxMilliSleep(5);
        }
        wxMilliSleep(300);
        ended = true;
        frame->SetWorkerRunning(false);
    });
    wxStopWatch watch;
    EXPECT_TRUE(frame->Close(true));
    const long waited = watch.Time();
    EXPECT_TRUE(ended) << "the window waited for the job";
    job.join();
    EXPECT_TRUE(sawCancel);
    EXPECT_GE(waited, 300);
    EXPECT_TRUE(Destroyed(frame));
    EXPECT_EQ(frame->progressDialog, nullptr);
    EXPECT_FALSE(frame->progressTimer.IsRunning());
    EXPECT_FALSE(wxIsBusy());
    EXPECT_TRUE(wxFileName::FileExists(ini)) << "saved once the job had ended";
    Pump(50);
}

TEST_F(MainFrameTest, LayoutReadsWell)
{
    MainFrame* frame = NewFrame();
    frame->siteName = "Sydney Observatory";
    frame->lat = -33.8688;
    frame->lon = 151.2093;
    frame->siteAlt = 43;
    frame->antennaHeight = 10;
    frame->startKm = 0.05;
    frame->endKm = 50;
    PaintWatch painted({frame->panel});
    frame->Show();
    frame->SetStatusText("Processing complete.");
    ASSERT_TRUE(painted.Wait());

    const wxImage shot = RenderWindow(frame);
    ASSERT_TRUE(shot.IsOk());
    if (const char* path = std::getenv("OSTRABEL_MAINFRAME_SCREENSHOT"))
        shot.SaveFile(path, wxBITMAP_TYPE_PNG);

    // Every control lies inside the panel and inside its group's box, and no
    // two controls overlap. The settings are shown whole: they do not scroll.
    const wxRect inside(wxPoint(0, 0), frame->panel->GetClientSize());
    EXPECT_GE(frame->settingsArea->GetClientSize().y, frame->settingsArea->GetVirtualSize().y);
    std::vector<wxWindow*> controls, boxes;
    std::map<wxWindow*, wxRect> rects; // in the panel's coordinates
    for (wxWindow* parent : {static_cast<wxWindow*>(frame->settingsArea), static_cast<wxWindow*>(frame->panel)})
        for (wxWindow* child : parent->GetChildren())
        {
            if (child == frame->settingsArea)
                continue;
            (dynamic_cast<wxStaticBox*>(child) ? boxes : controls).push_back(child);
            rects[child] = wxRect(frame->panel->ScreenToClient(child->GetScreenPosition()), child->GetSize());
        }
    ASSERT_EQ(boxes.size(), 4u);
    for (wxWindow* c : controls)
    {
        const wxRect r = rects[c];
        EXPECT_TRUE(inside.Contains(r)) << c->GetLabel() << " at " << r.x << "," << r.y;
        int in = 0;
        for (wxWindow* b : boxes)
            in += rects[b].Contains(r);
        if (c != frame->executeButton && c != frame->quitButton && c != frame->helpButton)
        {
            EXPECT_EQ(in, 1) << c->GetLabel();
        }
        for (wxWindow* d : controls)
        {
            if (d != c)
            {
                EXPECT_FALSE(r.Intersects(rects[d])) << c->GetLabel() << " / " << d->GetLabel();
            }
        }
    }
    // The groups follow each other downwards without overlapping.
    for (size_t i = 1; i < boxes.size(); ++i)
        EXPECT_GE(rects[boxes[i]].GetTop(), rects[boxes[i - 1]].GetBottom());
    // The buttons stand below the last group.
    EXPECT_GT(rects[frame->executeButton].GetTop(), rects[boxes.back()].GetBottom());
    // Labels sit level with their fields.
    const auto middle = [](wxWindow* w) { return w->GetRect().GetTop() + w->GetRect().GetHeight() / 2; };
    EXPECT_NEAR(middle(frame->latLabel), middle(frame->latText), 2);
    EXPECT_NEAR(middle(frame->scanToLabel), middle(frame->scanEndText), 2);
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
}

// Also run on a virtual screen of 1024x768 pixels of its own, with no window
// manager and under one that keeps a top panel's room (see the build). A
// window manager frames the window only once it is on screen: the whole
// window, title bar and borders included, then lies inside the work area.
TEST_F(MainFrameTest, TheWindowFitsTheScreenItIsOn)
{
    MainFrame* frame = NewFrame();
    frame->Show();
    Pump(30);
    if (const char* manager = std::getenv("OSTRABEL_TEST_WINDOW_MANAGER"))
    {
        ASSERT_TRUE(WaitFor([&] { return WindowFrameSize(frame).y > 0; })) << manager << " frames the window";
    }
    const wxRect area = ScreenArea(frame);
    const auto fits = [&] {
        if (!area.Contains(frame->GetScreenRect()))
            return false;
        for (wxButton* button : {frame->executeButton, frame->quitButton, frame->helpButton})
            if (!area.Contains(button->GetScreenRect()))
                return false;
        return true;
    };
    const bool fitted = WaitFor(fits);
    const wxRect placed = frame->GetScreenRect();
    EXPECT_TRUE(fitted) << placed.x << "," << placed.y << " " << placed.width << "x" << placed.height << " in "
                        << area.x << "," << area.y << " " << area.width << "x" << area.height;
    for (wxButton* button : {frame->executeButton, frame->quitButton, frame->helpButton})
    {
        EXPECT_TRUE(button->IsShownOnScreen());
        EXPECT_TRUE(wxRect(frame->panel->GetScreenPosition(), frame->panel->GetClientSize())
                        .Contains(button->GetScreenRect()))
            << button->GetLabel();
    }
    // What the window does not show at once, it scrolls to.
    const int shown = frame->settingsArea->GetClientSize().y;
    const int settings = frame->settingsArea->GetSizer()->GetMinSize().y;
    if (shown < settings)
    {
        int rateX = 0, rateY = 0;
        frame->settingsArea->GetScrollPixelsPerUnit(&rateX, &rateY);
        EXPECT_GT(rateY, 0) << "the settings are cut off without scrolling";
        EXPECT_GE(frame->settingsArea->GetVirtualSize().y, settings);
    }
}

// Under a window manager (see the build): once the window has been fitted
// to the frame the window manager put around it, the window manager's and
// the user's placement stand. A window that the user moved and scrolled
// stays where it is when its frame changes (its decorations taken away, as
// with the window menu's Un/Decorate, and given back).
TEST_F(MainFrameTest, AMovedWindowStaysWhereItIsWhenItsFrameChanges)
{
    if (!std::getenv("OSTRABEL_TEST_WINDOW_MANAGER"))
        GTEST_SKIP() << "needs a window manager";
    const auto setDecorated = GtkFunction<void (*)(void*, int)>("gtk_window_set_decorated");
    ASSERT_TRUE(setDecorated);
    MainFrame* frame = NewFrame();
    frame->Show();
    ASSERT_TRUE(WaitFor([&] { return WindowFrameSize(frame).y > 0; }));
    const wxRect area = ScreenArea(frame);
    ASSERT_TRUE(WaitFor([&] { return area.Contains(frame->GetScreenRect()); }));
    Pump(100);
    const wxSize fitted = frame->GetSize();
    const wxSize client = frame->GetClientSize();
    const wxSize framed = WindowFrameSize(frame);

    // The user moves the window to the left edge and scrolls its settings.
    const wxPoint moved(area.x, frame->GetPosition().y);
    frame->Move(moved);
    ASSERT_TRUE(WaitFor([&] { return frame->GetPosition() == moved; }));
    int viewX = 0, viewY = 0;
    const bool scrolls = frame->settingsArea->GetClientSize().y < frame->settingsArea->GetVirtualSize().y;
    if (scrolls)
    {
        ASSERT_TRUE(WaitFor([&] {
            frame->settingsArea->Scroll(0, 3);
            PumpOnce();
            frame->settingsArea->GetViewStart(&viewX, &viewY);
            return viewY == 3;
        }));
    }

    for (const bool decorated : {false, true})
    {
        SCOPED_TRACE(decorated ? "decorated again" : "undecorated");
        setDecorated(frame->GetHandle(), decorated);
        ASSERT_TRUE(WaitFor([&] { return (WindowFrameSize(frame).y > 0) == decorated; }));
        Pump(300);
        EXPECT_EQ(frame->GetPosition().x, moved.x) << "the window went back to the centre";
        EXPECT_EQ(frame->GetClientSize(), client) << "the window was fitted again";
        if (scrolls)
        {
            frame->settingsArea->GetViewStart(&viewX, &viewY);
            EXPECT_EQ(viewY, 3) << "the settings' scroll position was reset";
        }
    }
    EXPECT_EQ(WindowFrameSize(frame), framed);
    EXPECT_EQ(frame->GetSize(), fitted);
}

TEST_F(MainFrameTest, OnAShortScreenTheSettingsScrollAboveTheButtonRow)
{
    MainFrame* frame = NewFrame();
    frame->Show();
    Pump(30);
    const wxSize natural = frame->GetSize();
    const auto within = [](wxWindow* outer, wxWindow* inner) {
        return wxRect(outer->GetScreenPosition(), outer->GetClientSize()).Contains(inner->GetScreenRect());
    };

    // Laptop screens, each shorter than the window's own height.
    for (const wxRect area : {wxRect(0, 0, 1024, natural.y - 200), wxRect(100, 50, 800, 480)})
    {
        frame->FitToArea(area);
        Pump(30);
        const wxRect placed = frame->GetScreenRect();
        EXPECT_TRUE(area.Contains(placed)) << placed.x << "," << placed.y << " " << placed.width << "x"
                                           << placed.height << " in " << area.height;
        // The button row is shown whole at the bottom of the window.
        for (wxButton* button : {frame->executeButton, frame->quitButton, frame->helpButton})
        {
            EXPECT_TRUE(button->IsShownOnScreen());
            EXPECT_TRUE(within(frame->panel, button)) << button->GetLabel();
            EXPECT_GT(button->GetScreenPosition().y, frame->settingsArea->GetScreenRect().GetBottom());
        }
        // The settings scroll, so that the first and the last rows can be
        // brought into view in turn, at their full width.
        EXPECT_LT(frame->settingsArea->GetClientSize().y, frame->settingsArea->GetVirtualSize().y);
        EXPECT_GE(frame->settingsArea->GetClientSize().x, frame->settingsArea->GetVirtualSize().x);
        // GTK takes a scroll only once it has laid out the new size (later
        // on a loaded machine): the user scrolls until the rows show.
        const auto scrolledTo = [&](int y, const std::function<bool()>& shown) {
            return WaitFor([&] {
                frame->settingsArea->Scroll(0, y);
                PumpOnce();
                return shown();
            });
        };
        EXPECT_TRUE(scrolledTo(0, [&] { return within(frame->settingsArea, frame->radioITUR); }));
        EXPECT_TRUE(scrolledTo(frame->settingsArea->GetVirtualSize().y, [&] {
            return within(frame->settingsArea, frame->obstructionsBrowse) &&
                   within(frame->settingsArea, frame->obstructionsText);
        }));
        EXPECT_FALSE(within(frame->settingsArea, frame->radioITUR));
    }

    // Back on a screen tall enough: today's size, nothing scrolls.
    frame->FitToArea(wxRect(0, 0, 1280, natural.y + 100));
    Pump(30);
    EXPECT_EQ(frame->GetSize(), natural);
    EXPECT_GE(frame->settingsArea->GetClientSize().y, frame->settingsArea->GetVirtualSize().y);
    EXPECT_TRUE(within(frame->settingsArea, frame->radioITUR));
    EXPECT_TRUE(within(frame->settingsArea, frame->obstructionsBrowse));
}
