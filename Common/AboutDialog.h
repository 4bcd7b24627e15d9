// The About box: version, build line, maker, notice and an optional credit
// over a background picture. At start-up it doubles as a splash that closes
// itself after one second.
#pragma once
#include <memory>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/timer.h>

class TransparentStaticText;
class wxImagePanel;

class AboutDialog : public wxDialog
{
public:
    AboutDialog(wxWindow* parent, wxString appName, wxString versionText, wxString noticeText,
                wxString buildSuffix, wxString creditText);

    void CreateControls(wxWindow* parent);
    void OnInitDialog(wxInitDialogEvent& event);
    void OnTimer(wxTimerEvent& event);

    static const wxWindowID ID_SPLASH_TIMER;

    // Set by the start-up code before the box is shown: no OK button, and the
    // box closes itself with wxID_OK after one second.
    bool splash = false;
    TransparentStaticText* versionLabel = nullptr;
    TransparentStaticText* noticeLabel = nullptr;
    TransparentStaticText* buildLabel = nullptr;
    wxImagePanel* imagePanel = nullptr;
    std::unique_ptr<wxTimer> splashTimer; // empty once the splash has ended
    wxButton* okButton = nullptr;
    wxString buildText;
    wxString versionText;
    wxString noticeText;
    wxString creditText;

private:
    wxDECLARE_EVENT_TABLE();
};
