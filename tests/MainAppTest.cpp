// The application object: its texts and framework set-up, the start-up order
// with the splash, the GUI log target with its Copy button, the help
// controller and the exit.
#include "AboutDialog.h"
#include "ITURTopo.h"
#include "GtkPlatform.h"
#include "LogHelper.h"
#include "MainApp.h"
#include "MainFrame.h"
#include "PathProfileTestSupport.h"
#include "ShellTestSupport.h"

#include <dlfcn.h>
#include <functional>
#include <memory>
#include <string>
#include <wx/clipbrd.h>
#include <wx/convauto.h>
#include <wx/filesys.h>
#include <wx/html/helpfrm.h>
#include <wx/stdpaths.h>

namespace
{
// The word a message-dialog button shows, in lower case: GTK shows the stock
// item "gtk-copy" as "Copy"; mnemonic marks are dropped ("_Copy", "&Copy").
wxString Shown(wxString label)
{
    if (label.StartsWith("gtk-"))
        label = label.Mid(4);
    label.Replace("_", "");
    label.Replace("&", "");
    return label.Lower();
}

// Lets the frame and whatever it owns go.
void DestroyFrame(MainFrame* frame)
{
    if (wxTheApp->GetTopWindow() == frame)
        wxTheApp->SetTopWindow(nullptr);
    frame->Destroy();
    Pump(50);
}
} // namespace

class MainAppTest : public LogTest
{
protected:
    void SetUp() override
    {
        LogTest::SetUp();
        ForgetPreferences();
    }
    MainApp& app = GetMainApp();
};

TEST_F(MainAppTest, TextsAndFrameworkSetUp)
{
    EXPECT_EQ(app.appName, "Ostrabel");
    EXPECT_EQ(app.vendorName, "Velmora Software");
    EXPECT_EQ(app.versionText, "Ostrabel version 2.0");
    EXPECT_EQ(app.version, "2.0");
    EXPECT_EQ(app.homeUrl, wxString("https://") + MakerHost + "/soft/ostrabel/");
    EXPECT_TRUE(app.buildSuffix.empty());
    EXPECT_FALSE(app.noticeText.empty());
    EXPECT_FALSE(app.creditText.empty());

    EXPECT_EQ(wxTheApp->GetAppName(), "Ostrabel");
    EXPECT_EQ(wxTheApp->GetAppDisplayName(), "Ostrabel");
    EXPECT_EQ(wxTheApp->GetVendorName(), "Velmora Software");
    EXPECT_EQ(wxTheApp->GetVendorDisplayName(), "Velmora Software");
    EXPECT_EQ(app.programFolder, TestProgramFolder());
    EXPECT_EQ(wxConvAuto::GetFallbackEncoding(), wxFONTENCODING_CP1252);

    // Text without a byte-order mark that is not UTF-8 reads as Windows-1252.
    const char latin[] = "Caf\xE9 \x80";
    EXPECT_EQ(wxString(latin, wxConvAuto()), wxString::FromUTF8("Caf\xC3\xA9 \xE2\x82\xAC"));

    // The help book opens through the archive file system.
    ASSERT_NE(app.helpController, nullptr);
    HelpBookController* help = dynamic_cast<HelpBookController*>(app.helpController);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->bookLoaded);
    wxFileSystem fs;
    std::unique_ptr<wxFSFile> page(
        fs.OpenFile(wxFileSystem::FileNameToURL(wxFileName(app.programFolder + "/Ostrabel.htb")) +
                    "#zip:contents.html"));
    EXPECT_TRUE(page);

    // The framework's log target is ours.
    std::unique_ptr<wxAppTraits> traits(app.CreateTraits());
    ASSERT_TRUE(dynamic_cast<MyAppTraits*>(traits.get()));
    std::unique_ptr<wxLog> target(traits->CreateLogTarget());
    EXPECT_TRUE(dynamic_cast<MyLogGui*>(target.get()));

    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
}

