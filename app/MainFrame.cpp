#include "MainFrame.h"

#include "AMGEntryDlg.h"
#include "AboutDialog.h"
#include "CitySelectDlg.h"
#include "DialogHelpers.h"
#include "ITURTopo.h"
#include "LogHelper.h"
#include "MainApp.h"
#include "Resources.h"
#include "WorkerThread.h"

#include "CNumber.h"
#include "CheckUpdatesCurl.h"
#include "GtkPlatform.h"
#include "Platform.h"
#include "World.h"
#include "vmxFileCommon.h"

#include <algorithm>
#include <memory>
#include <new>
#include <wx/artprov.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/helpbase.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>
#include <wx/statbox.h>
#include <wx/valgen.h>
#include <wx/valnum.h>
#include <wx/valtext.h>

namespace
{
// A number field: six decimals without trailing zeros, its comma read as the
// environment's numeric locale has it. A text that is not a number leaves its
// own member unchanged without stopping the transfer of the fields after it.
class NumberValidator : public DecimalNumberValidator
{
public:
    explicit NumberValidator(double* value) : DecimalNumberValidator(6, value) {}
    wxObject* Clone() const override { return new NumberValidator(*this); }
    bool TransferFromWindow() override
    {
        DecimalNumberValidator::TransferFromWindow();
        return true;
    }
};

// The program's busy cursor (the stock one until the program has loaded it).
const wxCursor* BusyCursor()
{
    const wxCursor& cursor = GetMainApp().busyCursor;
    return cursor.IsOk() ? &cursor : wxHOURGLASS_CURSOR;
}
} // namespace

const wxWindowID MainFrame::ID_STATUSBAR = wxNewId();
const wxWindowID MainFrame::ID_MENU_LICENCE = wxNewId();
const wxWindowID MainFrame::ID_MENU_CHECK_UPDATES = wxNewId();
const wxWindowID MainFrame::ID_BROWSE_TALISKA = wxNewId();
const wxWindowID MainFrame::ID_BROWSE_OBSTRUCTIONS = wxNewId();
const wxWindowID MainFrame::ID_BROWSE_SRTM = wxNewId();
const wxWindowID MainFrame::ID_BROWSE_CONTOUR = wxNewId();
const wxWindowID MainFrame::ID_FROM_FILE = wxNewId();
const wxWindowID MainFrame::ID_CHECK_DEM = wxNewId();
const wxWindowID MainFrame::ID_AMG = wxNewId();
const wxWindowID MainFrame::ID_DEM_ITUR = wxNewId();
const wxWindowID MainFrame::ID_DEM_TALISKA = wxNewId();
const wxWindowID MainFrame::ID_DEM_SRTM = wxNewId();
const wxWindowID MainFrame::ID_DEM_CONTOURS = wxNewId();
const wxWindowID MainFrame::ID_PROGRESS_TIMER = wxNewId();
const wxWindowID MainFrame::ID_WORKER_MESSAGE = wxNewId();
const wxWindowID MainFrame::ID_WORKER_EVENT = wxNewId();
const wxWindowID MainFrame::ID_SYSMENU_BASE = wxNewId();
const wxWindowID MainFrame::ID_SYSMENU_ABOUT = (MainFrame::ID_SYSMENU_BASE + 16) / 16 * 16;

wxBEGIN_EVENT_TABLE(MainFrame, wxFrame)
    EVT_MENU(wxID_EXIT, MainFrame::OnQuit)
    EVT_MENU(wxID_ABOUT, MainFrame::OnAbout)
    EVT_MENU(MainFrame::ID_SYSMENU_ABOUT, MainFrame::OnAbout)
    EVT_MENU(wxID_HELP, MainFrame::OnHelp)
    EVT_MENU(wxID_HELP_CONTEXT, MainFrame::OnHelpContext)
    EVT_MENU(MainFrame::ID_MENU_LICENCE, MainFrame::OnLicenceInfo)
    EVT_MENU(MainFrame::ID_MENU_CHECK_UPDATES, MainFrame::OnCheckUpdate)
    EVT_BUTTON(wxID_OK, MainFrame::OnOK)
    EVT_BUTTON(MainFrame::ID_BROWSE_TALISKA, MainFrame::OnBrowseTaliska)
    EVT_BUTTON(MainFrame::ID_BROWSE_OBSTRUCTIONS, MainFrame::OnBrowseObstruct)
    EVT_BUTTON(MainFrame::ID_BROWSE_SRTM, MainFrame::OnBrowseSRTM)
    EVT_BUTTON(MainFrame::ID_BROWSE_CONTOUR, MainFrame::OnBrowseContour)
    EVT_BUTTON(MainFrame::ID_FROM_FILE, MainFrame::OnFileButton)
    EVT_BUTTON(MainFrame::ID_CHECK_DEM, MainFrame::OnDEMButton)
    EVT_BUTTON(MainFrame::ID_AMG, MainFrame::OnAMGButton)
    EVT_BUTTON(wxID_CANCEL, MainFrame::OnQuit)
    EVT_BUTTON(wxID_HELP, MainFrame::OnHelp)
    EVT_COMMAND_RANGE(MainFrame::ID_DEM_ITUR, MainFrame::ID_DEM_CONTOURS, wxEVT_RADIOBUTTON,
                      MainFrame::OnDEMRadio)
    EVT_CLOSE(MainFrame::OnClose)
    EVT_CHAR_HOOK(MainFrame::OnCharHook)
    EVT_SHOW(MainFrame::OnShow)
    EVT_THREAD(MainFrame::ID_WORKER_EVENT, MainFrame::OnWorkerEvent)
    EVT_MENU(MainFrame::ID_WORKER_MESSAGE, MainFrame::OnMessage)
    EVT_IDLE(MainFrame::OnIdle)
    EVT_TIMER(MainFrame::ID_PROGRESS_TIMER, MainFrame::OnProgressTimer)
wxEND_EVENT_TABLE()

MainFrame::MainFrame()
{
    lastPath = wxStandardPaths::Get().GetAppDocumentsDir();
    helpContext = 0;

    const MainApp& app = GetMainApp();
    if (!Create(nullptr, wxID_ANY, app.appName, wxDefaultPosition, wxDefaultSize,
                wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxCLIP_CHILDREN))
        return;

    CreateControls();
    Bind(wxEVT_SIZE, &MainFrame::OnFrameSize, this);
    keyboard = std::make_unique<KeyboardKeeper>(this, executeButton);
    SetIcon(LoadResourceIcon("programicon"));
    SetTitle(app.appName);
    progressTimer.SetOwner(this, ID_PROGRESS_TIMER);
    notification = new wxNotificationMessage(app.appName, "message", this, wxICON_INFORMATION);

    LoadPreferences();

    // The saved source's button, its path row and the scan range; the other
    // path rows are disabled.
    switch (demType)
    {
    case DEM_TALISKA:
        radioTaliska->SetValue(true);
        break;
    case DEM_SRTM:
        radioSRTM->SetValue(true);
        break;
    case DEM_CONTOURS:
        radioContours->SetValue(true);
        break;
    default:
        radioITUR->SetValue(true);
        break;
    }
    EnableSourceControls(demType);
}

MainFrame::~MainFrame()
{
    delete notification;
}

