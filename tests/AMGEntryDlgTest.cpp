// The AMG entry dialog on the virtual display: its fields and layout, the
// worked example in the three datums typed in for real, coordinates and
// fields that give no position, and Esc.
#include "AMGEntryDlg.h"
#include "GtkInput.h"
#include "ShellTestSupport.h"

#include <cmath>
#include <wx/statbox.h>

namespace
{
// Replaces the text of a field by typing, as a user does after selecting it.
void TypeInto(wxTextCtrl* field, const wxString& text)
{
    // Focus comes first so that the typed keys reach this field, and selecting everything makes
    // the typing replace the old text instead of adding to it.
    field->SetFocus();
    field->SelectAll();
    // An empty text cannot be typed, so the selected text is removed directly and the field is
    // left with nothing in it.
    if (text.empty())
        field->Remove(0, field->GetLastPosition());
    else
        EXPECT_TRUE(TypeText(field, text));
}

// Lets the queued events run (a key's or a button's effects).
void Settle()
{
    // The tests call this after a click or a key, so that the dialog's handlers have run before
    // its state is checked.
    Pump(30);
}

// The fixture's captured log, read through TestLog(), lets each test require either no log record
// at all or exactly one.
class AMGEntryDlgTest : public LogTest
{
};
} // namespace

