// Helpers of the application shell tests: event pumping and waiting,
// delayed actions, waiting for paints, a recording modal-dialog hook,
// off-screen rendering of a window, menu commands, status texts, help
// pages, the preferences folder of the test run, and dialogs run for real
// under a guard.
#pragma once
#include "AMGEntryDlg.h"
#include "GtkInput.h"
#include "GtkPlatform.h"
#include "MainApp.h"
#include "MainFrame.h"
#include "TestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/stopwatch.h>
#include <wx/toolbar.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/weakref.h>

// Lets the pending events run once (idle processing included, so windows
// that were destroyed are deleted).
inline void PumpOnce()
{
    wxTheApp->Yield(true);
    wxTheApp->ProcessIdle();
    wxMilliSleep(5);
}

// Lets events run for about `ms` milliseconds, and for three rounds at the
// least: on a loaded machine one round can take longer than `ms`, and an
// event queued in one round is handled only in the next.
inline void Pump(int ms)
{
    wxStopWatch watch;
    for (int round = 1;; ++round)
    {
        PumpOnce();
        if (round >= 3 && watch.Time() >= ms)
            break;
    }
}

// Lets events run until `done` holds, at most `ms` milliseconds; false when
// it never did. (What takes milliseconds on a quiet machine can take
// seconds on one that runs many tests at once.)
inline bool WaitFor(const std::function<bool()>& done, int ms = 10000)
{
    return PollUntil(done, ms, PumpOnce);
}

// Runs `action` once, `ms` milliseconds from now, inside whatever event loop
// is running then.
class Later
{
public:
    Later(int ms, std::function<void()> action) : action(std::move(action))
    {
        timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { this->action(); });
        timer.StartOnce(ms);
    }

private:
    std::function<void()> action;
    wxTimer timer;
};

// Runs `action` once, as soon as `ready` holds, inside whatever event loop
// is running then (`ready` is looked at every 20 ms). Unlike a wait in the
// test's own code, it goes on in the loops that windows run of their own,
// such as a help window shown from a modal dialog.
class WhenReady
{
public:
    WhenReady(std::function<bool()> ready, std::function<void()> action)
        : ready(std::move(ready)), action(std::move(action))
    {
        timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (!this->ready())
                return;
            timer.Stop();
            this->action();
        });
        timer.Start(20);
    }

private:
    std::function<bool()> ready;
    std::function<void()> action;
    wxTimer timer;
};

// Counts the paint events of some windows (each counter is bound after the
// window's own painter, so it is asked first and passes the event on).
class PaintWatch
{
public:
    explicit PaintWatch(const std::vector<wxWindow*>& windows) : counts(windows.size())
    {
        for (wxWindow* window : windows)
        {
            this->windows.emplace_back(window);
            window->Bind(wxEVT_PAINT, &PaintWatch::OnPaint, this);
        }
    }
    ~PaintWatch()
    {
        for (wxWeakRef<wxWindow>& window : windows)
            if (window)
                window->Unbind(wxEVT_PAINT, &PaintWatch::OnPaint, this);
    }
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;

    void Reset() { std::fill(counts.begin(), counts.end(), 0); }
    // Lets events run until every window has been painted and no paint has
    // come for a while (at most 5 s): the windows then stand at their final
    // size and place.
    bool Wait()
    {
        wxStopWatch watch;
        while (watch.Time() < 5000)
        {
            if (std::all_of(counts.begin(), counts.end(), [](int n) { return n > 0; }) &&
                sinceLastPaint.Time() > 250)
                return true;
            wxTheApp->Yield(true);
            wxMilliSleep(5);
        }
        return false;
    }

private:
    void OnPaint(wxPaintEvent& event)
    {
        for (size_t i = 0; i < windows.size(); ++i)
            if (windows[i].get() == event.GetEventObject())
                ++counts[i];
        sinceLastPaint.Start();
        event.Skip();
    }

    std::vector<wxWeakRef<wxWindow>> windows;
    std::vector<int> counts;
    wxStopWatch sinceLastPaint;
};

// One modal dialog as the program showed it.
struct ShownDialog
{
    wxString className; // e.g. "wxMessageDialog", "AboutDialog"
    wxString title;
    wxString message;   // message dialogs only
    long style = 0;     // message dialogs only
    wxString okLabel;   // message dialogs only
    wxString cancelLabel;
    long enteredMs = 0; // since the recorder was made
    long leftMs = -1;   // when the dialog ended (dialogs that really ran)
};