TEST_F(MainAppTest, StartUpShowsMessagesThenTheSplashThenTheWindow)
{
    // The test program's folder holds no topography file: building the
    // window logs that, and the start-up must show it before the splash.
    // Whatever an earlier test of this process loaded, the grid counts as
    // not loaded here, so the window looks for the file.
    const wxString topo = app.programFolder + "/" + ITUR_TOPO_FILE_NAME;
    if (wxFileName::FileExists(topo))
        GTEST_SKIP() << "the program folder holds a topography file, which the start-up loads: " << topo;
    TopoGridUnloaded unloaded;
    ActiveLog gui(new MyLogGui);

    MainFrame* frame = nullptr;
    bool frameBuiltAtMessage = false, frameHiddenAtMessage = false, frameHiddenAtSplash = false;
    bool splashMode = false, splashParent = false;
    std::unique_ptr<ModalGuard> guard;
    DialogRecorder recorder([&](wxDialog* dialog, const ShownDialog&) {
        MainFrame* top = dynamic_cast<MainFrame*>(wxTheApp->GetTopWindow());
        if (AboutDialog* about = dynamic_cast<AboutDialog*>(dialog))
        {
            splashMode = about->splash;
            splashParent = top && about->GetParent() == top;
            frameHiddenAtSplash = top && !top->IsShown();
            // Should the splash not end, this ends it instead of hanging.
            guard = std::make_unique<ModalGuard>(about);
            return int(wxID_NONE); // really runs, and ends itself
        }
        frameBuiltAtMessage = top != nullptr;
        frameHiddenAtMessage = top && !top->IsShown();
        return int(wxID_CANCEL); // the button labelled OK
    });

    frame = app.ShowMainWindow();

    ASSERT_EQ(recorder.shown.size(), 2u);
    const ShownDialog& message = recorder.shown[0];
    const ShownDialog& splash = recorder.shown[1];
    EXPECT_EQ(message.className, "wxMessageDialog");
    EXPECT_EQ(message.message, "Error - File not found:\n" + topo);
    EXPECT_TRUE(message.style & wxICON_ERROR);
    EXPECT_TRUE(frameBuiltAtMessage) << "the window is built before the messages are shown";
    EXPECT_TRUE(frameHiddenAtMessage);

    EXPECT_EQ(splash.className, "AboutDialog");
    EXPECT_TRUE(splashMode);
    EXPECT_TRUE(splashParent);
    EXPECT_TRUE(frameHiddenAtSplash) << "the window is shown only after the splash";
    ASSERT_GE(splash.leftMs, 0);
    EXPECT_GE(splash.leftMs - splash.enteredMs, 900) << "the splash stays about a second";
    EXPECT_LT(splash.leftMs - splash.enteredMs, 3000) << "and closes by itself";

    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(wxTheApp->GetTopWindow(), frame);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_TRUE(app.busyCursor.IsOk());
    DestroyFrame(frame);
}

TEST_F(MainAppTest, SingleErrorOffersCopyAndOk)
{
    struct Case
    {
        int answer;      // result of the dialog
        bool copied;     // message on the clipboard afterwards
    };
    const Case cases[] = {{wxID_OK /* Copy */, true}, {wxID_CANCEL /* OK, also Esc */, false}};
    const wxString text = wxString::FromUTF8("Error - File not found:\n/data/Stra\xC3\x9F" "e 1.kml");
    for (const Case& c : cases)
    {
        ASSERT_TRUE(PutOnClipboard("before"));
        {
            ActiveLog gui(new MyLogGui);
            DialogRecorder recorder([&](wxDialog*, const ShownDialog&) { return c.answer; });
            LOG_ERROR("MainAppTest", "%s", text);
            wxLog::FlushActive();

            ASSERT_EQ(recorder.shown.size(), 1u);
            const ShownDialog& d = recorder.shown[0];
            EXPECT_EQ(d.className, "wxMessageDialog");
            EXPECT_EQ(d.message, text);
            EXPECT_EQ(d.title, "Ostrabel Error");
            EXPECT_TRUE(d.style & wxICON_ERROR);
            EXPECT_TRUE(d.style & wxOK);
            EXPECT_TRUE(d.style & wxCANCEL);
            EXPECT_TRUE(d.style & wxCANCEL_DEFAULT) << "the button labelled OK is the default";
            EXPECT_EQ(Shown(d.okLabel), "copy");
            EXPECT_EQ(Shown(d.cancelLabel), "ok");
        }
        EXPECT_EQ(ClipboardText(), c.copied ? text : wxString("before")) << c.answer;
    }
}

TEST_F(MainAppTest, WarningsAndMessagesInAPlainBoxSeveralInTheLogDialog)
{
    struct Case
    {
        wxLogLevel level;
        long icon;
        const char* title;
    };
    const Case cases[] = {{wxLOG_Warning, wxICON_WARNING, "Ostrabel Warning"},
                          {wxLOG_Message, wxICON_INFORMATION, "Ostrabel Information"}};
    for (const Case& c : cases)
    {
        ActiveLog gui(new MyLogGui);
        DialogRecorder recorder([](wxDialog*, const ShownDialog&) { return int(wxID_OK); });
        LOG_AT_LEVEL(c.level, "MainAppTest", "%s", "Ostrabel is up to date.");
        wxLog::FlushActive();
        ASSERT_EQ(recorder.shown.size(), 1u) << c.title;
        const ShownDialog& d = recorder.shown[0];
        EXPECT_EQ(d.className, "wxMessageDialog");
        EXPECT_EQ(d.message, "Ostrabel is up to date.");
        EXPECT_EQ(d.title, c.title);
        EXPECT_TRUE(d.style & c.icon) << c.title;
        EXPECT_TRUE(d.style & wxOK);
        EXPECT_FALSE(d.style & wxCANCEL) << "a single OK button";
    }

    // Several messages at once: the framework's own log dialog, not ours.
    ActiveLog gui(new MyLogGui);
    DialogRecorder recorder([](wxDialog*, const ShownDialog&) { return int(wxID_OK); });
    LOG_ERROR("MainAppTest", "%s", "first");
    LOG_ERROR("MainAppTest", "%s", "second");
    wxLog::FlushActive();
    ASSERT_EQ(recorder.shown.size(), 1u);
    EXPECT_NE(recorder.shown[0].className, "wxMessageDialog");
    EXPECT_EQ(recorder.shown[0].title, "Ostrabel Error");
}

