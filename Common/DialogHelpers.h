// What the program's own windows and dialogs share: bold labels and
// groups, and the keys that every entry dialog handles the same way.
#pragma once
#include <wx/event.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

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
