// The main window: the elevation model, the site, the horizon options and
// the obstructions file, Execute, help, and the state shared with a running
// horizon job.
#pragma once
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/notifmsg.h>
#include <wx/panel.h>
#include <wx/progdlg.h>
#include <wx/scrolwin.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/thread.h>
#include <wx/timer.h>

#include "KeyboardKeeper.h"
#include "ListMessageDialog.h"
#include "PathProfile.h"

#include <memory>
#include <vector>
#include <wx/dialog.h>

class WorkerThread;

// The question asked before an SRTM run about tiles that are missing from
// the folder or cannot be read ("Please confirm"; Proceed, Cancel, Help).
// A list can name thousands of tiles: the lists scroll, and the question is
// kept within `area`, by default the usable part of the screen the parent is
// on. Help ends the dialog with wxID_HELP.
class TileQuestionDialog : public ListMessageDialog
{
public:
    // A heading ("Missing HGT files:") and its names, as the question
    // writes them.
    using Section = ListMessageDialog::Section;
    TileQuestionDialog(wxWindow* parent, const std::vector<Section>& sections, const wxString& closing,
                       const wxRect& area = wxRect());

    // The whole question as one text: each heading, an empty line, its
    // names, an empty line; then the closing lines.
    const wxString& GetMessage() const { return message; }

private:
    wxString message;
};

class MainFrame : public wxFrame
{
public:
    MainFrame();
    ~MainFrame() override;

    void CreateControls();
    // Sizes and places the window, title bar and borders included, for
    // `area` (CreateControls, and OnFrameSize once the window manager has
    // framed the window, give it the usable part of its screen): at its full
    // size, centred, when that fits; otherwise as tall as the area, with the
    // settings scrolling above the button row.
    void FitToArea(const wxRect& area);
    wxMenu* CreateHelpMenu();

