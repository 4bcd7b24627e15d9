// A panel that paints a picture as its background, stretched to the panel
// when asked.
#pragma once
#include <wx/bitmap.h>
#include <wx/panel.h>

class wxImagePanel : public wxPanel
{
public:
    wxImagePanel();
    wxImagePanel(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                 const wxString& name = "ImagePanel");
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                const wxString& name = "ImagePanel");

    void OnPaint(wxPaintEvent& event);

    wxBitmap bitmap;      // the picture; none at first
    bool stretch = false; // fill the panel, not keeping the picture's proportions

private:
    wxDECLARE_DYNAMIC_CLASS(wxImagePanel);
};