void MainFrame::EnableSourceControls(int type)
{
    for (wxWindow* w : std::initializer_list<wxWindow*>{taliskaLabel, taliskaText, taliskaBrowse})
        w->Enable(type == DEM_TALISKA);
    for (wxWindow* w : std::initializer_list<wxWindow*>{srtmLabel, srtmText, srtmBrowse})
        w->Enable(type == DEM_SRTM);
    for (wxWindow* w : std::initializer_list<wxWindow*>{contourLabel, contourText, contourBrowse})
        w->Enable(type == DEM_CONTOURS);
    for (wxWindow* w :
         std::initializer_list<wxWindow*>{scanFromLabel, scanStartText, scanToLabel, scanEndText, scanEndUnits})
        w->Enable(type != DEM_CONTOURS);
}

wxMenu* MainFrame::CreateHelpMenu()
{
    wxMenu* menu = new wxMenu;
    menu->Append(wxID_HELP, "&View Help\tCtrl+F1", "Open help file");
    menu->AppendSeparator();
    menu->Append(ID_MENU_LICENCE, "&Licence", "View software licence information");
    menu->Append(ID_MENU_CHECK_UPDATES, "&Check for Updates...", "Check online for program updates");
    menu->AppendSeparator();
    menu->Append(wxID_ABOUT, "&About " + GetMainApp().appName + "...", "");
    return menu;
}

void MainFrame::CreateControls()
{
    wxMenuBar* menuBar = new wxMenuBar;
    menuBar->Append(CreateHelpMenu(), "&Help");
    SetMenuBar(menuBar);

    statusBar = new wxStatusBar(this, ID_STATUSBAR, wxSTB_DEFAULT_STYLE);
    const int widths[2] = {-1, 150};
    const int styles[2] = {wxSB_NORMAL, wxSB_NORMAL};
    statusBar->SetFieldsCount(2, widths);
    statusBar->SetStatusStyles(2, styles);
    SetStatusBar(statusBar);

    SetMinSize(wxSize(480, -1));

    const int W = std::max(80, GetTextExtent("888.888888..").GetWidth());
    const int L = std::max(60, GetTextExtent("Site Name:").GetWidth());
    const wxSize numberSize(W, -1);
    const wxSize labelSize(L, -1);

    panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    // The settings, above the button row; they scroll when the screen is too
    // short for them (FitToArea).
    settingsArea =
        new wxScrolledWindow(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxTAB_TRAVERSAL);
    wxBoxSizer* settings = new wxBoxSizer(wxVERTICAL);

    // ---- Digital Elevation Model ----
    wxStaticBoxSizer* demGroup = MakeGroup(settingsArea, "Digital Elevation Model:");
    const auto pathRow = [&](const wxString& caption, wxWindowID browseId, wxStaticText*& label,
                             wxTextCtrl*& text, wxButton*& browse) {
        label = new wxStaticText(settingsArea, wxID_ANY, caption);
        text = new wxTextCtrl(settingsArea, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                              wxTE_READONLY | wxTE_RIGHT);
        browse = new wxButton(settingsArea, browseId, "Browse...");
        wxBoxSizer* left = new wxBoxSizer(wxVERTICAL);
        left->Add(label, 0, wxLEFT | wxRIGHT | wxTOP, 5);
        left->Add(text, 0, wxEXPAND | wxALL, 5);
        wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(left, 1, wxEXPAND | wxLEFT, 15);
        row->Add(browse, 0, wxALIGN_BOTTOM | wxALL, 5);
        demGroup->Add(row, 0, wxEXPAND);
    };
    radioITUR = new wxRadioButton(settingsArea, ID_DEM_ITUR, DEMTypeNames[DEM_ITUR], wxDefaultPosition,
                                  wxDefaultSize, wxRB_GROUP);
    demGroup->Add(radioITUR, 0, wxALL, 5);
    radioTaliska = new wxRadioButton(settingsArea, ID_DEM_TALISKA, DEMTypeNames[DEM_TALISKA]);
    demGroup->Add(radioTaliska, 0, wxALL, 5);
    pathRow("Location of TALISKA Digital Elevation Files:", ID_BROWSE_TALISKA, taliskaLabel, taliskaText,
            taliskaBrowse);
    radioSRTM = new wxRadioButton(settingsArea, ID_DEM_SRTM, DEMTypeNames[DEM_SRTM]);
    demGroup->Add(radioSRTM, 0, wxALL, 5);
    pathRow("Location of .hgt DEM Files:", ID_BROWSE_SRTM, srtmLabel, srtmText, srtmBrowse);
    radioContours = new wxRadioButton(settingsArea, ID_DEM_CONTOURS, DEMTypeNames[DEM_CONTOURS]);
    demGroup->Add(radioContours, 0, wxALL, 5);
    pathRow("GIS Contour File Name:", ID_BROWSE_CONTOUR, contourLabel, contourText, contourBrowse);
    settings->Add(demGroup, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);

    // ---- Site Location ----
    wxStaticBoxSizer* siteGroup = MakeGroup(settingsArea, "Site Location:");
    wxFlexGridSizer* siteGrid = new wxFlexGridSizer(4);
    siteGrid->AddGrowableCol(3);
    const auto label = [&](const wxString& text, const wxSize& size = wxDefaultSize) {
        return new wxStaticText(settingsArea, wxID_ANY, text, wxDefaultPosition, size);
    };
    const auto number = [&]() {
        return new wxTextCtrl(settingsArea, wxID_ANY, wxString(), wxDefaultPosition, numberSize);
    };
    const int centred = wxALIGN_CENTER_VERTICAL | wxALL;
    latLabel = label("Latitude:", labelSize);
    latText = number();
    latUnits = label("deg.");
    fromFileButton = new wxButton(settingsArea, ID_FROM_FILE, "From File...");
    siteGrid->Add(latLabel, 0, centred, 5);
    siteGrid->Add(latText, 0, centred, 5);
    siteGrid->Add(latUnits, 0, centred, 5);
    siteGrid->Add(fromFileButton, 0, centred, 5);
    lonLabel = label("Longitude:");
    lonText = number();
    lonUnits = label("deg.");
    siteGrid->Add(lonLabel, 0, centred, 5);
    siteGrid->Add(lonText, 0, centred, 5);
    siteGrid->Add(lonUnits, 0, centred, 5);
    siteGrid->AddStretchSpacer();
    altLabel = label("Altitude:");
    altText = number();
    altUnits = label("metres");
    checkDEMButton = new wxButton(settingsArea, ID_CHECK_DEM, "Check DEM");
    siteGrid->Add(altLabel, 0, centred, 5);
    siteGrid->Add(altText, 0, centred, 5);
    siteGrid->Add(altUnits, 0, centred, 5);
    siteGrid->Add(checkDEMButton, 0, centred, 5);
    amgButton = new wxButton(settingsArea, ID_AMG, "AMG...");
    wxBoxSizer* siteRow = new wxBoxSizer(wxHORIZONTAL);
    siteRow->Add(siteGrid, 1, wxEXPAND);
    siteRow->Add(amgButton, 0, centred, 5);
    siteGroup->Add(siteRow, 0, wxEXPAND);
    siteNameLabel = label("Site Name:", labelSize);
    siteNameText = new wxTextCtrl(settingsArea, wxID_ANY, wxString(), wxDefaultPosition, wxSize(250, -1));
    wxBoxSizer* nameRow = new wxBoxSizer(wxHORIZONTAL);
    nameRow->Add(siteNameLabel, 0, centred, 5);
    nameRow->Add(siteNameText, 1, centred, 5);
    siteGroup->Add(nameRow, 0, wxEXPAND);
    settings->Add(siteGroup, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);

    // ---- Horizon Options ----
    wxStaticBoxSizer* horizonGroup = MakeGroup(settingsArea, "Horizon Options:");
    wxFlexGridSizer* horizonGrid = new wxFlexGridSizer(3);
    antennaLabel = label("Antenna Height:");
    antennaText = number();
    antennaUnits = label("metres above ground");
    horizonGrid->Add(antennaLabel, 0, centred, 5);
    horizonGrid->Add(antennaText, 0, centred, 5);
    horizonGrid->Add(antennaUnits, 0, centred, 5);
    scanFromLabel = label("DEM Scan:  from");
    scanStartText = number();
    scanToLabel = label("km (start), up to:");
    scanEndText = number();
    scanEndUnits = label("km (end)");
    horizonGrid->Add(scanFromLabel, 0, centred, 5);
    horizonGrid->Add(scanStartText, 0, centred, 5);
    wxBoxSizer* scanEnd = new wxBoxSizer(wxHORIZONTAL);
    scanEnd->Add(scanToLabel, 0, centred, 5);
    scanEnd->Add(scanEndText, 0, centred, 5);
    scanEnd->Add(scanEndUnits, 0, centred, 5);
    horizonGrid->Add(scanEnd, 0, wxALIGN_CENTER_VERTICAL);
    horizonGroup->Add(horizonGrid, 0);
    peaksCheck = new wxCheckBox(settingsArea, wxID_ANY, "Save GIS file of Horizon Peaks in addition to Horizon CSV.");
    horizonGroup->Add(peaksCheck, 0, wxALL, 10);
    settings->Add(horizonGroup, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);

    // ---- Other Obstructions File ----
    wxStaticBoxSizer* obstructionsGroup = MakeGroup(settingsArea, "Other Obstructions File:");
    obstructionsText = new wxTextCtrl(settingsArea, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                      wxTE_READONLY | wxTE_RIGHT);
    obstructionsBrowse = new wxButton(settingsArea, ID_BROWSE_OBSTRUCTIONS, "Browse...");
    wxBoxSizer* obstructionsRow = new wxBoxSizer(wxHORIZONTAL);
    obstructionsRow->Add(obstructionsText, 1, wxALIGN_CENTER_VERTICAL | wxALL, 10);
    obstructionsRow->Add(obstructionsBrowse, 0, wxALIGN_CENTER_VERTICAL | wxALL, 10);
    obstructionsGroup->Add(obstructionsRow, 0, wxEXPAND);
    settings->Add(obstructionsGroup, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);

    // ---- buttons ----
    buttonSizer = new wxStdDialogButtonSizer;
    executeButton = new wxButton(panel, wxID_OK, "Execute");
    quitButton = new wxButton(panel, wxID_CANCEL, "Quit");
    helpButton = new wxButton(panel, wxID_HELP);
    buttonSizer->AddButton(executeButton);
    buttonSizer->AddButton(quitButton);
    buttonSizer->AddButton(helpButton);
    buttonSizer->Realize();
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->Add(settingsArea, 1, wxEXPAND);
    column->Add(buttonSizer, 0, wxEXPAND | wxALL, 10);

    // ---- validators ----
    latText->SetValidator(NumberValidator(&lat));
    lonText->SetValidator(NumberValidator(&lon));
    altText->SetValidator(NumberValidator(&siteAlt));
    antennaText->SetValidator(NumberValidator(&antennaHeight));
    scanStartText->SetValidator(NumberValidator(&startKm));
    scanEndText->SetValidator(NumberValidator(&endKm));
    taliskaText->SetValidator(wxTextValidator(wxFILTER_NONE, &taliskaFolder));
    srtmText->SetValidator(wxTextValidator(wxFILTER_NONE, &srtmFolder));
    contourText->SetValidator(wxTextValidator(wxFILTER_NONE, &contourFile));
    obstructionsText->SetValidator(wxTextValidator(wxFILTER_NONE, &obstructionsFile));
    siteNameText->SetValidator(wxTextValidator(wxFILTER_NONE, &siteName));
    peaksCheck->SetValidator(wxGenericValidator(&savePeaks));

    MakeBold(executeButton);
    MakeBold(quitButton);

    settingsArea->SetSizer(settings);
    panel->SetSizer(column);
    wxBoxSizer* frameSizer = new wxBoxSizer(wxVERTICAL);
    frameSizer->Add(panel, 1, wxEXPAND);
    SetSizer(frameSizer);
    FitToArea(ScreenArea(this));
}