// What a dialog shows.
inline ShownDialog Describe(wxDialog* dialog)
{
    ShownDialog d;
    d.className = wxString(typeid(*dialog).name());
    // The plain class name without the compiler's length prefix.
    while (!d.className.empty() && wxIsdigit(d.className[0]))
        d.className.erase(0, 1);
    d.title = dialog->GetTitle();
    if (wxMessageDialog* m = dynamic_cast<wxMessageDialog*>(dialog))
    {
        d.className = "wxMessageDialog";
        d.message = m->GetMessage();
        d.style = m->GetMessageDialogStyle();
        d.okLabel = m->GetOKLabel();
        d.cancelLabel = m->GetCancelLabel();
    }
    return d;
}

// A modal-dialog hook for one test: every modal dialog is recorded and
// answered by `answer`, which returns the dialog's result, or wxID_NONE to
// let the dialog really run (the test main's last-resort hook is told to let
// it through). Registered last, it is asked before every other hook.
class DialogRecorder : public wxModalDialogHook
{
public:
    explicit DialogRecorder(std::function<int(wxDialog*, const ShownDialog&)> answer)
        : answer(std::move(answer)),
          letRun([this](wxDialog* d) {
              return std::any_of(running.begin(), running.end(), [d](const Running& r) { return r.dialog == d; });
          })
    {
        Register();
    }
    ~DialogRecorder() override { Unregister(); }

    std::vector<ShownDialog> shown;

protected:
    int Enter(wxDialog* dialog) override
    {
        ShownDialog d = Describe(dialog);
        d.enteredMs = watch.Time();
        shown.push_back(d);
        const int result = answer(dialog, shown.back());
        if (result == wxID_NONE)
            running.push_back({dialog, shown.size() - 1});
        return result;
    }
    void Exit(wxDialog* dialog) override
    {
        // The innermost showing of the dialog (a file dialog is entered twice).
        for (size_t i = running.size(); i-- > 0;)
            if (running[i].dialog == dialog)
            {
                shown[running[i].record].leftMs = watch.Time();
                running.erase(running.begin() + i);
                break;
            }
    }

private:
    std::function<int(wxDialog*, const ShownDialog&)> answer;
    // The dialogs that really run, innermost last, each with its record.
    struct Running
    {
        wxDialog* dialog;
        size_t record; // in `shown`
    };
    std::vector<Running> running;
    RealModalDialogs letRun;
    wxStopWatch watch;
};

// Makes `target` the active log target while it lives (the capturing log of
// the run comes back afterwards).
class ActiveLog
{
public:
    explicit ActiveLog(wxLog* target) : target(target) { previous = wxLog::SetActiveTarget(target); }
    ~ActiveLog()
    {
        wxLog::SetActiveTarget(previous);
        delete target;
    }
    ActiveLog(const ActiveLog&) = delete;
    ActiveLog& operator=(const ActiveLog&) = delete;

private:
    wxLog* target;
    wxLog* previous;
};

// What the window draws, rendered by GTK into an image of our own (windows
// of other tests on the same display cannot cover it). The GTK and cairo
// calls are looked up at run time: the program links them only through
// wxWidgets.
inline wxImage RenderWindow(wxWindow* window)
{
    using SurfaceCreate = void* (*)(int, int, int);
    using Create = void* (*)(void*);
    using Draw = void (*)(void*, void*);
    using Release = void (*)(void*);
    using Data = unsigned char* (*)(void*);
    using Stride = int (*)(void*);
    auto surfaceCreate = GtkFunction<SurfaceCreate>("cairo_image_surface_create");
    auto create = GtkFunction<Create>("cairo_create");
    auto draw = GtkFunction<Draw>("gtk_widget_draw");
    auto destroy = GtkFunction<Release>("cairo_destroy");
    auto flush = GtkFunction<Release>("cairo_surface_flush");
    auto surfaceDestroy = GtkFunction<Release>("cairo_surface_destroy");
    auto data = GtkFunction<Data>("cairo_image_surface_get_data");
    auto stride = GtkFunction<Stride>("cairo_image_surface_get_stride");
    if (!surfaceCreate || !create || !draw || !destroy || !flush || !surfaceDestroy || !data || !stride)
        return wxImage();
    const wxSize size = window->GetSize();
    const int w = size.GetWidth(), h = size.GetHeight();
    void* surface = surfaceCreate(1 /* CAIRO_FORMAT_RGB24 */, w, h);
    void* cr = create(surface);
    draw(window->GetHandle(), cr);
    destroy(cr);
    flush(surface);
    wxImage image(w, h);
    const unsigned char* bytes = data(surface);
    const int step = stride(surface);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const unsigned char* p = bytes + y * step + x * 4; // B, G, R, unused (little-endian)
            image.SetRGB(x, y, p[2], p[1], p[0]);
        }
    surfaceDestroy(surface);
    return image;
}

// The page at the end of a help URL ("file:...htb#zip:amg.html").
inline wxString PageOf(const wxString& url)
{
    return url.AfterLast(':').AfterLast('/');
}