    // ---- handlers ----
    void OnQuit(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnHelpContext(wxCommandEvent& event);
    void OnLicenceInfo(wxCommandEvent& event);
    // Help > Check for Updates...: asks the maker's server for the current
    // version (with the busy cursor) and tells the user what it found.
    void OnCheckUpdate(wxCommandEvent& event);
    void OnShow(wxShowEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnDEMRadio(wxCommandEvent& event);

    // ---- site and source entry ----
    void OnBrowseTaliska(wxCommandEvent& event);
    void OnBrowseSRTM(wxCommandEvent& event);
    void OnBrowseContour(wxCommandEvent& event);
    void OnBrowseObstruct(wxCommandEvent& event);
    void OnFileButton(wxCommandEvent& event);
    void OnDEMButton(wxCommandEvent& event);
    void OnAMGButton(wxCommandEvent& event);

    // ---- preferences ----
    void LoadPreferences();
    // False when the preferences could not be written (the reason has been
    // notified).
    bool SavePreferences();
    // $XDG_CONFIG_HOME/Ostrabel/Ostrabel.ini (~/.config when XDG_CONFIG_HOME
    // is unset or not an absolute path).
    static wxString PreferencesFile();

    // Desktop notification for `timeoutSeconds` seconds; may be called from
    // any thread (the GUI thread shows it). A warning that cannot be shown as
    // a notification is logged instead.
    void DoNotify(wxString message, int flags, int timeoutSeconds);

    // ---- a running horizon job ----
    // The run control sets this before it runs a job; the job clears it as
    // the very last thing it does with the frame (after queuing its finished
    // event). While it is set the frame is not destroyed.
    void SetWorkerRunning(bool running);
    bool IsWorkerRunning();

    // ---- the horizon run: Execute, the job, its progress and its result ----
    void OnOK(wxCommandEvent& event);
    void StartWorker();
    // wxID_OK to go on with an SRTM run, anything else to stop.
    int ConfirmMissingHGT();
    void OnProgressTimer(wxTimerEvent& event);
    void OnWorkerEvent(wxThreadEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnMessage(wxCommandEvent& event);
    // Takes numbers from the fields as they read: the site's latitude and
    // longitude, and with `wholeRun` every other number a run uses. False,
    // with an error naming the field (reported as `func`), when one is not a
    // number or the site is not on the earth. Execute and Check DEM both
    // read the site through it.
    bool ReadNumberFields(const char* func, bool wholeRun);
    // A job that will not run: "Can't create thread!" unless the user
    // chose so, the object freed, the busy cursor ended.
    void AbandonWorker(WorkerThread* job, bool created, bool report);
    // Takes the progress dialog down, if there is one, and gives the
    // keyboard back to the window.
    void CloseProgressDialog();

    // ---- identifiers, allocated in this order ----
    static const wxWindowID ID_STATUSBAR;
    static const wxWindowID ID_MENU_LICENCE;
    static const wxWindowID ID_MENU_CHECK_UPDATES;
    static const wxWindowID ID_BROWSE_TALISKA;
    static const wxWindowID ID_BROWSE_OBSTRUCTIONS;
    static const wxWindowID ID_BROWSE_SRTM;
    static const wxWindowID ID_BROWSE_CONTOUR;
    static const wxWindowID ID_FROM_FILE;
    static const wxWindowID ID_CHECK_DEM;
    static const wxWindowID ID_AMG;
    static const wxWindowID ID_DEM_ITUR;
    static const wxWindowID ID_DEM_TALISKA;
    static const wxWindowID ID_DEM_SRTM;
    static const wxWindowID ID_DEM_CONTOURS;
    static const wxWindowID ID_PROGRESS_TIMER;
    static const wxWindowID ID_WORKER_MESSAGE;
    static const wxWindowID ID_WORKER_EVENT;
    static const wxWindowID ID_SYSMENU_BASE;
    // The smallest multiple of 16 above ID_SYSMENU_BASE. GTK windows have no
    // system menu: the About item lives in the Help menu only.
    static const wxWindowID ID_SYSMENU_ABOUT;

    // ---- controls (owned by the window hierarchy) ----
    wxPanel* panel = nullptr;
    // Holds the four groups of settings (the button row stays in the panel);
    // scrolls when the screen is too short for them.
    wxScrolledWindow* settingsArea = nullptr;
    wxRadioButton* radioITUR = nullptr;
    wxRadioButton* radioTaliska = nullptr;
    wxRadioButton* radioSRTM = nullptr;
    wxRadioButton* radioContours = nullptr;
    wxStaticText* taliskaLabel = nullptr;
    wxTextCtrl* taliskaText = nullptr;
    wxButton* taliskaBrowse = nullptr;
    wxStaticText* srtmLabel = nullptr;
    wxTextCtrl* srtmText = nullptr;
    wxButton* srtmBrowse = nullptr;
    wxStaticText* contourLabel = nullptr;
    wxTextCtrl* contourText = nullptr;
    wxButton* contourBrowse = nullptr;
    wxStaticText* latLabel = nullptr;
    wxTextCtrl* latText = nullptr;
    wxStaticText* latUnits = nullptr;
    wxButton* fromFileButton = nullptr;
    wxStaticText* lonLabel = nullptr;
    wxTextCtrl* lonText = nullptr;
    wxStaticText* lonUnits = nullptr;
    wxStaticText* altLabel = nullptr;
    wxTextCtrl* altText = nullptr;
    wxStaticText* altUnits = nullptr;
    wxButton* checkDEMButton = nullptr;
    wxButton* amgButton = nullptr;
    wxStaticText* siteNameLabel = nullptr;
    wxTextCtrl* siteNameText = nullptr;
    wxStaticText* antennaLabel = nullptr;
    wxTextCtrl* antennaText = nullptr;
    wxStaticText* antennaUnits = nullptr;
    wxStaticText* scanFromLabel = nullptr;
    wxTextCtrl* scanStartText = nullptr;
    wxStaticText* scanToLabel = nullptr;
    wxTextCtrl* scanEndText = nullptr;
    wxStaticText* scanEndUnits = nullptr;
    wxCheckBox* peaksCheck = nullptr;
    wxTextCtrl* obstructionsText = nullptr;
    wxButton* obstructionsBrowse = nullptr;
    wxStdDialogButtonSizer* buttonSizer = nullptr;
    wxButton* executeButton = nullptr;
    wxButton* quitButton = nullptr;
    wxButton* helpButton = nullptr;
    wxNotificationMessage* notification = nullptr; // owned; deleted when the window closes
    wxStatusBar* statusBar = nullptr;

    // ---- settings ----
    wxString csvFile;
    wxString peaksFile; // empty = none
    int demType = DEM_ITUR;
    wxString taliskaFolder;
    double lat = -34.0;
    double lon = 151.0;
    double siteAlt = 0.0;
    wxString siteName;
    double antennaHeight = 0.0;
    double startKm = 0.0;
    double endKm = 0.0;
    PathProfile pathProfile;
    wxString obstructionsFile; // empty = none
    wxString contourFile;
    wxString srtmFolder;
    int helpContext = 0;
    wxString lastPath;
    bool savePeaks = false;

    // ---- shared with the horizon job ----
    // Locks nest only in the order messageLock, progressLock, cancelLock.
    wxCriticalSection messageLock;
    wxString workerMessage;
    // The lines after the head of workerMessage are warnings, not errors:
    // the run reported no failure (guarded by messageLock, like the message).
    bool workerWarningsOnly = false;
    wxGenericProgressDialog* progressDialog = nullptr;
    bool cancelRequested = false;
    wxCriticalSection cancelLock;
    int progressPercent = 0;
    wxCriticalSection progressLock;
    wxTimer progressTimer;

    // Guards workerRunning; never held together with the three locks above.
    wxMutex runLock;
    wxCondition runEnded{runLock};
    bool workerRunning = false;

private:
    // ---- site and source entry ----
    // The start of each of those handlers: the controls copied into the
    // fields and the status bar cleared.
    void BeginEntry(const char* func);
    // Browse for a GIS file (contour or obstructions) into `field`, which
    // is emptied first and stays empty unless a file is chosen.
    void BrowseGISFile(const char* func, wxString& field, const wxString& title);
    // Makes the grid source `type` (the ITU-R grid for any type but Taliska
    // and SRTM) the profile's current source and looks the site up in it.
    // Returns the name of the source that answered, empty when it could not
    // be used; `altitude` is then ALT_NO_DATA.
    wxString LookUpSiteAltitude(int type, double& altitude);
    // The altitude of the contour nearest the site, from the contour file;
    // the source name, or empty (and why logged) when it gives none.
    wxString LookUpContourAltitude(double& altitude);
    // What the source `name` (of type `type`) said of the site when it gave
    // no height for it: no value there, out of its map (with the missing
    // SRTM tile named), or an SRTM tile there that cannot be read (named,
    // with why). Empty when `altitude` is a height. Check DEM and AMG... ask
    // their questions with these words.
    wxString NoHeightReport(const wxString& name, int type, double altitude);

    // Enables the path row of `type` (disabling the others) and the
    // scan-range controls for every source but contours.
    void EnableSourceControls(int type);

    // A notification has been shown (the framework refuses to withdraw one
    // that never was).
    bool notificationShown = false;

    // ---- the keyboard ----
    // Given back to the control that last had it whenever the window is
    // active again with none holding it (as after a search in the help), and
    // when the run's progress dialog goes; Execute takes it where that one
    // cannot.
    std::unique_ptr<KeyboardKeeper> keyboard;

    // The window was last fitted to its screen with the window manager's
    // frame around it known.
    bool fittedWithFrame = false;
    // Until a window manager has framed the window its title bar and
    // borders are only guessed (none): once they are first known, the
    // window is fitted to its screen again, once. After that the window
    // manager's and the user's placement stand, also when the frame changes
    // (the decorations taken away or another theme).
    void OnFrameSize(wxSizeEvent& event);

    wxDECLARE_EVENT_TABLE();
};