void MainFrame::FitToArea(const wxRect& area)
{
    // The size events of this fit find whether it knew the frame.
    fittedWithFrame = WindowFrameSize(this) != wxSize();
    // The settings at their full height, without scrolling.
    settingsArea->SetScrollRate(0, 0);
    settingsArea->SetMinSize(wxDefaultSize);
    settingsArea->InvalidateBestSize();
    // Too tall for the area (the framework would only cut the window off at
    // the screen's edge): the settings give up the height that is too much,
    // down to a few rows, and scroll; the button row stays below them.
    const int tooMuch = ClientToWindowSize(GetSizer()->GetMinSize()).GetHeight() - area.height;
    if (tooMuch > 0)
    {
        const wxSize full = settingsArea->GetSizer()->GetMinSize();
        const int scrollBar = std::max(0, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this));
        settingsArea->SetMinSize(
            wxSize(full.GetWidth() + scrollBar, std::max(full.GetHeight() - tooMuch, 4 * GetCharHeight())));
        settingsArea->SetScrollRate(0, GetCharHeight());
    }
    settingsArea->FitInside();
    GetSizer()->SetSizeHints(this);
    if (GetSize().GetWidth() < 480)
        SetSize(480, GetSize().GetHeight());
    // Centred in the area, and inside it where it fits.
    SetPosition(PlacedInside(GetSize(), area, area));
}

void MainFrame::OnFrameSize(wxSizeEvent& event)
{
    event.Skip();
    if (!fittedWithFrame && WindowFrameSize(this) != wxSize())
        FitToArea(ScreenArea(this));
}

// ---------------------------------------------------------------------------
// Handlers

void MainFrame::OnQuit(wxCommandEvent&)
{
    Close(false);
}

void MainFrame::OnClose(wxCloseEvent& event)
{
    if (IsWorkerRunning())
    {
        if (event.CanVeto())
        {
            LOG_WARNING("MainFrame::OnClose", "%s",
                        "A horizon calculation is still running.\n"
                        "Press Cancel in the progress window, wait for it to stop, then close the program.");
            event.Veto();
            return;
        }
        // The window must go: stop the job and let it finish with the frame
        // before the frame is destroyed. Only the job's own end is waited for;
        // no events are handled meanwhile.
        {
            wxCriticalSectionLocker lock(cancelLock);
            cancelRequested = true;
        }
        {
            wxMutexLocker lock(runLock);
            while (workerRunning)
                runEnded.Wait();
        }
        // The finished event will never be handled: tidy up what it would have.
        progressTimer.Stop();
        CloseProgressDialog();
        if (wxIsBusy())
            wxEndBusyCursor();
    }

    // The notification object goes first: a notification would be withdrawn
    // with it, so a failure to save is logged instead and shown before the
    // window closes.
    if (notification)
    {
        if (notificationShown)
            notification->Close();
        delete notification;
        notification = nullptr;
    }
    // What was typed since a handler last read the controls is kept too.
    TransferDataFromWindow();
    SavePreferences();
    wxLog::FlushActive();
    event.Skip();
}

