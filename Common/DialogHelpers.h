// What the program's own windows and dialogs share: bold labels and
// groups, the keys that every entry dialog handles the same way, and the
// number fields' decimal comma.
#pragma once
#include <wx/event.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/valnum.h>

class wxDialog;
class wxWindow;

// The window's own font made bold.
void MakeBold(wxWindow* window);
// A labelled box whose label is bold.
wxStaticBoxSizer* MakeGroup(wxWindow* parent, const wxString& label, int orientation = wxVERTICAL);

// The key hook of an entry dialog: Esc queues a Cancel button event to the
// dialog (which then closes with wxID_CANCEL); F1 queues a context-help
// command to the dialog's parent, when it has one. Both keys are consumed;
// any other key is passed on.
void HandleDialogKey(wxDialog* dialog, wxKeyEvent& event);

// A number field's text with a decimal comma read as the decimal point: a
// text that holds one comma and no point has a point in its place. Any other
// text comes back as it is, so that a comma that cannot be the decimal
// separator ("1,2,3", "1.234,5") keeps the text from reading as a number.
wxString DecimalCommaToPoint(const wxString& text);

// A floating-point field with `precision` decimals and no trailing zeros
// that takes a comma, typed or pasted, as the decimal point where a point
// could stand: the field then shows the point. A comma that cannot be the
// decimal separator goes into the text as it is (and digits after it too),
// so that the text is refused as a number rather than read as another one.
// A comma that reaches the field otherwise (dropped or set by the program)
// becomes the point when the field loses the focus or is read.
class DecimalNumberValidator : public wxFloatingPointValidator<double>
{
public:
    DecimalNumberValidator(int precision, double* value);
    wxObject* Clone() const override { return new DecimalNumberValidator(*this); }
    bool TransferFromWindow() override;

protected:
    bool IsCharOk(const wxString& val, int pos, wxChar ch) const override;

private:
    // The field's text with the comma made a point, when DecimalCommaToPoint
    // takes it for the decimal separator.
    void PointForComma();

    void OnChar(wxKeyEvent& event);
    void OnPaste(wxClipboardTextEvent& event);
    void OnKillFocus(wxFocusEvent& event);

    wxDECLARE_EVENT_TABLE();
};
