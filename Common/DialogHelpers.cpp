#include "DialogHelpers.h"

#include <wx/dialog.h>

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