void MainFrame::OnAbout(wxCommandEvent&)
{
    const MainApp& app = GetMainApp();
    AboutDialog about(this, app.appName, app.versionText, app.noticeText, app.buildSuffix, app.creditText);
    about.ShowModal();
}

namespace
{
// Shows a help section, else the help index.
void ShowSection(int section)
{
    wxHelpControllerBase* help = GetMainApp().helpController;
    if (help && !help->DisplaySection(section))
        help->DisplaySection(-1);
}
} // namespace

void MainFrame::OnHelp(wxCommandEvent&)
{
    TransferDataFromWindow();
    ShowSection(1);
}

void MainFrame::OnLicenceInfo(wxCommandEvent&)
{
    ShowSection(2);
}

void MainFrame::OnCheckUpdate(wxCommandEvent&)
{
    const MainApp& app = GetMainApp();
    const auto noUpdates = [] { LOG_MESSAGE("MainFrame::OnCheckUpdate", "%s", "No updates found."); };
    const auto upToDate = [&app] { LOG_MESSAGE("MainFrame::OnCheckUpdate", "%s is up to date.", app.appName); };

    wxString online;
    bool found;
    {
        wxBusyCursor busy(BusyCursor());
        found = CheckUpdates::GetVersion(app.appName, &online);
    }
    if (!found)
        return noUpdates();
    if (online == app.version)
        return upToDate();
    // Versions compare as decimal numbers (2.10 is 2.1), read with a full
    // stop whatever the user's locale.
    double current = 0, latest = 0;
    if (!ParseNumber(app.version, current) || !ParseNumber(online, latest))
        return noUpdates();
    if (latest <= current)
        return upToDate();

    wxMessageDialog ask(this,
                        wxString::Format("A newer version of %s (%s) is available.\n\n"
                                         "Do you want to go online to download it?\n",
                                         app.appName, online),
                        "Update Available", wxYES_NO);
    if (ask.ShowModal() != wxID_YES)
        return;
    bool opened;
    {
        // The framework's own message would only repeat ours.
        wxLogNull quiet;
        opened = wxLaunchDefaultBrowser(app.homeUrl);
    }
    if (!opened)
        LOG_ERROR("MainFrame::OnCheckUpdate", "Failed to open link in browser:\n%s\n", app.homeUrl);
}

void MainFrame::OnHelpContext(wxCommandEvent&)
{
    if (helpContext == 0)
    {
        if (wxHelpControllerBase* help = GetMainApp().helpController)
            help->DisplayContents();
    }
    else if (helpContext >= 1 && helpContext <= 5)
        ShowSection(helpContext);
    else
        LOG_ERROR("MainFrame::OnHelpContext", "Unknown Help Topic %i.", helpContext);
}

void MainFrame::OnShow(wxShowEvent& event)
{
    if (event.IsShown())
    {
        Raise();
        TransferDataToWindow();
        Refresh();
    }
    event.Skip();
}

void MainFrame::OnCharHook(wxKeyEvent& event)
{
    // While the Help menu is open GTK gives the keys that the menu leaves to
    // the menu bar; they stay the menu's (Esc closes the menu, not the window).
    // The event object may be of any class: its class is asked, never cast.
    const wxObject* source = event.GetEventObject();
    const bool fromMenuBar = source && source->IsKindOf(wxCLASSINFO(wxMenuBar));
    if (IsEnabled() && !fromMenuBar)
    {
        const int key = event.GetKeyCode();
        const int modifiers = event.GetModifiers();
        if (key == WXK_ESCAPE)
        {
            wxQueueEvent(GetEventHandler(), new wxCommandEvent(wxEVT_MENU, wxID_EXIT));
            return;
        }
        // F1 is the context help and Ctrl+F1 the menu's View Help. Ctrl+F1 is
        // taken here: the control with the focus would keep it (GTK binds it
        // to the control's tooltip) before the menu's accelerator is asked.
        if (key == WXK_F1 && (modifiers == wxMOD_NONE || modifiers == wxMOD_CONTROL))
        {
            const int command = modifiers == wxMOD_CONTROL ? wxID_HELP : wxID_HELP_CONTEXT;
            wxQueueEvent(GetEventHandler(), new wxCommandEvent(wxEVT_MENU, command));
            return;
        }
    }
    event.Skip();
}

void MainFrame::OnDEMRadio(wxCommandEvent& event)
{
    TransferDataFromWindow();
    const int type = event.GetId() - ID_DEM_ITUR;
    if (type >= DEM_ITUR && type <= DEM_CONTOURS)
    {
        demType = type;
        EnableSourceControls(type);
    }
    event.Skip();
}

// ---------------------------------------------------------------------------
// Site and source entry: the Browse buttons, From File..., Check DEM and
// AMG...

namespace
{
const char* const kTaliskaFilter = "BIN Files (*.bin)|*.bin||";
const char* const kSeaLevelOffer =
    "\nSelect OK to use altitude=0 (sea level), or\nSelect CANCEL to keep current altitude.\n";
const char* const kNewAltitudeOffer = "Select OK to accept new altitude, or\nSelect CANCEL to keep current altitude.\n";
// AMG... when no height was found for the new site.
const char* const kSeaLevelSet = "The altitude is set to 0 metres.\n\nDo you want to use this altitude?\n";
} // namespace

void MainFrame::BeginEntry(const char* func)
{
    TransferDataFromWindow();
    LOG_STATUS(func, this, "");
}

void MainFrame::OnBrowseTaliska(wxCommandEvent&)
{
    BeginEntry("MainFrame::OnBrowseTaliska");
    // Closed whether or not another folder is chosen: Check DEM and the run
    // open it again.
    pathProfile.CloseDEM();
    wxString folder = taliskaFolder;
    wxString fileName = TALISKA_FILE_NAME;
    wxString extension;
    if (vmFileCommon::ChooseInFile(this, folder, kTaliskaFilter, fileName, extension, "Locate TALISKA.BIN File...") ==
        wxID_OK)
    {
        const wxString chosenFolder = vmFileCommon::GetFolder(fileName);
        if (!FindTaliskaFile(chosenFolder).empty())
            taliskaFolder = chosenFolder;
        else
            LOG_ERROR("MainFrame::OnBrowseTaliska", "Error!\nFile \"TALISKA.BIN\" not found in selected folder.");
    }
    TransferDataToWindow();
}

void MainFrame::OnBrowseSRTM(wxCommandEvent&)
{
    BeginEntry("MainFrame::OnBrowseSRTM");
    // The profile gets the folder when Check DEM or a run needs it.
    if (vmFileCommon::ChooseDir(this, srtmFolder, "Select Folder where SRTM .hgt files are stored", true) == wxID_OK)
        LOG_STATUS("MainFrame::OnBrowseSRTM", this, "Set SRTM Storage Folder.");
    TransferDataToWindow();
}

