/*
 * Collects an Australian Map Grid position (zone, easting and northing) and a datum, and on OK
 * turns it into latitude and longitude through the CWorld member. The constructor lays out the
 * fields and binds each one with a validator to zone, easting or northing, so the framework's data
 * transfer moves text in and out of those members. OnInitDialog selects GDA94 before the framework
 * fills the fields. OnOK calls ConvertToLatLon, which transfers the fields, reads the radio
 * buttons into datum, converts, and shifts any AGD result onto GDA94. Only an in-range result sets
 * pointSet and lets the dialog close.
 */
#include "AMGEntryDlg.h"

#include "LogHelper.h"
#include "Resources.h"
#include "DialogHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

wxBEGIN_EVENT_TABLE(AMGEntryDlg, wxDialog)
    EVT_BUTTON(wxID_OK, AMGEntryDlg::OnOK)
    EVT_INIT_DIALOG(AMGEntryDlg::OnInitDialog)
    EVT_CHAR_HOOK(AMGEntryDlg::OnCharHook)
wxEND_EVENT_TABLE()

AMGEntryDlg::AMGEntryDlg(wxWindow* parent, wxWindowID, const wxString& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    // Minimum text widths for the fields: the width of three and of eight digit characters in the
    // dialog's font, but at least 30 and 60 pixels, so the zone field fits three digits and each
    // coordinate field fits eight.
    const int Z = std::max(30, GetTextExtent("888").GetWidth());
    const int E = std::max(60, GetTextExtent("88888888").GetWidth());

    topSizer = new wxBoxSizer(wxVERTICAL);
    const int centred = wxALIGN_CENTER_VERTICAL | wxALL;

    // ---- Australian Map Grid Coordinates ----
    wxStaticBoxSizer* gridGroup = MakeGroup(this, "Australian Map Grid Coordinates:");
    // Three columns: label, field and units. The zone row has no units, so a stretch spacer fills
    // its third cell and keeps the later rows in step.
    wxFlexGridSizer* grid = new wxFlexGridSizer(3);
    zoneLabel = new wxStaticText(this, wxID_ANY, "Zone:");
    zoneText = new wxTextCtrl(this, wxID_ANY, wxString());
    grid->Add(zoneLabel, 0, centred, 5);
    grid->Add(zoneText, 0, centred, 5);
    grid->AddStretchSpacer();
    eastingLabel = new wxStaticText(this, wxID_ANY, "Easting:");
    eastingText = new wxTextCtrl(this, wxID_ANY, wxString());
    eastingUnits = new wxStaticText(this, wxID_ANY, "m.");
    grid->Add(eastingLabel, 0, centred, 5);
    grid->Add(eastingText, 0, centred, 5);
    grid->Add(eastingUnits, 0, centred, 5);
    northingLabel = new wxStaticText(this, wxID_ANY, "Northing:");
    northingText = new wxTextCtrl(this, wxID_ANY, wxString());
    northingUnits = new wxStaticText(this, wxID_ANY, "m.");
    grid->Add(northingLabel, 0, centred, 5);
    grid->Add(northingText, 0, centred, 5);
    grid->Add(northingUnits, 0, centred, 5);
    // Wide enough to show that much text: GTK's fields have a margin
    // around their text.
    zoneText->SetInitialSize(zoneText->GetSizeFromTextSize(Z));
    eastingText->SetInitialSize(eastingText->GetSizeFromTextSize(E));
    northingText->SetInitialSize(northingText->GetSizeFromTextSize(E));
    gridGroup->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL);
    topSizer->Add(gridGroup, 1, wxEXPAND | wxALL, 10);

    // ---- Datum Standard ----
    wxStaticBoxSizer* datumGroup = MakeGroup(this, "Datum Standard:", wxHORIZONTAL);
    // wxRB_GROUP on the first button makes the three buttons exclusive, so exactly one datum is
    // set when ConvertToLatLon reads them.
    radioAGD66 = new wxRadioButton(this, wxID_ANY, "AGD66", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    radioAGD84 = new wxRadioButton(this, wxID_ANY, "AGD84");
    radioGDA94 = new wxRadioButton(this, wxID_ANY, "GDA94");
    for (wxRadioButton* radio : {radioAGD66, radioAGD84, radioGDA94})
        datumGroup->Add(radio, 0, wxALL, 5);
    topSizer->Add(datumGroup, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);

    // ---- buttons ----
    buttonSizer = new wxStdDialogButtonSizer;
    okButton = new wxButton(this, wxID_OK);
    cancelButton = new wxButton(this, wxID_CANCEL);
    MakeBold(okButton);
    MakeBold(cancelButton);
    buttonSizer->AddButton(okButton);
    buttonSizer->AddButton(cancelButton);
    buttonSizer->Realize();
    topSizer->Add(buttonSizer, 0, wxEXPAND | wxALL, 5);

    // ---- validators ----
    zoneText->SetValidator(IntegerNumberValidator(&zone));
    eastingText->SetValidator(DecimalNumberValidator(1, &easting));
    northingText->SetValidator(DecimalNumberValidator(1, &northing));

    SetSizer(topSizer);
    topSizer->SetSizeHints(this);
    Centre(wxBOTH);
    SetIcon(LoadResourceIcon("programicon"));
    // The zone field is the first to get the keyboard back.
    keyboard = std::make_unique<KeyboardKeeper>(this, zoneText);
}