// A menu command as the menu bar (or a posted command) hands it to the
// window.
inline void SendMenu(wxWindow* window, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(window);
    window->ProcessWindowEvent(event);
}

// The status texts logged since the log was last cleared.
inline std::vector<wxString> StatusTexts()
{
    return TestLog().Texts(wxLOG_Status);
}

// The program's help viewer.
inline wxHtmlHelpController* HelpViewer()
{
    return dynamic_cast<wxHtmlHelpController*>(GetMainApp().helpController);
}

// The help window, while it is open.
inline wxHtmlHelpFrame* HelpWindow()
{
    wxHtmlHelpController* help = HelpViewer();
    return help ? help->GetFrame() : nullptr;
}

// The page the help window shows; empty while no help window is open.
inline wxString OpenedPage()
{
    wxHtmlHelpController* help = HelpViewer();
    if (!help || !help->GetFrame() || !help->GetHelpWindow())
        return wxString();
    return PageOf(help->GetHelpWindow()->GetHtmlWindow()->GetOpenedPage());
}

// The modal dialogs that run, in the order of the top-level windows.
inline std::vector<wxDialog*> ModalDialogs()
{
    std::vector<wxDialog*> dialogs;
    // Asked with dynamic_cast: wxDynamicCast casts a window that is no
    // dialog (the main window) to one before it asks.
    for (wxWindow* window : wxTopLevelWindows)
        if (wxDialog* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal())
            dialogs.push_back(dialog);
    return dialogs;
}

// A dialog of the help window's own that runs (its Options box, say).
inline wxDialog* HelpsOwnDialog()
{
    wxHtmlHelpFrame* help = HelpWindow();
    for (wxDialog* dialog : ModalDialogs())
        if (help && wxGetTopLevelParent(dialog->GetParent()) == help)
            return dialog;
    return nullptr;
}

// Clicks the Options button of the help window's toolbar, as the mouse
// does. Its box runs modally before this returns.
inline bool ClickHelpOptions()
{
    wxHtmlHelpController* help = HelpViewer();
    return help && help->GetHelpWindow() && ClickTool(help->GetHelpWindow()->GetToolBar(), wxID_HTML_OPTIONS);
}

inline void CloseHelp()
{
    if (GetMainApp().helpController)
        GetMainApp().helpController->Quit();
    Pump(30);
}

// Makes the window the active one, as the user does. Under a window
// manager its title bar is clicked: the window manager is asked to activate
// it, after whatever focus changes it still has to make, and the wait lasts
// until it has. Without one, the X server gives the window the keyboard.
inline bool MakeActive(wxTopLevelWindow* window)
{
    if (!std::getenv("OSTRABEL_TEST_WINDOW_MANAGER"))
        return Activate(window);
    window->Raise();
    return WaitFor([window] { return window->IsActive(); });
}

// F1 in `window` (the main window or a dialog of ours), then "horizon" and
// Return in the help's Search tab: the real "Searching..." box runs, which
// disables every other window of the program while it does. The help is
// then closed with its close box, or left open.
inline void SearchInTheHelp(wxTopLevelWindow* window, bool closeHelp)
{
    ASSERT_TRUE(SendKey(window, GdkKey::F1));
    ASSERT_TRUE(WaitFor([] { return !OpenedPage().empty(); })) << "F1 shows the help";

    // Once the help is on screen: a window manager maps it later, and its
    // first control then takes the keyboard.
    ASSERT_TRUE(WaitFor([] { return KeysReachAControl(HelpWindow()); }));
    wxHtmlHelpWindow* help = HelpViewer()->GetHelpWindow();
    wxWindow* searchText = help->FindWindow(wxID_HTML_SEARCHTEXT);
    wxNotebook* tabs = dynamic_cast<wxNotebook*>(help->FindWindow(wxID_HTML_NOTEBOOK));
    wxListBox* results = dynamic_cast<wxListBox*>(help->FindWindow(wxID_HTML_SEARCHLIST));
    ASSERT_TRUE(searchText && tabs && results);
    tabs->SetSelection(tabs->FindPage(searchText->GetParent()));
    searchText->SetFocus();
    ASSERT_TRUE(TypeText(searchText, "horizon"));
    ASSERT_TRUE(SendKey(searchText, GdkKey::Return));
    EXPECT_GT(results->GetCount(), 0u) << "the search found pages";

    if (closeHelp)
    {
        ASSERT_TRUE(PressCloseBox(HelpWindow()));
        ASSERT_TRUE(WaitFor([] { return HelpWindow() == nullptr; }));
    }
}