void MainFrame::BrowseGISFile(const char* func, wxString& field, const wxString& title)
{
    BeginEntry(func);
    // Browse and then Cancel takes the file out of the run.
    field.clear();
    wxString fileName, extension;
    if (vmFileCommon::ChooseInFile(this, lastPath, MapListInputFilter, fileName, extension, title) == wxID_OK)
        field = fileName;
    TransferDataToWindow();
}

void MainFrame::OnBrowseContour(wxCommandEvent&)
{
    BrowseGISFile("MainFrame::OnBrowseContour", contourFile, "Choose DEM Contour File...");
}

void MainFrame::OnBrowseObstruct(wxCommandEvent&)
{
    BrowseGISFile("MainFrame::OnBrowseObstruct", obstructionsFile, "Choose Obstructions File...");
}

void MainFrame::OnFileButton(wxCommandEvent&)
{
    BeginEntry("MainFrame::OnFileButton");
    MapList sites;
    wxString fileName, extension;
    if (vmFileCommon::ChooseInFile(this, lastPath, MapListInputFilter, fileName, extension,
                                   "Choose a Site List file:") == wxID_OK)
    {
        bool loaded;
        {
            wxBusyCursor busy(BusyCursor());
            loaded = sites.LoadFile(fileName); // a failure has been logged
        }
        if (loaded)
        {
            CitySelectDlg picker(this, wxID_ANY, "Select City:");
            picker.mapList = &sites;
            picker.fileName = vmFileCommon::GetFullName(fileName);
            if (picker.ShowModal() == wxID_OK && picker.picked)
            {
                lat = picker.pickedLat;
                lon = picker.pickedLon;
                siteName = picker.pickedName;
                if (picker.pickedAlt > ALT_NO_DATA)
                    siteAlt = picker.pickedAlt;
                else
                {
                    LOG_WARNING("MainFrame::OnFileButton", "%s",
                                "Warning: Input file does not provide altitude AMSL for the selected location.\n\n"
                                "Please enter a value manually or use CheckDEM.\n");
                    siteAlt = 0.0;
                }
            }
        }
    }
    sites.clear();
    TransferDataToWindow();
}

wxString MainFrame::LookUpSiteAltitude(int type, double& altitude)
{
    // The window takes longitudes from -360 to 360; every source is asked
    // for the point as a run's samples name it.
    const double siteLon = FoldLongitude(lon);
    altitude = ALT_NO_DATA;
    if (type == DEM_TALISKA || type == DEM_SRTM)
    {
        // A Taliska grid file stays open for the next lookup or run.
        const bool opened =
            type == DEM_TALISKA ? pathProfile.LoadDEM(taliskaFolder) : pathProfile.SetHGTPath(srtmFolder);
        // A tile file there that cannot be read is found before the lookup
        // and named in the question rather than reported on its own.
        if (opened && type == DEM_SRTM)
            pathProfile.GetUnreadableHGTFiles(lat, lat, siteLon, siteLon);
        if (opened)
        {
            altitude = pathProfile.GetAltitude(lat, siteLon, type);
            if (pathProfile.IsDEMReady(type))
                return DEMTypeNames[type];
        }
    }
    else
    {
        pathProfile.Reset();
        if (pathProfile.IsDEMReady(DEM_ITUR))
        {
            altitude = TopoGrid.GetAltitudeKm(lat, siteLon) * 1000.0;
            return DEMTypeNames[DEM_ITUR];
        }
    }
    altitude = ALT_NO_DATA;
    return wxString();
}

wxString MainFrame::LookUpContourAltitude(double& altitude)
{
    const char* const func = "MainFrame::OnDEMButton";
    const double siteLon = FoldLongitude(lon);
    altitude = ALT_NO_DATA;
    LOG_STATUS(func, this, "Loading contour file, please wait...");
    if (statusBar)
        statusBar->Update();
    wxBusyCursor busy(BusyCursor());
    MapList contours;
    if (!contours.LoadFile(contourFile))
        LOG_ERROR(func, "Failed to load File:\n%s", contourFile);
    else if (contours.empty())
        LOG_ERROR(func, "Contour file contains no valid data.");
    else if (!contours.HasAltitude())
        LOG_ERROR(func, "Contour file contains no altitude data.");
    else if (contours.GetNearestAltitude(lat, siteLon, altitude))
        return DEMTypeNames[DEM_CONTOURS];
    else
        LOG_ERROR(func, "Specified location outside Contour file range.");
    altitude = ALT_NO_DATA;
    return wxString();
}

wxString MainFrame::NoHeightReport(const wxString& name, int type, double altitude)
{
    // The tiles are named as the lookup named them.
    const double siteLon = FoldLongitude(lon);
    if (altitude <= ALT_NO_DATA)
        // The source has the position but no height for it (an SRTM void).
        return name + " reports no altitude for these coordinates.\n";
    if (altitude > ALT_OUT_OF_MAP)
        return wxString();
    if (type == DEM_SRTM)
    {
        const wxString unreadable = pathProfile.hgtList.UnreadableReason(lat, siteLon);
        if (!unreadable.empty())
            return name + " cannot read the tile of these coordinates:\n" +
                   UnreadableTileLines({{HGTList::GetTileName(lat, siteLon) + ".hgt", unreadable}});
    }
    wxString report = name + " reports coordinates \"OUT OF MAP\".\n";
    if (type == DEM_SRTM)
    {
        const wxArrayString missing = pathProfile.GetMissingHGTFiles(lat, lat + 0.1, siteLon, siteLon + 0.1);
        if (!missing.empty())
            report += "(missing: " + missing[0] + ")\n";
    }
    return report;
}

void MainFrame::OnDEMButton(wxCommandEvent&)
{
    const char* const func = "MainFrame::OnDEMButton";
    BeginEntry(func);
    // The site the window shows, or nothing is looked up.
    if (!ReadNumberFields(func, false))
        return;
    double altitude = 0.0;
    wxString name;
    if (demType == DEM_CONTOURS && !contourFile.empty() && wxFileName::FileExists(contourFile))
    {
        wxMessageDialog ask(this,
                            "You have selected User Supplied Contour File as your DEM.\n"
                            "Searching for nearest contour may take time.\n"
                            "Do you want to check ITU-R DEM instead?\n",
                            "Please confirm", wxYES_NO | wxCANCEL | wxICON_WARNING);
        ask.SetYesNoLabels(_("&ITU-R DEM"), _("&Contour File"));
        switch (ask.ShowModal())
        {
        case wxID_YES:
            name = LookUpSiteAltitude(DEM_ITUR, altitude);
            break;
        case wxID_NO:
            name = LookUpContourAltitude(altitude);
            break;
        default: // Cancel: nothing is looked up
            break;
        }
    }
    else
        name = LookUpSiteAltitude(demType, altitude);
    LOG_STATUS(func, this, "");
    // No source answered: its reasons, if any, have been logged.
    if (name.empty())
        return;

    const wxString report = NoHeightReport(name, demType, altitude);
    wxString question;
    if (!report.empty())
    {
        altitude = 0.0;
        question = report + kSeaLevelOffer;
    }
    else
        question = name + wxFormatC(" reports altitude %1.0fm.\n\n", altitude) + kNewAltitudeOffer;
    if (wxMessageBox(question, "Altitude Selection", wxOK | wxCANCEL | wxICON_QUESTION, nullptr) == wxOK)
    {
        siteAlt = altitude;
        TransferDataToWindow();
    }
}

