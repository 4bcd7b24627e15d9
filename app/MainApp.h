// The application object, its traits and the GUI log target.
#pragma once
#include <functional>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/cursor.h>
#include <wx/generic/logg.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/modalhook.h>
#include <wx/string.h>
#include <wx/weakref.h>

class MainFrame;

// The maker's web server: the product page and the version list live there.
// A build setting (the CMake cache variable OSTRABEL_MAKER_HOST).
const char* const MakerHost = OSTRABEL_MAKER_HOST;

class MainApp : public wxApp
{
public:
    MainApp();
    ~MainApp() override;

    bool OnInit() override;
    int OnExit() override;
    wxAppTraits* CreateTraits() override;

    // The start-up, in two halves that OnInit runs one after the other.
    // First the framework: text fallback, names, program folder, archive
    // file system and help controller.
    void PrepareFramework();
    // Then the windows: the main window is built (it loads the preferences
    // and links the elevation sources), the busy cursor is loaded, whatever
    // was logged so far is shown, the About box runs as a one-second splash,
    // and the main window is shown. Returns the main window.
    MainFrame* ShowMainWindow();

    // ---- fields, in this order ----
    wxString appName;
    wxString vendorName;
    wxString versionText; // About box; first line of the horizon CSV header
    wxString version;     // compared with the version found online
    wxString homeUrl;     // the product page
    wxString noticeText;
    wxString buildSuffix;
    wxString creditText;
    wxString programFolder;                     // set by PrepareFramework
    wxCursor busyCursor;                        // set by ShowMainWindow
    wxHelpControllerBase* helpController = nullptr; // owned; deleted by OnExit
};

// The help viewer: the HTML help book named after the program, in the
// program folder. Without a readable book every request shows nothing and
// answers false (no empty viewer window).
//
// The viewer is a window of its own beside the program's others, as a
// separate help program's would be: help asked for from a modal dialog (F1
// in AMG...) comes up while the dialog stays open, and both take keys and
// clicks until either is closed. (The framework's viewer would take all
// input for itself while a modal dialog is open, leaving the dialog frozen
// behind a window that it can hide.) While a dialog of the viewer's own
// runs (its Options box, say), the viewer rejoins the program's other
// windows, so that the dialog holds them all as any modal dialog does: the
// program's dialogs cannot end or open around it, and their modal loops end
// in the order they began.
//
// Where GTK cannot give the viewer a window group of its own, it behaves as
// the framework's does.
class HelpBookController : public wxHtmlHelpController, private wxModalDialogHook
{
public:
    HelpBookController();
    ~HelpBookController() override;
    using wxHtmlHelpController::Initialize;
    // `file` without extension; the book is file.htb (or .zip, .hhp).
    bool Initialize(const wxString& file) override;
    bool DisplayContents() override;
    bool DisplaySection(int sectionNo) override;
    bool DisplaySection(const wxString& section) override;
    bool KeywordSearch(const wxString& keyword, wxHelpSearchMode mode = wxHELP_SEARCH_ALL) override;
    // The framework's other requests, which it does not let a controller
    // override, go the same way.
    bool Display(const wxString& x);
    bool Display(int id);
    bool DisplayIndex();

    bool bookLoaded = false;

protected:
    wxHtmlHelpFrame* CreateHelpFrame(wxHtmlHelpData* data) override;

private:
    // Shows the viewer, new or raised, and has `request` show its page;
    // false without a book.
    bool Show(const std::function<bool(wxHtmlHelpWindow*)>& request);
    // A dialog of the viewer's own (one over the viewer, or over one of
    // those).
    bool OwnsDialog(wxDialog* dialog) const;

    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

    // The viewer's window, from when it is made until it is deleted (the
    // framework's record of it ends when Quit only schedules its deletion).
    wxWeakRef<wxHtmlHelpFrame> viewer;
    // The viewer on screen has a window group of its own.
    bool ownGroup = false;
    // The viewer's own dialogs entered and not yet left.
    int ownDialogs = 0;
};

// The running application object.
MainApp& GetMainApp();

// Makes the framework show its log through MyLogGui.
class MyAppTraits : public wxGUIAppTraits
{
public:
    wxLog* CreateLogTarget() override;
};

// The GUI log target: a single error is shown in a dialog whose buttons read
// Copy and OK (OK the default; Copy puts the text on the clipboard), a single
// warning or information in a plain message box; several messages flushed
// together go to the framework's own log dialog.
class MyLogGui : public wxLogGui
{
private:
    void DoShowSingleLogMessage(const wxString& message, const wxString& title, int style) override;
};
