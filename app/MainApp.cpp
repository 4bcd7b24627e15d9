#include "MainApp.h"

#include "AboutDialog.h"
#include "DialogHelpers.h"
#include "GtkPlatform.h"
#include "ListMessageDialog.h"
#include "MainFrame.h"
#include "Platform.h"

#include <wx/clipbrd.h>
#include <wx/convauto.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/msgdlg.h>
#include <wx/stockitem.h>

MainApp::MainApp()
    : appName("Ostrabel"), vendorName("Velmora Software"), versionText("Ostrabel version 2.0"),
      version("2.0"), noticeText("(c) 2026 Velmora Software"),
      creditText("Taliska grid access: Quildorn library by Velmora Software")
{
    homeUrl = wxString("https://") + MakerHost + "/soft/" + appName.Lower() + "/";
}

MainApp::~MainApp()
{
    delete helpController;
}

wxAppTraits* MainApp::CreateTraits()
{
    return new MyAppTraits;
}

bool MainApp::OnInit()
{
    PrepareFramework();
    ShowMainWindow();
    return true;
}

void MainApp::PrepareFramework()
{
    // Text without a byte-order mark that is not UTF-8 is read as Windows-1252.
    wxConvAuto::SetFallbackEncoding(wxFONTENCODING_CP1252);

    programFolder.clear();
    SetVendorName(vendorName);
    SetVendorDisplayName(vendorName);
    SetAppName(appName);
    SetAppDisplayName(appName);
    programFolder = ProgramFolder();

    // The help book is a zip archive read through the virtual file system.
    static bool archiveHandlerAdded = false;
    if (!archiveHandlerAdded)
    {
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
        archiveHandlerAdded = true;
    }

    delete helpController;
    helpController = new HelpBookController;
    // A missing book is not reported: help requests then show nothing.
    helpController->Initialize(programFolder + "/" + appName);
}

MainFrame* MainApp::ShowMainWindow()
{
    MainFrame* frame = new MainFrame();
    SetTopWindow(frame);

    busyCursor = wxCursor(wxCURSOR_WAIT);

    // Whatever the window logged while it was built (a library that did not
    // link, a missing topography file) is shown before the splash.
    wxLog::FlushActive();

    {
        AboutDialog splash(frame, appName, versionText, noticeText, buildSuffix, creditText);
        splash.splash = true;
        splash.ShowModal();
    }

    frame->Show();
    return frame;
}

int MainApp::OnExit()
{
    if (helpController)
    {
        helpController->Quit();
        delete helpController;
        helpController = nullptr;
    }
    return wxApp::OnExit();
}

MainApp& GetMainApp()
{
    return *static_cast<MainApp*>(wxApp::GetInstance());
}

// ---------------------------------------------------------------------------

HelpBookController::HelpBookController() : wxHtmlHelpController(wxHF_DEFAULT_STYLE)
{
    // An open help window does not keep the program running.
    SetShouldPreventAppExit(false);
    wxModalDialogHook::Register();
}

HelpBookController::~HelpBookController()
{
    wxModalDialogHook::Unregister();
    // The viewer goes before its controller, also when it is only waiting to
    // be deleted (Quit leaves it to the next idle time, or to the
    // application's exit): its help window reads the controller's book as
    // long as it lives, and tells the controller when it is gone.
    delete viewer.get();
}

bool HelpBookController::Initialize(const wxString& file)
{
    bookLoaded = wxHtmlHelpController::Initialize(file);
    return bookLoaded;
}

wxHtmlHelpFrame* HelpBookController::CreateHelpFrame(wxHtmlHelpData* data)
{
    wxHtmlHelpFrame* frame = wxHtmlHelpController::CreateHelpFrame(data);
    viewer = frame;
    // Out of the reach of the modal dialogs of the program's windows.
    ownGroup = GiveOwnWindowGroup(frame);
    ownDialogs = 0;
    // Its close box closes it also while a dialog of the program's is modal:
    // while any modal dialog is open (wxOpenModalDialogsCount), wxGTK's
    // delete-event handler (gtk_frame_delete_callback) closes only a window
    // that has wxTOPLEVEL_EX_DIALOG or holds the grab (IsGrabbed).
    if (ownGroup)
        frame->SetExtraStyle(frame->GetExtraStyle() | wxTOPLEVEL_EX_DIALOG);
    return frame;
}

