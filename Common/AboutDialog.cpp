/*
 * Builds the About box on a picture panel. The panel holds an icon beside the version and build
 * lines, a logo beside the maker's lines and notice, an optional credit line and an OK button. The
 * constructor composes the build line, calls CreateControls and creates a one-shot timer. When
 * splash is set before the dialog is initialised, OnInitDialog hides OK, centres the box and
 * starts the timer. OnTimer then releases the timer and, if the box is still modal, ends it with
 * wxID_OK.
 */
#include "AboutDialog.h"

#include "Resources.h"
#include "TransparentStaticText.h"
#include "wxImagePanel.h"

#include <wx/font.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

namespace
{
// The maker's web address shown under the maker's name: the host of the
// maker's web server, a build setting.
const char* const kMakerWebAddress = OSTRABEL_MAKER_HOST;
// The platform named in the build line.
const char* const kBuildPlatform = "Linux";
// How long the splash stays up, in milliseconds.
const int kSplashMilliseconds = 1000;

// Every label on the picture is a transparent text so the background shows through. points and
// weight set a sans-serif font, and align is added to the window style, for example
// wxALIGN_CENTRE_HORIZONTAL for the credit line.
TransparentStaticText* MakeLabel(wxWindow* parent, const wxString& text, int points,
                                 wxFontWeight weight, const wxColour& colour, long align = 0)
{
    // The texts are shown as they stand: an "&" is no mnemonic here.
    TransparentStaticText* label =
        new TransparentStaticText(parent, wxID_ANY, wxControl::EscapeMnemonics(text), wxDefaultPosition,
                                  wxDefaultSize, wxTRANSPARENT_WINDOW | align, "staticText");
    label->SetFont(wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, weight, false, wxString()));
    label->SetForegroundColour(colour);
    return label;
}
} // namespace

// One window id is taken at start-up so the event table below can route this dialog's timer events
// to OnTimer.
const wxWindowID AboutDialog::ID_SPLASH_TIMER = wxNewId();

wxBEGIN_EVENT_TABLE(AboutDialog, wxDialog)
    EVT_INIT_DIALOG(AboutDialog::OnInitDialog)
    EVT_TIMER(AboutDialog::ID_SPLASH_TIMER, AboutDialog::OnTimer)
wxEND_EVENT_TABLE()

AboutDialog::AboutDialog(wxWindow* parent, wxString appName, wxString versionText, wxString noticeText,
                         wxString buildSuffix, wxString creditText)
    : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
               "dialog"),
      versionText(versionText), noticeText(noticeText), creditText(creditText)
{
    // For example, a suffix "-x" gives "  Build: Linux-unicode-x". The two leading spaces indent
    // it under the version line.
    buildText = wxString("  Build: ") + kBuildPlatform + "-unicode" + buildSuffix;
    CreateControls(this);
    SetIcon(LoadResourceIcon("programicon"));
    SetTitle("About " + appName + "...");
    // The timer sends its events to this dialog under ID_SPLASH_TIMER. It is created for every box
    // but started only for a splash.
    splashTimer = std::make_unique<wxTimer>(this, ID_SPLASH_TIMER);
    // Cleared here; the start-up code sets it after construction and before the box is shown.
    splash = false;
}

