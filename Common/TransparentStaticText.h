// A static text that paints only its characters: the parent's picture shows
// through around them.
//
// The native GTK label draws itself and never sees a paint event, so this
// control stands on the generic static text, which is a window of its own
// whose painting is ours.
#pragma once
#include <wx/generic/stattextg.h>

class TransparentStaticText : public wxGenericStaticText
{
public:
    TransparentStaticText();
    TransparentStaticText(wxWindow* parent, wxWindowID id, const wxString& label,
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                          long style = wxTRANSPARENT_WINDOW, const wxString& name = "staticText");
    bool Create(wxWindow* parent, wxWindowID id, const wxString& label,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxTRANSPARENT_WINDOW, const wxString& name = "staticText");

    // Draws the label in the control's font and colour with the alignment of
    // its style; paints no background.
    virtual void OnPaint(wxPaintEvent& event);

private:
    wxDECLARE_DYNAMIC_CLASS(TransparentStaticText);
};
