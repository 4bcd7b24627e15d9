/*
 * Paints the panel's bitmap at its top-left corner, after clearing the panel, and scales it to
 * fill the client area when stretch is set; Create binds the paint handler, so a panel made with
 * the default constructor paints nothing special until Create is called.
 */
#include "wxImagePanel.h"

#include <wx/dcclient.h>

wxIMPLEMENT_DYNAMIC_CLASS(wxImagePanel, wxPanel);

wxImagePanel::wxImagePanel() = default;

wxImagePanel::wxImagePanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                           long style, const wxString& name)
{
    Create(parent, id, pos, size, style, name);
}

bool wxImagePanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                          long style, const wxString& name)
{
    // A stretched picture changes everywhere when the panel changes size.
    if (!wxPanel::Create(parent, id, pos, size, style | wxFULL_REPAINT_ON_RESIZE, name))
        return false;
    Bind(wxEVT_PAINT, &wxImagePanel::OnPaint, this);
    return true;
}

void wxImagePanel::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.Clear();
    if (!bitmap.IsOk())
        return;
    const int bw = bitmap.GetWidth();
    const int bh = bitmap.GetHeight();
    // The size check keeps the scale from dividing by zero; a 200 x 100 bitmap in a 400 x 300
    // client area gets scales 2 and 3.
    if (stretch && bw > 0 && bh > 0)
    {
        const wxSize client = GetClientSize();
        dc.SetUserScale(static_cast<double>(client.GetWidth()) / bw,
                        static_cast<double>(client.GetHeight()) / bh);
    }
    dc.DrawBitmap(bitmap, 0, 0, false);
    dc.SetUserScale(1, 1);
}
