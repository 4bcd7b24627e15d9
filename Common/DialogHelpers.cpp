#include "DialogHelpers.h"

#include <wx/clipbrd.h>
#include <wx/dialog.h>
#include <wx/textentry.h>
#include <wx/utils.h>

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

void HandleDialogKey(wxDialog* dialog, wxKeyEvent& event)
{
    switch (event.GetKeyCode())
    {
    case WXK_ESCAPE:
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

wxString DecimalCommaToPoint(const wxString& text)
{
    const size_t comma = text.find(',');
    if (comma == wxString::npos || text.find(',', comma + 1) != wxString::npos || text.find('.') != wxString::npos)
        return text;
    wxString withPoint(text);
    withPoint[comma] = '.';
    return withPoint;
}

namespace
{
// What a field holds once `inserted` takes the place of its selection, or
// goes in at the insertion point: the text without the selection, where the
// new text starts, and the text with it.
struct Insertion
{
    wxString rest;
    long pos = 0;
    wxString result;
};

Insertion Insert(const wxTextEntry& entry, const wxString& inserted)
{
    Insertion insertion;
    insertion.rest = entry.GetValue();
    long from = 0, to = 0;
    entry.GetSelection(&from, &to);
    if (from != to)
    {
        insertion.rest.erase(from, to - from);
        insertion.pos = from;
    }
    else
        insertion.pos = entry.GetInsertionPoint();
    insertion.result = insertion.rest;
    insertion.result.insert(insertion.pos, inserted);
    return insertion;
}

// The text on the clipboard; false when it holds none.
bool ClipboardText(wxString& text)
{
    wxClipboardLocker locker;
    if (!locker || !wxTheClipboard->IsSupported(wxDF_UNICODETEXT))
        return false;
    wxTextDataObject data;
    if (!wxTheClipboard->GetData(data))
        return false;
    text = data.GetText();
    return true;
}
} // namespace

wxBEGIN_EVENT_TABLE(DecimalNumberValidator, wxFloatingPointValidator<double>)
    EVT_CHAR(DecimalNumberValidator::OnChar)
    EVT_TEXT_PASTE(wxID_ANY, DecimalNumberValidator::OnPaste)
    EVT_KILL_FOCUS(DecimalNumberValidator::OnKillFocus)
wxEND_EVENT_TABLE()

DecimalNumberValidator::DecimalNumberValidator(int precision, double* value)
    : wxFloatingPointValidator<double>(precision, value, wxNUM_VAL_NO_TRAILING_ZEROES)
{
}

bool DecimalNumberValidator::TransferFromWindow()
{
    PointForComma();
    return wxFloatingPointValidator<double>::TransferFromWindow();
}

bool DecimalNumberValidator::IsCharOk(const wxString& val, int pos, wxChar ch) const
{
    const wxString text = DecimalCommaToPoint(val);
    // Past a comma that is not the decimal point the text is no number:
    // digits are kept as typed, so that the field shows what is refused.
    if (text.find(',') != wxString::npos)
        return ch >= '0' && ch <= '9';
    return wxFloatingPointValidator<double>::IsCharOk(text, pos, ch);
}

void DecimalNumberValidator::PointForComma()
{
    wxTextEntry* const entry = GetTextEntry();
    if (!entry)
        return;
    const wxString text = entry->GetValue();
    const wxString withPoint = DecimalCommaToPoint(text);
    if (withPoint != text)
        entry->ChangeValue(withPoint);
}

void DecimalNumberValidator::OnChar(wxKeyEvent& event)
{
    wxTextEntry* const entry = GetTextEntry();
    if (!entry || event.GetUnicodeKey() != ',' || event.ControlDown() || event.AltDown())
    {
        event.Skip();
        return;
    }
    const Insertion typed = Insert(*entry, ",");
    if (DecimalCommaToPoint(typed.result) == typed.result)
        entry->WriteText(",");
    // The decimal point, where a typed point would be taken.
    else if (IsCharOk(typed.rest, static_cast<int>(typed.pos), '.'))
        entry->WriteText(".");
    else if (!wxValidator::IsSilent())
        wxBell();
}

void DecimalNumberValidator::OnPaste(wxClipboardTextEvent& event)
{
    wxTextEntry* const entry = GetTextEntry();
    wxString pasted;
    if (!entry || !ClipboardText(pasted))
    {
        event.Skip();
        return;
    }
    const Insertion paste = Insert(*entry, pasted);
    const wxString withPoint = DecimalCommaToPoint(paste.result);
    // Anything else is pasted as it comes.
    if (withPoint == paste.result)
    {
        event.Skip();
        return;
    }
    entry->SetValue(withPoint);
    entry->SetInsertionPoint(paste.pos + static_cast<long>(pasted.length()));
}

void DecimalNumberValidator::OnKillFocus(wxFocusEvent& event)
{
    PointForComma();
    // The framework then tidies the text.
    event.Skip();
}