void AboutDialog::CreateControls(wxWindow* parent)
{
    // Every control is created on this panel, not on the dialog, so all of them are drawn over its
    // background picture.
    imagePanel = new wxImagePanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                                  "ImagePanel");

    // Two columns: the icon beside the version and build lines, then the logo beside the maker's
    // lines and notice.
    wxFlexGridSizer* grid = new wxFlexGridSizer(2, 0, 0);
    grid->SetFlexibleDirection(wxBOTH);

    wxStaticBitmap* icon = new wxStaticBitmap(imagePanel, wxID_ANY, LoadResourceBitmap("programiconbmp"),
                                              wxDefaultPosition, wxSize(32, 32), 0, "staticBitmap");
    grid->Add(icon, 0, wxALIGN_CENTER | wxALL, 15);

    wxBoxSizer* versionBox = new wxBoxSizer(wxVERTICAL);
    grid->Add(versionBox, 0, wxALL, 10);
    versionLabel = MakeLabel(imagePanel, versionText, 10, wxFONTWEIGHT_BOLD, wxColour(255, 255, 0));
    versionBox->Add(versionLabel, 0, wxTOP, 5);
    buildLabel = MakeLabel(imagePanel, buildText, 6, wxFONTWEIGHT_NORMAL, wxColour(200, 200, 0));
    versionBox->Add(buildLabel, 0, wxTOP, 4);

    wxStaticBitmap* logo = new wxStaticBitmap(imagePanel, wxID_ANY, LoadResourceBitmap("VANTELLO"),
                                              wxDefaultPosition, wxSize(60, 62), 0, "staticBitmap");
    grid->Add(logo, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT, 20);

    const wxColour makerColour(0, 128, 255);
    wxBoxSizer* makerBox = new wxBoxSizer(wxVERTICAL);
    grid->Add(makerBox, 1, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT | wxBOTTOM, 15);
    makerBox->Add(MakeLabel(imagePanel, "by VELMORA SOFTWARE", 8, wxFONTWEIGHT_NORMAL, makerColour), 0,
                  wxBOTTOM, 5);
    makerBox->Add(MakeLabel(imagePanel, kMakerWebAddress, 8, wxFONTWEIGHT_NORMAL, makerColour), 0,
                  wxBOTTOM, 5);
    noticeLabel = MakeLabel(imagePanel, noticeText, 8, wxFONTWEIGHT_NORMAL, makerColour);
    makerBox->Add(noticeLabel, 0, wxBOTTOM, 0);

    wxBoxSizer* panelBox = new wxBoxSizer(wxVERTICAL);
    panelBox->Add(grid, 0, wxALIGN_CENTER | wxTOP | wxRIGHT, 10);
    // The credit line is added only when there is text, so an empty credit leaves no gap above the
    // button.
    if (!creditText.empty())
        panelBox->Add(MakeLabel(imagePanel, creditText, 8, wxFONTWEIGHT_NORMAL, makerColour,
                                wxALIGN_CENTRE_HORIZONTAL),
                      1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    wxStdDialogButtonSizer* buttons = new wxStdDialogButtonSizer;
    okButton = new wxButton(imagePanel, wxID_OK, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, "button");
    buttons->AddButton(okButton);
    buttons->Realize();
    panelBox->Add(buttons, 1, wxALIGN_CENTER | wxALL, 10);

    // The background picture is set and the panel is told to stretch it; each change is followed
    // by a repaint request.
    imagePanel->bitmap = LoadResourceBitmap("aboutback");
    imagePanel->Refresh();
    imagePanel->stretch = true;
    imagePanel->Refresh();

    // The panel is fitted to its contents first. The dialog then holds only the panel, with no
    // border, and is fitted around it, so the dialog's size follows the panel's.
    imagePanel->SetSizer(panelBox);
    panelBox->Layout();
    panelBox->Fit(imagePanel);
    wxBoxSizer* dialogBox = new wxBoxSizer(wxHORIZONTAL);
    dialogBox->Add(imagePanel, 1, wxEXPAND | wxALL, 0);
    SetSizer(dialogBox);
    Layout();
    dialogBox->Fit(this);
}

void AboutDialog::OnInitDialog(wxInitDialogEvent& event)
{
    if (splash)
    {
        // A splash has no OK button; it ends through the timer.
        okButton->Hide();
        CentreOnScreen();
        // The timer is checked because OnTimer releases it once a splash has ended.
        if (splashTimer)
            splashTimer->StartOnce(kSplashMilliseconds);
    }
    event.Skip();
}

void AboutDialog::OnTimer(wxTimerEvent&)
{
    if (splashTimer)
    {
        // The timer is stopped and released so no later tick arrives and a later OnInitDialog
        // cannot start it again.
        splashTimer->Stop();
        splashTimer.reset();
    }
    // A splash the user already closed (Esc, close box) has nothing left to end.
    if (IsModal())
        EndModal(wxID_OK);
}