bool HelpBookController::Show(const std::function<bool(wxHtmlHelpWindow*)>& request)
{
    if (!bookLoaded)
        return false;
    CreateHelpWindow();
    if (!m_helpWindow)
        return false;
    const bool shown = request(m_helpWindow);
    // Without a group of its own the viewer lies under the grab of an open
    // modal dialog: as the framework's, it then takes a grab itself.
    if (!ownGroup)
        MakeModalIfNeeded();
    return shown;
}

bool HelpBookController::DisplayContents()
{
    return Show([](wxHtmlHelpWindow* w) { return w->DisplayContents(); });
}

bool HelpBookController::DisplaySection(int sectionNo)
{
    return Display(sectionNo);
}

bool HelpBookController::DisplaySection(const wxString& section)
{
    return Display(section);
}

bool HelpBookController::KeywordSearch(const wxString& keyword, wxHelpSearchMode mode)
{
    return Show([&](wxHtmlHelpWindow* w) { return w->KeywordSearch(keyword, mode); });
}

bool HelpBookController::Display(const wxString& x)
{
    return Show([&](wxHtmlHelpWindow* w) { return w->Display(x); });
}

bool HelpBookController::Display(int id)
{
    return Show([id](wxHtmlHelpWindow* w) { return w->Display(id); });
}

bool HelpBookController::DisplayIndex()
{
    return Show([](wxHtmlHelpWindow* w) { return w->DisplayIndex(); });
}

bool HelpBookController::OwnsDialog(wxDialog* dialog) const
{
    if (!m_helpFrame)
        return false;
    for (wxWindow* w = dialog->GetParent(); w; w = w->GetParent())
        if (w == m_helpFrame)
            return true;
    return false;
}

int HelpBookController::Enter(wxDialog* dialog)
{
    // Before the dialog is put over the viewer (which would give it the
    // viewer's group) and takes its grab.
    if (ownGroup && OwnsDialog(dialog) && ownDialogs++ == 0)
    {
        JoinDefaultWindowGroup(m_helpFrame);
        // A dialog made over the viewer took its group already (GTK's print
        // dialog is made only once it is shown).
        JoinDefaultWindowGroup(dialog);
    }
    return wxID_NONE;
}

void HelpBookController::Exit(wxDialog* dialog)
{
    if (ownGroup && ownDialogs > 0 && OwnsDialog(dialog) && --ownDialogs == 0)
        GiveOwnWindowGroup(m_helpFrame);
}

// ---------------------------------------------------------------------------

wxLog* MyAppTraits::CreateLogTarget()
{
    return new MyLogGui;
}

void MyLogGui::DoShowSingleLogMessage(const wxString& message, const wxString& title, int style)
{
    wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    const bool error = (style & wxICON_ERROR) != 0;
    int answer;
    const wxRect area = ScreenArea(parent);
    if (ListMessageDialog::TooTallForMessageBox(message, area))
    {
        // Too long for a message box on this screen: the text scrolls.
        const wxArtID icon = error ? wxART_ERROR : (style & wxICON_WARNING) ? wxART_WARNING : wxART_INFORMATION;
        std::vector<ListMessageDialog::Button> buttons{{wxID_OK, wxString()}};
        if (error)
            buttons = {{wxID_OK, wxGetStockLabel(wxID_COPY)}, {wxID_CANCEL, wxGetStockLabel(wxID_OK)}};
        ListMessageDialog dialog(parent, title, icon, {{wxString(), message}}, wxString(), buttons,
                                 error ? wxID_CANCEL : wxID_OK, area);
        answer = dialog.ShowModal();
    }
    else if (error)
    {
        // OK and Cancel relabelled: the first button copies, the second (the
        // default, also Esc) only closes.
        wxMessageDialog dialog(parent, message, title, style | wxOK | wxCANCEL | wxCANCEL_DEFAULT);
        dialog.SetOKCancelLabels(wxID_COPY, wxID_OK);
        answer = dialog.ShowModal();
    }
    else
    {
        wxMessageDialog dialog(parent, message, title, style | wxOK);
        answer = dialog.ShowModal();
    }
    if (error && answer == wxID_OK && wxTheClipboard->Open())
    {
        wxTheClipboard->SetData(new wxTextDataObject(message));
        wxTheClipboard->Close();
    }
}
