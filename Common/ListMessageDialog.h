// A message box for messages that can be longer than the screen: an icon,
// then for each section an optional heading above its text in a scrolled,
// read-only text box (from which the text can also be copied), then the
// closing lines, then a row of buttons.
//
// Each box is as tall as its text needs. When the whole box would be taller
// than `area` (by default the usable part of the screen the parent is on),
// the long texts give up the height that is too much: a short text keeps its
// rows and the longer ones share what is left, down to three rows each; they
// scroll instead. The dialog is placed inside `area`, over the parent where
// it fits there.
#pragma once
#include <vector>
#include <wx/artprov.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

class ListMessageDialog : public wxDialog
{
public:
    struct Section
    {
        wxString heading; // shown above the box; none when empty
        wxString text;    // the box's text (line ends after its last line are not shown)
    };
    struct Button
    {
        wxWindowID id;
        wxString label; // empty: the stock label of `id`
    };

    // Every button ends the modal run with its identifier; Esc ends it as
    // the Cancel button does when there is one.
    ListMessageDialog(wxWindow* parent, const wxString& caption, const wxArtID& icon,
                      const std::vector<Section>& sections, const wxString& closing,
                      const std::vector<Button>& buttons, wxWindowID defaultButton, const wxRect& area = wxRect());

    // The text boxes, in the order of the sections.
    const std::vector<wxTextCtrl*>& Lists() const { return lists; }

    // Whether `text` shown in a plain message box would be taller than
    // `area`, going by the system's font for dialogs.
    static bool TooTallForMessageBox(const wxString& text, const wxRect& area);

private:
    std::vector<wxTextCtrl*> lists;
};