TEST_F(MainAppTest, MissingHelpBookShowsNothing)
{
    TempDir dir;
    HelpBookController help;
    EXPECT_FALSE(help.Initialize(dir.File("Ostrabel")));
    EXPECT_FALSE(help.DisplaySection(1));
    EXPECT_FALSE(help.DisplaySection(-1));
    EXPECT_FALSE(help.DisplayContents());
    EXPECT_EQ(help.GetFrame(), nullptr) << "no empty help window";
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
}

TEST_F(MainAppTest, ExitClosesTheHelpWindow)
{
    ASSERT_TRUE(app.helpController->DisplaySection(1));
    HelpBookController* help = dynamic_cast<HelpBookController*>(app.helpController);
    ASSERT_NE(help, nullptr);
    wxHtmlHelpFrame* window = help->GetFrame();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsShown());
    bool destroyed = false;
    window->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == window)
            destroyed = true;
        event.Skip();
    });

    app.OnExit();
    EXPECT_EQ(app.helpController, nullptr);
    Pump(100);
    EXPECT_TRUE(destroyed);

    // Back as the test run had it.
    app.PrepareFramework();
    EXPECT_NE(app.helpController, nullptr);
}

// Every request of the help viewer, asked while a modal dialog runs, shows
// the page in a window beside the dialog that takes no grab, so that the
// dialog keeps its input. Where GTK cannot give the viewer a window group of
// its own, the viewer does as the framework's: beside a modal dialog it
// takes the grab (it would otherwise lie under the dialog's), so its close
// box still closes it; the missing function is logged once, by its name.
TEST_F(MainAppTest, HelpRequestsBesideAModalDialogWithAndWithoutAWindowGroup)
{
    using Request = std::function<bool(HelpBookController&)>;
    const std::vector<std::pair<const char*, Request>> requests = {
        {"DisplayContents", [](HelpBookController& h) { return h.DisplayContents(); }},
        {"DisplaySection(4)", [](HelpBookController& h) { return h.DisplaySection(4); }},
        {"DisplaySection(amg.html)", [](HelpBookController& h) { return h.DisplaySection("amg.html"); }},
        {"DisplayBlock(4)", [](HelpBookController& h) { return h.DisplayBlock(4); }},
        {"KeywordSearch(AMG)", [](HelpBookController& h) { return h.KeywordSearch("AMG"); }},
        {"Display(4)", [](HelpBookController& h) { return h.Display(4); }},
        {"Display(amg.html)", [](HelpBookController& h) { return h.Display("amg.html"); }},
        {"DisplayIndex", [](HelpBookController& h) { return h.DisplayIndex(); }},
    };
    struct FindersBack
    {
        ~FindersBack() { SetGtkSymbolFinder(nullptr); }
    } findersBack;
    for (const bool ownGroup : {true, false})
    {
        if (!ownGroup)
            SetGtkSymbolFinder([](const char* name) {
                return std::string(name) == "gtk_window_group_new" ? nullptr : dlsym(RTLD_DEFAULT, name);
            });
        for (const auto& request : requests)
        {
            SCOPED_TRACE(std::string(request.first) + (ownGroup ? ", a group of its own" : ", no group"));
            HelpBookController help;
            ASSERT_TRUE(help.Initialize(wxString(OSTRABEL_BIN_DIR) + "/Ostrabel"));
            wxDialog dialog(nullptr, wxID_ANY, "Modal");
            bool shown = false, grabbed = false;
            RunModal(dialog, [&] {
                // A viewer that takes the grab runs a loop of its own until
                // it is closed.
                WhenReady whileGrabbed([&] { return help.GetFrame() && help.GetFrame()->IsGrabbed(); }, [&] {
                    grabbed = true;
                    help.GetFrame()->Close();
                });
                shown = request.second(help);
                if (help.GetFrame())
                    help.GetFrame()->Close();
                dialog.EndModal(wxID_OK);
            });
            EXPECT_TRUE(shown);
            EXPECT_EQ(grabbed, !ownGroup);
            Pump(20);
        }
    }

    // Without a group, the close box of the viewer beside a modal dialog.
    HelpBookController help;
    ASSERT_TRUE(help.Initialize(wxString(OSTRABEL_BIN_DIR) + "/Ostrabel"));
    wxDialog dialog(nullptr, wxID_ANY, "Modal");
    bool closeBoxPressed = false;
    RunModal(dialog, [&] {
        WhenReady whileGrabbed([&] { return help.GetFrame() && help.GetFrame()->IsGrabbed(); },
                               [&] { closeBoxPressed = PressCloseBox(help.GetFrame()); });
        EXPECT_TRUE(help.DisplaySection(4));
        EXPECT_EQ(help.GetFrame(), nullptr) << "the close box closed the viewer";
        dialog.EndModal(wxID_OK);
    });
    EXPECT_TRUE(closeBoxPressed);
    EXPECT_EQ(TestLog().Texts(wxLOG_Debug),
              std::vector<wxString>{"GTK function not found: gtk_window_group_new"});
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
}

