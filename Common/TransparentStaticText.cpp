#include "TransparentStaticText.h"

#include <wx/dcclient.h>

wxIMPLEMENT_DYNAMIC_CLASS(TransparentStaticText, wxGenericStaticText);

TransparentStaticText::TransparentStaticText() = default;

TransparentStaticText::TransparentStaticText(wxWindow* parent, wxWindowID id, const wxString& label,
                                             const wxPoint& pos, const wxSize& size, long style,
                                             const wxString& name)
{
    Create(parent, id, label, pos, size, style, name);
}

bool TransparentStaticText::Create(wxWindow* parent, wxWindowID id, const wxString& label,
                                   const wxPoint& pos, const wxSize& size, long style,
                                   const wxString& name)
{
    if (!wxGenericStaticText::Create(parent, id, label, pos, size, style, name))
        return false;
    // The generic text binds its own painter when it is created, and bound
    // handlers are asked before any event table row: ours must be bound
    // after it to be the one that runs.
    Bind(wxEVT_PAINT, &TransparentStaticText::OnPaint, this);
    return true;
}

void TransparentStaticText::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxSize size = GetClientSize();
    const int align = GetWindowStyle() & (wxALIGN_RIGHT | wxALIGN_CENTRE_HORIZONTAL | wxALIGN_BOTTOM |
                                          wxALIGN_CENTRE_VERTICAL);
    dc.DrawLabel(GetLabelText(), wxRect(0, 0, size.GetWidth(), size.GetHeight()), align);
}