void MainFrame::OnAMGButton(wxCommandEvent&)
{
    BeginEntry("MainFrame::OnAMGButton");
    // F1 in the dialog shows the page on AMG entry.
    helpContext = 4;
    AMGEntryDlg entry(this, wxID_ANY, "Enter AMG Coordinates");
    if (entry.ShowModal() == wxID_OK && entry.pointSet == 1)
    {
        lat = entry.lat;
        lon = entry.lon;
        siteAlt = ALT_NO_DATA;
        siteName.clear();
        // Contours are estimated from the ITU-R grid.
        const int type = (demType == DEM_TALISKA || demType == DEM_SRTM) ? demType : DEM_ITUR;
        const wxString source = LookUpSiteAltitude(type, siteAlt);
        // A source without a height for the site says so as Check DEM would.
        const wxString report = source.empty() ? wxString() : NoHeightReport(source, type, siteAlt);
        if (siteAlt <= ALT_OUT_OF_MAP)
            siteAlt = 0.0;
        wxString question;
        if (source.empty())
            question = "No source can estimate the altitude: " + DEMTypeNames[type] + " could not be used.\n" +
                       kSeaLevelSet;
        else if (!report.empty())
            question = report + kSeaLevelSet;
        else
            question = "The estimated altitude from " + source + wxFormatC(" is %1.0f metres.\n", siteAlt) +
                       "\nDo you want to use this altitude?\n";
        wxMessageDialog ask(this, question, "Altitude Estimate", wxYES_NO);
        // Any answer but Yes gives 0, not the altitude of before.
        if (ask.ShowModal() != wxID_YES)
            siteAlt = 0.0;
    }
    helpContext = 0;
    TransferDataToWindow();
}

// ---------------------------------------------------------------------------
// Notifications and the running job

void MainFrame::DoNotify(wxString message, int flags, int timeoutSeconds)
{
    if (!wxThread::IsMain())
    {
        CallAfter([this, message, flags, timeoutSeconds] { DoNotify(message, flags, timeoutSeconds); });
        return;
    }
    if (notification)
    {
        notification->SetMessage(message);
        notification->SetFlags(flags);
        // Without a notification service (no desktop session) a warning
        // still reaches the user through the log.
        if (notification->Show(timeoutSeconds))
        {
            notificationShown = true;
            return;
        }
    }
    if (flags == wxICON_WARNING)
        LOG_WARNING("MainFrame::DoNotify", "%s", message);
}

void MainFrame::SetWorkerRunning(bool running)
{
    wxMutexLocker lock(runLock);
    workerRunning = running;
    if (!running)
        runEnded.Broadcast();
}

bool MainFrame::IsWorkerRunning()
{
    wxMutexLocker lock(runLock);
    return workerRunning;
}

// ---------------------------------------------------------------------------
// Preferences

namespace
{
const int kNotifyWarning = wxICON_WARNING;
const int kNotifySeconds = 5;

std::unique_ptr<wxFileConfig> OpenPreferences(const wxString& fileName)
{
    const MainApp& app = GetMainApp();
    std::unique_ptr<wxFileConfig> config(new (std::nothrow) wxFileConfig(
        app.appName, app.vendorName, fileName, wxString(), wxCONFIG_USE_LOCAL_FILE, wxConvAuto()));
    // Written only by an explicit Flush, whose result is checked.
    if (config)
        config->DisableAutoSave();
    return config;
}

// A number stored with a full stop; a missing or non-numeric entry leaves
// the value as it is.
void ReadNumber(wxFileConfig& config, const wxString& key, double& value)
{
    wxString text;
    double number = 0.0;
    if (config.Read(key, &text) && ParseNumber(text, number))
        value = number;
}
} // namespace

wxString MainFrame::PreferencesFile()
{
    wxString base;
    if (!wxGetEnv("XDG_CONFIG_HOME", &base) || !base.StartsWith("/"))
        base = wxGetHomeDir() + "/.config";
    const wxString& app = GetMainApp().appName;
    return wxFileName(base + "/" + app, app + ".ini").GetFullPath();
}

void MainFrame::LoadPreferences()
{
    const wxString fileName = PreferencesFile();
    if (fileName.empty() || !wxFileName(fileName).IsOk() || !wxFileName::FileExists(fileName))
        return;
    std::unique_ptr<wxFileConfig> config = OpenPreferences(fileName);
    if (!config)
        return;

    lastPath = config->Read("INIT/LAST_PATH", lastPath);
    lastPath = vmFileCommon::CheckFolder(lastPath);

    taliskaFolder = config->Read("INIT/TALISKA_PATH", wxString());
    if (!taliskaFolder.empty() && FindTaliskaFile(taliskaFolder).empty())
    {
        DoNotify("File \"TALISKA.BIN\" not found in specified folder.\n" + taliskaFolder, kNotifyWarning,
                 kNotifySeconds);
        taliskaFolder.clear();
    }

    srtmFolder.clear();
    srtmFolder = config->Read("INIT/SRTM_PATH", srtmFolder);
    if (!srtmFolder.empty() && !wxFileName::DirExists(srtmFolder))
        srtmFolder.clear();

    long type = 0;
    config->Read("INIT/DEMtype", &type, 0L);
    demType = (type < DEM_ITUR || type > DEM_CONTOURS) ? DEM_ITUR : static_cast<int>(type);

    ReadNumber(*config, "Profile/Lat", lat);
    ReadNumber(*config, "Profile/Lon", lon);
    ReadNumber(*config, "Profile/Alt", siteAlt);
    ReadNumber(*config, "Profile/AntHeight", antennaHeight);
    ReadNumber(*config, "Profile/StartDist", startKm);
    ReadNumber(*config, "Profile/HorDist", endKm);
    siteName = config->Read("Profile/SName", siteName);
    config->Read("Profile/PeaksFile", &savePeaks, savePeaks);
}

bool MainFrame::SavePreferences()
{
    const auto fail = [this](const char* code) {
        DoNotify(wxString("Unable to save preferences. (") + code + ")", kNotifyWarning, kNotifySeconds);
        return false;
    };
    const wxString fileName = PreferencesFile();
    std::unique_ptr<wxFileConfig> config = OpenPreferences(fileName);
    if (!config)
        return fail("E4");
    const wxFileName file(fileName);
    if (fileName.empty() || !file.IsOk() || !file.IsAbsolute())
        return fail("E3");
    const wxString folder = file.GetPath();
    if (!wxFileName::DirExists(folder))
        wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL);
    if (!wxFileName::DirExists(folder))
        return fail("E2");

    if (!config->Write("INIT/LAST_PATH", lastPath))
        return fail("E1");
    config->Write("INIT/TALISKA_PATH", taliskaFolder);
    config->Write("INIT/SRTM_PATH", srtmFolder);
    config->Write("INIT/DEMtype", static_cast<long>(demType));
    config->Write("Profile/Lat", wxFormatC("%8.6f", lat));
    config->Write("Profile/Lon", wxFormatC("%8.6f", lon));
    config->Write("Profile/Alt", wxFormatC("%5.3f", siteAlt));
    config->Write("Profile/SName", siteName);
    config->Write("Profile/AntHeight", wxFormatC("%5.3f", antennaHeight));
    config->Write("Profile/StartDist", wxFormatC("%5.3f", startKm));
    config->Write("Profile/HorDist", wxFormatC("%5.3f", endKm));
    config->Write("Profile/PeaksFile", savePeaks);

    // The file on disk is what counts: a write that fails (disk full, no
    // permission) is reported like the other failures. The framework's own
    // messages about it would only repeat ours.
    bool flushed;
    {
        wxLogNull quiet;
        flushed = config->Flush();
    }
    if (!flushed)
        return fail("E1");
    return true;
}

