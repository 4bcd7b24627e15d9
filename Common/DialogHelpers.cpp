/*
 * Helpers shared by the program's dialogs: bold fonts and boxes, placing a window on its screen,
 * the Esc and F1 key hook, and the decimal field validator. ScreenArea gives the usable area of
 * the window's display, which PlacedInside then uses to clamp a centred rectangle. The validator
 * reads its text through ReadFieldNumber both when transferring the value and when rewriting it in
 * the program's form.
 */
#include "DialogHelpers.h"

#include "CNumber.h"

#include <algorithm>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/textentry.h>

void MakeBold(wxWindow* window)
{
    window->SetFont(window->GetFont().Bold());
}

wxStaticBoxSizer* MakeGroup(wxWindow* parent, const wxString& label, int orientation)
{
    wxStaticBoxSizer* group = new wxStaticBoxSizer(orientation, parent, label);
    MakeBold(group->GetStaticBox());
    return group;
}

wxRect ScreenArea(const wxWindow* window)
{
    // wxNOT_FOUND, from a window on no display or from no window, falls back to display 0.
    const int display = window ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
    return wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
}

wxPoint PlacedInside(const wxSize& size, const wxRect& over, const wxRect& area)
{
    wxRect placed = wxRect(size).CentreIn(over);
    // min comes before max, so a window wider than the area starts at its left edge. Example: area
    // 0..1919, width 400, centred at 1700: min(1700, 1520) gives 1520.
    placed.x = std::max(area.x, std::min(placed.x, area.GetRight() - placed.width + 1));
    placed.y = std::max(area.y, std::min(placed.y, area.GetBottom() - placed.height + 1));
    return placed.GetPosition();
}

void HandleDialogKey(wxDialog* dialog, wxKeyEvent& event)
{
    switch (event.GetKeyCode())
    {
    case WXK_ESCAPE:
        // The event is queued rather than processed, so the dialog closes only after this key
        // handler has returned.
        wxQueueEvent(dialog->GetEventHandler(), new wxCommandEvent(wxEVT_BUTTON, wxID_CANCEL));
        return;
    case WXK_F1:
        if (wxWindow* parent = dialog->GetParent())
            wxQueueEvent(parent->GetEventHandler(), new wxCommandEvent(wxEVT_MENU, wxID_HELP_CONTEXT));
        return;
    default:
        event.Skip();
    }
}

void ShowNumberInProgramForm(wxWindow* control)
{
    if (NumberFieldForm* const field = control ? dynamic_cast<NumberFieldForm*>(control->GetValidator()) : nullptr)
        field->ShowInProgramForm();
}

DecimalNumberValidator::DecimalNumberValidator(int precision, double* value)
    : NumberFieldValidator(precision, value, wxNUM_VAL_NO_TRAILING_ZEROES)
{
}

bool DecimalNumberValidator::TransferFromWindow()
{
    // With no bound variable there is nothing to store, so the transfer succeeds.
    if (!m_value)
        return true;
    const wxTextEntry* const entry = GetTextEntry();
    double value = 0.0;
    // A missing entry, unreadable text or out-of-range value fails before the member is written.
    if (!entry || !ReadFieldNumber(entry->GetValue(), value) || !IsInRange(value))
        return false;
    *m_value = value;
    return true;
}

bool DecimalNumberValidator::IsCharOk(const wxString& val, int pos, wxChar ch) const
{
    // A separator always goes in where it is typed, so that one in the wrong
    // place makes the text no number rather than run its digits together.
    if (ch == ',' || ch == '.')
        return true;
    // The framework reads no text with a comma or with two points: digits go
    // into it as typed.
    const bool unreadable = val.find(',') != wxString::npos || val.find('.') != val.rfind('.');
    if (unreadable && ch >= '0' && ch <= '9')
        return true;
    return wxFloatingPointValidator<double>::IsCharOk(val, pos, ch);
}

wxString DecimalNumberValidator::ProgramForm(const wxString& text) const
{
    double value = 0.0;
    // Text that is no number stays exactly as typed.
    if (!ReadFieldNumber(text, value))
        return text;
    return ToString(value);
}