TEST_F(MainAppTest, AMessageTallerThanTheScreenScrollsInABoxThatFits)
{
    // A run's closing message that names many tiles it could not read.
    wxString text = "Calculations Completed.\nSRTM tiles taken as sea level because they cannot be read:\n";
    for (int i = 0; i < 90; ++i)
        text += wxString::Format("S%02dE151.hgt: 1000000 bytes, which is neither a 3\" tile (2884802 bytes) nor a 1\" "
                                 "tile (25934402 bytes)\n",
                                 i);
    text += "Total elapsed time:  12.0 seconds.\n";
    EXPECT_TRUE(ListMessageDialog::TooTallForMessageBox(text, wxRect(0, 0, 800, 600)));
    EXPECT_FALSE(ListMessageDialog::TooTallForMessageBox("Calculations Completed.\nTotal elapsed time:  1.0 seconds.\n",
                                                         wxRect(0, 0, 800, 600)));

    struct Case
    {
        wxLogLevel level;
        int answer;
        std::vector<int> buttons; // identifiers, the default first
        bool copied;
    };
    const Case cases[] = {
        {wxLOG_Message, wxID_OK, {wxID_OK}, false},
        {wxLOG_Warning, wxID_OK, {wxID_OK}, false},
        {wxLOG_Error, wxID_OK /* Copy */, {wxID_CANCEL /* OK */, wxID_OK}, true},
        {wxLOG_Error, wxID_CANCEL, {wxID_CANCEL, wxID_OK}, false},
    };
    const wxRect display = wxGetClientDisplayRect();
    for (const Case& c : cases)
    {
        ASSERT_TRUE(PutOnClipboard("before"));
        wxString shownText, copyLabel;
        wxRect placed;
        bool buttonsShown = true;
        int defaultId = wxID_NONE;
        {
            ActiveLog gui(new MyLogGui);
            DialogRecorder recorder([&](wxDialog* dialog, const ShownDialog&) {
                ListMessageDialog* box = dynamic_cast<ListMessageDialog*>(dialog);
                if (!box || box->Lists().size() != 1)
                    return int(wxID_CANCEL);
                shownText = box->Lists()[0]->GetValue();
                placed = box->GetScreenRect();
                for (int id : c.buttons)
                {
                    wxWindow* button = box->FindWindow(id);
                    buttonsShown = buttonsShown && button &&
                                   wxRect(box->GetClientSize()).Contains(button->GetRect());
                }
                buttonsShown = buttonsShown && (c.buttons.size() > 1 || !box->FindWindow(wxID_CANCEL));
                if (wxButton* button = dynamic_cast<wxButton*>(box->GetDefaultItem()))
                    defaultId = button->GetId();
                if (wxWindow* copy = box->FindWindow(wxID_OK); copy && c.level == wxLOG_Error)
                    copyLabel = copy->GetLabel();
                return c.answer;
            });
            LOG_AT_LEVEL(c.level, "MainAppTest", "%s", text);
            wxLog::FlushActive();
            ASSERT_EQ(recorder.shown.size(), 1u);
            EXPECT_EQ(recorder.shown[0].className, "ListMessageDialog") << c.level;
        }
        EXPECT_EQ(shownText + "\n", text) << c.level;
        EXPECT_TRUE(display.Contains(placed)) << c.level << ": " << placed.height << " px high";
        EXPECT_TRUE(buttonsShown) << c.level;
        EXPECT_EQ(defaultId, c.buttons.front()) << c.level;
        if (c.level == wxLOG_Error)
        {
            EXPECT_EQ(Shown(copyLabel), "copy");
        }
        EXPECT_EQ(ClipboardText(), c.copied ? text : wxString("before")) << c.level;
    }
}