// The folder of the preferences file ($XDG_CONFIG_HOME/Ostrabel in the test
// run).
inline wxString PreferencesFolder()
{
    return wxFileName(MainFrame::PreferencesFile()).GetPath();
}

// Removes the preferences folder, so that the next window starts as on a
// first run.
inline void ForgetPreferences()
{
    if (wxFileName::DirExists(PreferencesFolder()))
        wxFileName::Rmdir(PreferencesFolder(), wxPATH_RMDIR_RECURSIVE);
}

// Writes a preferences file by hand.
inline void WritePreferences(const std::string& text)
{
    wxFileName::Mkdir(PreferencesFolder(), 0755, wxPATH_MKDIR_FULL);
    EXPECT_TRUE(WriteBytes(PreferencesFolder() + "/Ostrabel.ini", text));
}

// Ends `dialog` with wxID_ABORT, as a failure, should it still be open `ms`
// milliseconds from now, so that a test fails rather than hangs.
class ModalGuard
{
public:
    // The dialog is watched through a weak reference: on a slow run (under
    // valgrind, say) the guard can outlast a dialog that ended in time.
    explicit ModalGuard(wxDialog* dialog, int ms = 20000)
        : guard(ms, [dialog = wxWeakRef<wxDialog>(dialog)] {
              if (dialog && dialog->IsModal())
              {
                  ADD_FAILURE() << "the dialog was still open: " << dialog->GetTitle().utf8_str();
                  dialog->EndModal(wxID_ABORT);
              }
          })
    {
    }

private:
    Later guard;
};

// Should `finished` not hold `ms` milliseconds from now, the test fails and
// the modal loops that still run are ended, the innermost first, one every
// 200 ms: a test whose dialogs no longer end their loops in order (an outer
// dialog closed while an inner one runs) then fails instead of hanging.
class ModalLoopGuard
{
public:
    explicit ModalLoopGuard(std::function<bool()> finished, int ms = 20000) : finished(std::move(finished))
    {
        timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (this->finished())
                return;
            if (!failed)
                ADD_FAILURE() << "modal loops still ran";
            failed = true;
            if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
                loop->ScheduleExit(wxID_ABORT);
            timer.StartOnce(200);
        });
        timer.StartOnce(ms);
    }

private:
    std::function<bool()> finished;
    bool failed = false;
    wxTimer timer;
};

// Acts on a dialog that really runs: `action` runs once, `ms` milliseconds
// from now, inside the dialog's modal loop, and must end the dialog (with
// its buttons or keys) unless the dialog ends itself. A ModalGuard ends it
// should it still be open 20 s later.
class DialogDriver
{
public:
    DialogDriver(wxDialog* dialog, std::function<void()> action, int ms = 50) : act(ms, std::move(action)), guard(dialog)
    {
    }

private:
    Later act;
    ModalGuard guard;
};

// Fills the AMG entry dialog with `zone`, `easting` and `northing` and
// presses its OK button, once the dialog runs.
inline std::unique_ptr<DialogDriver> EnterAMG(AMGEntryDlg* amg, const char* zone, const char* easting,
                                              const char* northing)
{
    return std::make_unique<DialogDriver>(amg, [=] {
        amg->zoneText->ChangeValue(zone);
        amg->eastingText->ChangeValue(easting);
        amg->northingText->ChangeValue(northing);
        EXPECT_TRUE(Click(amg->okButton));
    });
}

// The worked example: zone 55, 273741.3 m E, 5796489.8 m N.
inline std::unique_ptr<DialogDriver> EnterAMGExample(AMGEntryDlg* amg)
{
    return EnterAMG(amg, "55", "273741.3", "5796489.8");
}

// Clicks the window's AMG... button, enters `zone`, `easting` and
// `northing` and answers the question that follows with `answer`. Returns
// every dialog shown, the entry dialog first.
inline std::vector<ShownDialog> AskAMG(MainFrame* frame, const char* zone, const char* easting,
                                       const char* northing, int answer)
{
    std::unique_ptr<DialogDriver> enter;
    DialogRecorder recorder([&](wxDialog* d, const ShownDialog&) {
        AMGEntryDlg* amg = dynamic_cast<AMGEntryDlg*>(d);
        if (!amg)
            return answer;
        enter = EnterAMG(amg, zone, easting, northing);
        return int(wxID_NONE);
    });
    EXPECT_TRUE(Click(frame->amgButton));
    Pump(20);
    return recorder.shown;
}

// Runs `dialog` modally for real, driven by `action` (see DialogDriver).
// Returns the dialog's result.
inline int RunModal(wxDialog& dialog, std::function<void()> action, int ms = 50)
{
    RealModalDialogs pass([&dialog](wxDialog* d) { return d == &dialog; });
    DialogDriver driver(&dialog, std::move(action), ms);
    return dialog.ShowModal();
}