// ---------------------------------------------------------------------------
// The horizon run: Execute, the job, its progress and its result

namespace
{
const char* const kCSVWildcard = "Comma Separated (*.csv)|*.csv||";
const int kProgressTickMs = 200;
// The progress dialog is never given its maximum: there it would wait for
// the user inside the update, with the job's locks held. The job's finished
// event closes it.
const int kProgressShownAtMost = 99;

// The last path component without its last extension.
wxString BareName(const wxString& path)
{
    return vmFileCommon::StripExtension(vmFileCommon::GetFullName(path));
}
} // namespace

bool MainFrame::ReadNumberFields(const char* func, bool wholeRun)
{
    struct Field
    {
        wxTextCtrl* text;
        double* value;
        const char* name;
        bool used;
    };
    // The scan range is not used (and its fields are disabled) for contours.
    const bool scan = wholeRun && demType != DEM_CONTOURS;
    const Field fields[] = {
        {latText, &lat, "Latitude", true},
        {lonText, &lon, "Longitude", true},
        {altText, &siteAlt, "Altitude", wholeRun},
        {antennaText, &antennaHeight, "Antenna Height", wholeRun},
        {scanStartText, &startKm, "DEM Scan start", scan},
        {scanEndText, &endKm, "DEM Scan end", scan},
    };
    // The value is the one the field shows, read as its validator reads it: a
    // text that is no number would otherwise leave an older value in place.
    for (const Field& field : fields)
    {
        double value = 0.0;
        if (!field.used)
            continue;
        if (!ReadFieldNumber(field.text->GetValue(), value))
        {
            LOG_ERROR(func, "Error: %s is not a number.", field.name);
            return false;
        }
        *field.value = value;
    }
    if (!(lat >= -90.0 && lat <= 90.0))
    {
        LOG_ERROR(func, "Error: Latitude must lie between -90 and 90 degrees.");
        return false;
    }
    if (!(lon >= -360.0 && lon <= 360.0))
    {
        LOG_ERROR(func, "Error: Longitude must lie between -360 and 360 degrees.");
        return false;
    }
    return true;
}

void MainFrame::OnOK(wxCommandEvent&)
{
    TransferDataFromWindow();
    LOG_STATUS("MainFrame::OnOK", this, "%s", "");

    switch (demType)
    {
    case DEM_TALISKA:
        if (taliskaFolder.empty() || FindTaliskaFile(taliskaFolder).empty())
        {
            LOG_ERROR("MainFrame::OnOK",
                      "Error: A valid Location of TALISKA Digital Elevation Files has not been provided.");
            return;
        }
        break;
    case DEM_SRTM:
        if (srtmFolder.empty() || !wxFileName::DirExists(srtmFolder))
        {
            LOG_ERROR("MainFrame::OnOK", "Error: A valid Location of SRTM .hgt files has not been provided.");
            return;
        }
        break;
    case DEM_CONTOURS:
        if (contourFile.empty() || !wxFileName::FileExists(contourFile))
        {
            LOG_ERROR("MainFrame::OnOK", "Error: A valid GIS Contour file has not been provided.");
            return;
        }
        break;
    default:
        break;
    }
    if (!ReadNumberFields("MainFrame::OnOK", true))
        return;

    // The proposed name: site, source, contour file, obstructions file.
    wxString name = vmFileCommon::MakeSafeFileName((siteName.empty() ? wxString("Test Site") : siteName) +
                                                   "-Horizon");
    switch (demType)
    {
    case DEM_TALISKA:
        name += "-Taliska";
        break;
    case DEM_SRTM:
        name += "-SRTMDEM";
        break;
    case DEM_CONTOURS:
        name += "-Contours";
        break;
    default:
        name += "-ITUR";
        break;
    }
    if (demType == DEM_CONTOURS && !contourFile.empty())
        name = vmFileCommon::MakeSafeFileName(name + "-" + BareName(contourFile));
    if (!obstructionsFile.empty())
        name = vmFileCommon::MakeSafeFileName(name + "+" + BareName(obstructionsFile));

    wxString extension = "csv";
    if (vmFileCommon::ChooseOutFile(this, lastPath, kCSVWildcard, name, extension,
                                    "Select Horizon Profile CSV Output File Name...", true) != wxID_OK)
        return;
    csvFile = name;
    peaksFile.clear();
    // The peaks map never goes into the CSV file itself (it would replace
    // the horizon): that choice is refused and the chooser opens again.
    while (savePeaks)
    {
        wxString peaks = BareName(csvFile) + "." + MapListExtension;
        wxString peaksExtension = MapListExtension;
        if (vmFileCommon::ChooseOutFile(this, lastPath, MapListOutputFilter, peaks, peaksExtension,
                                        "Select Horizon Peaks Map Output File...", true) != wxID_OK)
            break;
        if (!SameFile(peaks, csvFile))
        {
            peaksFile = peaks;
            break;
        }
        LOG_ERROR("MainFrame::OnOK",
                  "The horizon peaks map cannot be saved in the horizon CSV file:\n%s\n\n"
                  "Please choose another file for the peaks map.",
                  peaks);
        wxLog::FlushActive();
    }

    LOG_STATUS("MainFrame::OnOK", this, "%s", "Calculating...");
    SavePreferences();
    wxBeginBusyCursor(BusyCursor());
    StartWorker();
}

void MainFrame::AbandonWorker(WorkerThread* job, bool created, bool report)
{
    if (report)
        LOG_ERROR("MainFrame::StartWorker", "Can't create thread!");
    if (created)
    {
        // Its system thread waits to be run: told to end instead, it frees
        // the object itself, on that thread.
        job->ReleaseMaps();
        job->Delete();
    }
    else
        delete job;
    if (wxIsBusy())
        wxEndBusyCursor();
    // Nothing is calculating.
    LOG_STATUS("MainFrame::StartWorker", this, "%s", "");
}

void MainFrame::StartWorker()
{
    WorkerThread* job = new WorkerThread(this);
    if (job->Create() != wxTHREAD_NO_ERROR)
    {
        AbandonWorker(job, false, true);
        return;
    }

    // No job runs yet: no locks.
    workerMessage.clear();
    workerWarningsOnly = false;
    cancelRequested = false;
    progressPercent = 0;

    job->demType = demType;
    job->taliskaFolder = taliskaFolder;
    job->pathProfile = &pathProfile;
    if (demType == DEM_SRTM)
        pathProfile.SetHGTPath(srtmFolder);
    job->lat = lat;
    job->lon = lon;
    job->startKm = startKm;
    job->endKm = endKm;
    job->siteAlt = siteAlt;
    job->antennaHeight = antennaHeight;
    job->obstructionsFile = obstructionsFile;
    job->contourFile = contourFile;
    job->csvFile = csvFile;
    job->peaksFile = peaksFile;

    if (demType == DEM_SRTM && ConfirmMissingHGT() != wxID_OK)
    {
        AbandonWorker(job, true, false);
        return;
    }

    progressDialog = new wxGenericProgressDialog("Progress", "Processing...\n\nPlease wait or press [Cancel]\n", 100,
                                                 this,
                                                 wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_ELAPSED_TIME |
                                                     wxPD_ESTIMATED_TIME | wxPD_REMAINING_TIME);
    progressDialog->SetIcon(LoadResourceIcon("programicon"));
    SetWorkerRunning(true);
    if (WorkerThread::runThread(job) != wxTHREAD_NO_ERROR)
    {
        SetWorkerRunning(false);
        CloseProgressDialog();
        AbandonWorker(job, true, true);
        return;
    }
    progressTimer.StartOnce(kProgressTickMs);
}

