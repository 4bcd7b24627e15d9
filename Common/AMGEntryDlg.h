// The AMG entry dialog: a site as Australian Map Grid coordinates (zone,
// easting, northing on AGD66, AGD84 or GDA94), converted on OK to a GDA94
// latitude and longitude.
#pragma once
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "KeyboardKeeper.h"
#include "World.h"

#include <memory>

class AMGEntryDlg : public wxDialog
{
public:
    // The identifier is not used: the dialog always takes wxID_ANY.
    AMGEntryDlg(wxWindow* parent, wxWindowID id, const wxString& title);
    ~AMGEntryDlg() override;

    virtual void OnInitDialog(wxInitDialogEvent& event);
    virtual void OnOK(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);

    // Reads the fields and the datum and computes lat and lon on GDA94. A
    // field that is not a number, or a zone outside 1..60, gives no position
    // (lat and lon are NaN).
    void ConvertToLatLon();

    // ---- results, valid after OK ----
    int pointSet = 0;
    double lat = 0.0;
    double lon = 0.0;

    // ---- controls (owned by the dialog) ----
    wxStaticText* zoneLabel = nullptr;
    wxTextCtrl* zoneText = nullptr;
    wxStaticText* eastingLabel = nullptr;
    wxTextCtrl* eastingText = nullptr;
    wxStaticText* eastingUnits = nullptr;
    wxStaticText* northingLabel = nullptr;
    wxTextCtrl* northingText = nullptr;
    wxStaticText* northingUnits = nullptr;
    wxRadioButton* radioAGD66 = nullptr;
    wxRadioButton* radioAGD84 = nullptr;
    wxRadioButton* radioGDA94 = nullptr;
    wxStdDialogButtonSizer* buttonSizer = nullptr;
    wxButton* okButton = nullptr;
    wxButton* cancelButton = nullptr;
    wxBoxSizer* topSizer = nullptr;

    CWorld world;
    int zone = 0;
    double easting = 0.0;  // metres
    double northing = 0.0; // metres
    AMGDatum datum = DATUM_GDA94;

private:
    // Back to the field that last had it whenever the dialog is active
    // again with none holding it (as after a search in the help beside it).
    std::unique_ptr<KeyboardKeeper> keyboard;

    wxDECLARE_EVENT_TABLE();
};