TEST_F(AMGEntryDlgTest, NewDialogShowsZerosAndGDA94AndEscCancels)
{
    // 1234 is passed as the identifier, and the check below expects the dialog not to take it as
    // its own.
    AMGEntryDlg dlg(nullptr, 1234, "Enter AMG Coordinates");
    EXPECT_NE(dlg.GetId(), 1234) << "the identifier is not taken";
    EXPECT_EQ(dlg.GetTitle(), "Enter AMG Coordinates");
    EXPECT_TRUE(dlg.GetIcon().IsOk());
    // The lambda runs while the dialog is modal, and the dialog's end code comes back as the
    // result.
    const int result = RunModal(dlg, [&] {
        EXPECT_EQ(dlg.zoneText->GetValue(), "0");
        EXPECT_EQ(dlg.eastingText->GetValue(), "0");
        EXPECT_EQ(dlg.northingText->GetValue(), "0");
        EXPECT_TRUE(dlg.radioGDA94->GetValue());
        EXPECT_FALSE(dlg.radioAGD66->GetValue());
        // The group flag is on AGD66, not on the checked GDA94, so AGD66 must be the first radio
        // button of the group.
        EXPECT_TRUE(dlg.radioAGD66->HasFlag(wxRB_GROUP));
        EXPECT_EQ(dlg.GetDefaultItem(), dlg.okButton);
        EXPECT_TRUE(dlg.okButton->IsShown());
        EXPECT_EQ(dlg.okButton->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
        EXPECT_EQ(dlg.cancelButton->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
        // Each width must reach both a floor in pixels and the extent of sample digits, so a large
        // font cannot clip a three-digit zone or an eight-character easting.
        EXPECT_GE(dlg.zoneText->GetSize().GetWidth(), std::max(30, dlg.GetTextExtent("888").GetWidth()));
        EXPECT_GE(dlg.eastingText->GetSize().GetWidth(), std::max(60, dlg.GetTextExtent("88888888").GetWidth()));
        std::vector<wxString> groups;
        for (wxWindow* child : dlg.GetChildren())
            if (wxStaticBox* box = dynamic_cast<wxStaticBox*>(child))
            {
                groups.push_back(box->GetLabel());
                EXPECT_EQ(box->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
            }
        EXPECT_EQ(groups, (std::vector<wxString>{"Australian Map Grid Coordinates:", "Datum Standard:"}));
        // Labels sit level with their fields, units beside them.
        EXPECT_NEAR(dlg.eastingLabel->GetRect().GetTop() + dlg.eastingLabel->GetSize().y / 2,
                    dlg.eastingText->GetRect().GetTop() + dlg.eastingText->GetSize().y / 2, 2);
        EXPECT_GT(dlg.northingUnits->GetPosition().x, dlg.northingText->GetRect().GetRight());

        // Escape is sent while a text field has focus, so cancelling must work from inside a field
        // and not only from a button.
        dlg.eastingText->SetFocus();
        EXPECT_TRUE(SendKey(&dlg, GdkKey::Escape));
    });
    EXPECT_EQ(result, wxID_CANCEL);
    // A cancelled dialog must leave pointSet at 0, meaning no position was taken.
    EXPECT_EQ(dlg.pointSet, 0);
    EXPECT_TRUE(TestLog().Records().empty()) << TestLog().Dump();
}

TEST_F(AMGEntryDlgTest, EastingAndNorthingShowOneDecimalWithoutTrailingZero)
{
    struct Case
    {
        double value;
        const char* shown;
    };
    // 273741.2966 rounds to 273741.3, and 5796489.04 rounds to 5796489.0, whose trailing ".0" is
    // dropped; 334000 shows no decimal at all.
    const Case cases[] = {{334000.0, "334000"}, {273741.2966, "273741.3"}, {5796489.04, "5796489"},
                          {0.5, "0.5"}};
    for (const Case& c : cases)
    {
        AMGEntryDlg dlg(nullptr, wxID_ANY, "Enter AMG Coordinates");
        dlg.easting = c.value;
        dlg.northing = c.value;
        dlg.TransferDataToWindow();
        EXPECT_EQ(dlg.eastingText->GetValue(), c.shown) << c.value;
        EXPECT_EQ(dlg.northingText->GetValue(), c.shown) << c.value;
    }
}

TEST_F(AMGEntryDlgTest, WorkedExampleInEachDatum)
{
    // Zone 55, 273741.3 m E, 5796489.8 m N, typed into the fields (the
    // easting and northing take one decimal). The AGD results are those of
    // the grid on the Australian National Spheroid, shifted to GDA94.
    struct Case
    {
        const char* datum;
        AMGDatum expected;
        double lat, lon;
    };
    const Case cases[] = {
        {"GDA94", DATUM_GDA94, -37.9510332, 144.4248679},
        {"AGD66", DATUM_AGD66, -37.9494031, 144.4262118},
        {"AGD84", DATUM_AGD84, -37.9493986, 144.4262229},
    };
    for (const Case& c : cases)
    {
        AMGEntryDlg dlg(nullptr, wxID_ANY, "Enter AMG Coordinates");
        const int result = RunModal(dlg, [&] {
            TypeInto(dlg.zoneText, "55");
            TypeInto(dlg.eastingText, "273741.3");
            TypeInto(dlg.northingText, "5796489.8");
            // The number fields take no letters and no second decimal.
            TypeInto(dlg.zoneText, "5x5");
            EXPECT_EQ(dlg.zoneText->GetValue(), "55");
            TypeInto(dlg.eastingText, "273741.37");
            EXPECT_EQ(dlg.eastingText->GetValue(), "273741.3");
            // The radio button is picked by the expected datum and its label is compared with the
            // case's name, so a swapped label fails here.
            wxRadioButton* radio = c.expected == DATUM_AGD66   ? dlg.radioAGD66
                                   : c.expected == DATUM_AGD84 ? dlg.radioAGD84
                                                               : dlg.radioGDA94;
            EXPECT_EQ(radio->GetLabel(), c.datum);
            EXPECT_TRUE(Click(radio));
            EXPECT_TRUE(radio->GetValue());
            // Enter in a field presses the default button, OK.
            dlg.northingText->SetFocus();
            EXPECT_TRUE(SendKey(&dlg, GdkKey::Return));
        });
        EXPECT_EQ(result, wxID_OK) << c.datum;
        EXPECT_EQ(dlg.pointSet, 1) << c.datum;
        EXPECT_EQ(dlg.datum, c.expected) << c.datum;
        EXPECT_EQ(dlg.zone, 55);
        // The typed "273741.3" must reach the easting unchanged, with the one decimal the field
        // allows.
        EXPECT_DOUBLE_EQ(dlg.easting, 273741.3);
        // 2e-7 degrees is the tolerance for each latitude and longitude in every datum.
        EXPECT_NEAR(dlg.lat, c.lat, 2e-7) << c.datum;
        EXPECT_NEAR(dlg.lon, c.lon, 2e-7) << c.datum;
    }
    EXPECT_TRUE(TestLog().Records().empty()) << TestLog().Dump();
}

TEST_F(AMGEntryDlgTest, CoordinatesWithoutAPositionKeepTheDialogOpen)
{
    struct Case
    {
        const char* zone;
        const char* easting;
        const char* northing;
        const char* why;
    };
    const Case cases[] = {
        {"0", "0", "0", "a new dialog's zone 0"},
        {"0", "273741.3", "5796489.8", "zone 0 would give longitude -185.6"},
        {"61", "273741.3", "5796489.8", "zone 61 would give longitude 180.4"},
        {"-55", "273741.3", "5796489.8", "a negative zone"},
        {"", "273741.3", "5796489.8", "no zone"},
        {"55", "", "5796489.8", "no easting (the previous value would be used)"},
        {"55", "273741.3", "-", "a northing that is not a number"},
        {"55", "273741.3", "30000000", "latitude beyond 90 degrees"},
    };
    // A single dialog runs every case, so each case also shows that the dialog accepts new input
    // after the previous refusal.
    AMGEntryDlg dlg(nullptr, wxID_ANY, "Enter AMG Coordinates");
    const int result = RunModal(dlg, [&] {
        for (const Case& c : cases)
        {
            // The log is cleared for each case, so the one expected record belongs to this case
            // alone.
            TestLog().Clear();
            TypeInto(dlg.zoneText, c.zone);
            TypeInto(dlg.eastingText, c.easting);
            TypeInto(dlg.northingText, c.northing);
            EXPECT_TRUE(Click(dlg.okButton));
            Settle();
            // A refused OK must keep the dialog modal instead of ending it.
            EXPECT_TRUE(dlg.IsModal()) << c.why;
            EXPECT_EQ(dlg.pointSet, 0) << c.why;
            const std::vector<CapturedRecord>& records = TestLog().Records();
            // ASSERT keeps records[0] from being read out of an empty list; a failure here leaves
            // the lambda at once.
            ASSERT_EQ(records.size(), 1u) << c.why << "\n" << TestLog().Dump();
            EXPECT_EQ(records[0].level, wxLOG_Message) << c.why;
            EXPECT_EQ(records[0].text, "Invalid AMG Coordinates.\n") << c.why;
            // The record must come from the OK handler itself, not from a validator or any other
            // source.
            EXPECT_EQ(records[0].func, "AMGEntryDlg::OnOK") << c.why;
        }
        // Cancel afterwards still cancels.
        EXPECT_TRUE(Click(dlg.cancelButton));
    });
    // Refusals before Cancel must not change the end code or set a point.
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(dlg.pointSet, 0);
}