namespace
{
// The closing lines without the blank that starts each of them.
wxString ClosingLines(wxString closing)
{
    closing.Replace("\n ", "\n");
    return closing.Trim(false);
}
} // namespace

TileQuestionDialog::TileQuestionDialog(wxWindow* parent, const std::vector<Section>& sections,
                                       const wxString& closing, const wxRect& area)
    : ListMessageDialog(parent, "Please confirm", wxART_WARNING, sections, ClosingLines(closing),
                        {{wxID_OK, _("&Proceed")}, {wxID_CANCEL, wxString()}, {wxID_HELP, wxString()}}, wxID_OK,
                        area)
{
    // Each list as its box shows it.
    for (size_t i = 0; i < sections.size(); ++i)
        message += sections[i].heading + "\n\n" + Lists()[i]->GetValue() + "\n\n";
    message += closing;
}

int MainFrame::ConfirmMissingHGT()
{
    if (!pathProfile.IsDEMReady(DEM_SRTM))
        return wxID_OK;

    double north, east, south, west, lat2, lon2, backAzimuth;
    CWorld::VincentyDirect(lat, lon, 0.0, endKm, north, lon2, backAzimuth);
    CWorld::VincentyDirect(lat, lon, 90.0, endKm, lat2, east, backAzimuth);
    CWorld::VincentyDirect(lat, lon, 180.0, endKm, south, lon2, backAzimuth);
    CWorld::VincentyDirect(lat, lon, 270.0, endKm, lat2, west, backAzimuth);

    // A circle across the 180 degree meridian reaches east past it: the
    // tiles there are named as a lookup there names them (181 E is W179).
    if (west > east)
        east += 360.0;
    wxArrayString missing = pathProfile.GetMissingHGTFiles(south, north, west, east);
    // Tiles that are there but cannot be read are taken as sea level too, so
    // they are named as well, each with why.
    const std::vector<UnreadableTile> unreadable = pathProfile.GetUnreadableHGTFiles(south, north, west, east);
    if (missing.empty() && unreadable.empty())
        return wxID_OK;

    // In the order of their characters.
    missing.Sort();
    std::vector<TileQuestionDialog::Section> sections;
    if (!missing.empty())
    {
        wxString joined;
        for (size_t i = 0; i < missing.size(); ++i)
            joined += (i ? ", " : "") + missing[i];
        sections.push_back({"Missing HGT files:", joined});
    }
    wxString closing;
    if (unreadable.empty())
        closing = " Click Proceed, if missing files are all sea level tiles.\n Click Cancel to stop and locate the "
                  "missing files.";
    else
    {
        sections.push_back({"HGT files that cannot be read:", UnreadableTileLines(unreadable)});
        closing = " Click Proceed to take all these tiles as sea level.\n Click Cancel to stop and mend the files.";
    }
    TileQuestionDialog dialog(this, sections, closing);
    const int answer = dialog.ShowModal();
    if (answer == wxID_HELP)
    {
        ShowSection(5);
        return wxID_CANCEL;
    }
    return answer;
}

void MainFrame::OnProgressTimer(wxTimerEvent& event)
{
    if (progressDialog)
    {
        wxString text = "Processing...\n";
        wxCriticalSectionLocker messageHeld(messageLock);
        if (!workerMessage.empty())
            text += workerMessage;
        text += "\nPlease wait or press [Cancel]\n";
        progressTimer.StartOnce(kProgressTickMs);
        wxCriticalSectionLocker progressHeld(progressLock);
        const int shown = std::min(std::max(progressPercent, 0), kProgressShownAtMost);
        if (!progressDialog->Update(shown, text))
        {
            wxCriticalSectionLocker cancelHeld(cancelLock);
            cancelRequested = true;
        }
    }
    event.Skip();
}

void MainFrame::CloseProgressDialog()
{
    if (!progressDialog)
        return;
    // Taken off the screen at once, which enables the window's controls again.
    progressDialog->Destroy();
    progressDialog = nullptr;
    // None of them has the keyboard now: Esc and F1 work as soon as the
    // closing message is gone.
    keyboard->GiveBack();
}

void MainFrame::OnWorkerEvent(wxThreadEvent& event)
{
    if (event.GetInt() != -1)
        return;
    progressTimer.Stop();
    if (progressDialog)
    {
        CloseProgressDialog();
        wxWakeUpIdle();
    }
    LOG_STATUS("MainFrame::OnWorkerEvent", this, "%s", "");
    if (wxIsBusy())
        wxEndBusyCursor();
    wxLog::FlushActive();
}

void MainFrame::OnIdle(wxIdleEvent& event)
{
    // After the finished event the job writes no more: no lock.
    if (!progressDialog && !workerMessage.empty())
    {
        wxLog::FlushActive();
        wxQueueEvent(GetEventHandler(), new wxCommandEvent(wxEVT_MENU, ID_WORKER_MESSAGE));
    }
    event.Skip();
}

void MainFrame::OnMessage(wxCommandEvent&)
{
    LOG_STATUS("MainFrame::OnMessage", this, "%s", "");
    if (progressDialog)
        return;
    if (workerMessage.empty())
        LOG_STATUS("MainFrame::OnMessage", this, "%s", "Processing complete.");
    else
    {
        // A head, an empty line, then the errors of the run one per line. A
        // run that reported only warnings has completed: its head is a plain
        // message and its lines are warnings.
        const size_t p = workerMessage.find("\n\n");
        if (p != wxString::npos)
        {
            const bool completed = workerWarningsOnly && p > 0;
            for (const wxString& line : vmFileCommon::SplitFields(workerMessage.Mid(p + 2), '\n'))
                if (!line.empty())
                {
                    if (completed)
                        LOG_WARNING("MainFrame::OnMessage", "%s", line);
                    else
                        LOG_ERROR("MainFrame::OnMessage", "%s", line);
                }
            workerMessage = workerMessage.Left(p);
            const wxString head = workerMessage.empty() ? wxString("Errors during processing.") : workerMessage;
            if (completed)
                LOG_MESSAGE("MainFrame::OnMessage", "%s", head);
            else
                LOG_ERROR("MainFrame::OnMessage", "%s", head);
            LOG_STATUS("MainFrame::OnMessage", this, "%s", head);
        }
        else
        {
            LOG_MESSAGE("MainFrame::OnMessage", "%s", workerMessage);
            LOG_STATUS("MainFrame::OnMessage", this, "%s", workerMessage);
        }
    }
    wxBell();
    workerMessage.clear();
    workerWarningsOnly = false;
}