AMGEntryDlg::~AMGEntryDlg() = default;

void AMGEntryDlg::OnInitDialog(wxInitDialogEvent& event)
{
    okButton->Show();
    okButton->SetDefault();
    // The datum and its button go back to GDA94 on every showing, so an earlier choice is not
    // kept.
    datum = DATUM_GDA94;
    radioGDA94->SetValue(true);
    topSizer->SetSizeHints(this);
    // The framework then fills the fields from the members.
    event.Skip();
}

void AMGEntryDlg::ConvertToLatLon()
{
    // The transfer stops at a field that is not a number.
    const bool numbers = TransferDataFromWindow();
    // The datum is read even when a field failed, so datum always matches the buttons after the
    // call.
    if (radioAGD66->GetValue())
        datum = DATUM_AGD66;
    else if (radioAGD84->GetValue())
        datum = DATUM_AGD84;
    else
        datum = DATUM_GDA94;

    // A failed transfer may leave earlier values in zone, easting or northing, so nothing is
    // converted. A zone outside AMG_FIRST_ZONE..AMG_LAST_ZONE is rejected the same way. The NaN
    // result makes the range test in OnOK fail.
    if (!numbers || zone < CWorld::AMG_FIRST_ZONE || zone > CWorld::AMG_LAST_ZONE)
    {
        lat = lon = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    // AMGToLatLon gives the position on the chosen datum. For AGD66 or AGD84 it is then shifted
    // onto GDA94 in place, with lat and lon passed as both input and output.
    world.AMGToLatLon(zone, easting, northing, datum, lat, lon);
    if (datum != DATUM_GDA94)
        world.AGDToGDA94(lat, lon, datum, lat, lon);
}

void AMGEntryDlg::OnOK(wxCommandEvent& event)
{
    ConvertToLatLon();
    // Written so that a position that is not a number fails.
    if (std::fabs(lat) <= 90.0 && std::fabs(lon) <= 360.0)
    {
        // pointSet is set only here, so the caller can tell an accepted position from a cancel.
        pointSet = 1;
        // The framework validates, transfers and ends the modal run.
        event.Skip();
        return;
    }
    // Without event.Skip the dialog stays open so the fields can be corrected; the failure is only
    // logged.
    LOG_MESSAGE("AMGEntryDlg::OnOK", "Invalid AMG Coordinates.\n");
}

void AMGEntryDlg::OnCharHook(wxKeyEvent& event)
{
    // Keys go through the shared dialog key handling.
    HandleDialogKey(this, event);
}
