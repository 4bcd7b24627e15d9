// What the program's own windows and dialogs share: bold labels and
// groups, their place on the screen, the keys that every entry dialog handles the same way, and the
// validator of the number fields.
#pragma once
#include <wx/event.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/valnum.h>

class wxDialog;
class wxWindow;

// The window's own font made bold.
void MakeBold(wxWindow* window);
// A labelled box whose label is bold.
wxStaticBoxSizer* MakeGroup(wxWindow* parent, const wxString& label, int orientation = wxVERTICAL);

// The usable part of the screen that `window` is on (the first screen when
// it is on none, or for no window).
wxRect ScreenArea(const wxWindow* window);
// Where a window of `size` goes: centred over `over`, then moved inside
// `area` as far as it fits there.
wxPoint PlacedInside(const wxSize& size, const wxRect& over, const wxRect& area);

// The key hook of an entry dialog: Esc queues a Cancel button event to the
// dialog (which then closes with wxID_CANCEL); F1 queues a context-help
// command to the dialog's parent, when it has one. Both keys are consumed;
// any other key is passed on.
void HandleDialogKey(wxDialog* dialog, wxKeyEvent& event);

// The validators of the number fields share what they do when the field
// loses the keyboard. While the keyboard is away from the field's window
// (another window has it, or an app-modal box has disabled the window) the
// field keeps its text and its cursor exactly as typed, so that typing goes
// on where it was once the keyboard is back. Only when the keyboard moves on
// to another control of the same window is the number shown in the
// program's own form: the window's KeyboardKeeper asks for it then.
class NumberFieldForm
{
public:
    virtual ~NumberFieldForm() = default;
    // Shows the field's number in the program's own form.
    virtual void ShowInProgramForm() = 0;
};

// ShowInProgramForm for a control whose validator is a number field's;
// nothing for any other control.
void ShowNumberInProgramForm(wxWindow* control);

// A validator of the framework's (`Base`: a floating-point or integer
// validator) that leaves the text alone when the field loses the keyboard
// and shows the program's form on request.
template <class Base>
class NumberFieldValidator : public Base, public NumberFieldForm
{
public:
    using Base::Base;
    wxObject* Clone() const override { return new NumberFieldValidator(*this); }

    void ShowInProgramForm() override
    {
        wxTextEntry* const entry = this->GetTextEntry();
        if (!entry)
            return;
        const wxString text = entry->GetValue();
        const wxString form = ProgramForm(text);
        if (form == text)
            return;
        // A new text resets the field's "modified" mark: it stays as it was.
        wxTextCtrl* const field = wxDynamicCast(this->GetWindow(), wxTextCtrl);
        const bool modified = field && field->IsModified();
        entry->ChangeValue(form);
        if (modified)
            field->MarkDirty();
    }

protected:
    // The text as the program writes its number: the framework's form.
    virtual wxString ProgramForm(const wxString& text) const { return Base::NormalizeString(text); }

private:
    // The framework shows its form whenever the field loses the keyboard,
    // also when the whole window loses it, and the cursor then goes to the
    // start: it is asked for no form at all.
    wxString NormalizeString(const wxString& text) const override { return text; }
};

// The integer fields (the AMG zone).
using IntegerNumberValidator = NumberFieldValidator<wxIntegerValidator<int>>;

// A floating-point field with `precision` decimals and no trailing zeros
// whose text is read by ReadFieldNumber with the fields' decimal separator
// (the environment's numeric locale): a comma is a decimal comma or a
// thousands separator as that locale has it, a point always the decimal
// point.
// The key filter takes a comma or a point wherever it is typed, so that one
// in the wrong place makes the text no number rather than run its digits
// together; once the text holds a comma or a second point, it takes every
// digit too. Otherwise the framework's filter decides: it refuses letters,
// blanks, '+', a '-' anywhere but at the start, and a digit beyond the
// field's precision after a point. A text with none of those is typed as it
// is pasted; a pasted text is taken as it comes.
// A text that is no number stays as it is and is not transferred; the
// program's form of a number drops its thousands separators and trailing
// zeros ("1,000" becomes "1000").
class DecimalNumberValidator : public NumberFieldValidator<wxFloatingPointValidator<double>>
{
public:
    DecimalNumberValidator(int precision, double* value);
    wxObject* Clone() const override { return new DecimalNumberValidator(*this); }
    // False, with the member unchanged, for a text that is no number.
    bool TransferFromWindow() override;

protected:
    bool IsCharOk(const wxString& val, int pos, wxChar ch) const override;
    wxString ProgramForm(const wxString& text) const override;
};
