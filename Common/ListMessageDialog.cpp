#include "ListMessageDialog.h"

#include "DialogHelpers.h"

#include <algorithm>
#include <numeric>
#include <wx/button.h>
#include <wx/dcscreen.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace
{
// A box shows at least this many rows of its text.
constexpr int kFewestRows = 3;
// A plain message box wraps its text at about this many characters, and
// needs about this much height around its text (title bar, border, button
// row).
constexpr int kMessageBoxColumns = 50;
constexpr int kMessageBoxFrame = 160;

// The rows that `text` takes in a text box `width` pixels wide that wraps
// at words: each line by its own width, with room for the words that do
// not fill a row. Measured by a window or a device context.
template <class Measure>
int WrappedRows(const Measure& measure, const wxString& text, int width)
{
    int rows = 0;
    for (const wxString& line : wxSplit(text, '\n', '\0'))
    {
        const int lineWidth = measure.GetTextExtent(line).x;
        rows += std::max(1, (lineWidth * 11 / 10 + width - 1) / width);
    }
    return rows;
}

template <class Measure>
int RowHeight(const Measure& measure)
{
    return measure.GetCharHeight() + 2;
}

// The height of a box that shows `rows` rows.
int BoxHeight(const wxWindow* window, int rows)
{
    return rows * RowHeight(*window) + 12;
}
} // namespace

bool ListMessageDialog::TooTallForMessageBox(const wxString& text, const wxRect& area)
{
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    const int width = dc.GetCharWidth() * kMessageBoxColumns;
    return WrappedRows(dc, text, width) * RowHeight(dc) + kMessageBoxFrame > area.height;
}

ListMessageDialog::ListMessageDialog(wxWindow* parent, const wxString& caption, const wxArtID& icon,
                                     const std::vector<Section>& sections, const wxString& closing,
                                     const std::vector<Button>& buttons, wxWindowID defaultButton,
                                     const wxRect& area)
    : wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    const wxRect screen = area.IsEmpty() ? ScreenArea(parent ? parent : this) : area;

    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    // A box as wide as about 64 characters, and never wider than the screen.
    const int boxWidth = std::max(100, std::min(GetCharWidth() * 64, screen.width * 8 / 10 - 80));
    std::vector<int> wanted;
    for (const Section& section : sections)
    {
        if (!section.heading.empty())
            column->Add(new wxStaticText(this, wxID_ANY, section.heading), 0, wxBOTTOM, 5);
        wxString text = section.text;
        while (text.EndsWith("\n"))
            text.RemoveLast();
        wxTextCtrl* box = new wxTextCtrl(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize,
                                         wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP);
        wanted.push_back(BoxHeight(box, WrappedRows(*box, text, boxWidth - 30)));
        box->SetMinSize(wxSize(boxWidth, wanted.back()));
        lists.push_back(box);
        column->Add(box, 0, wxEXPAND | wxBOTTOM, 10);
    }
    if (!closing.empty())
        column->Add(new wxStaticText(this, wxID_ANY, closing));

    wxBoxSizer* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(icon, wxART_MESSAGE_BOX)), 0, wxRIGHT,
              10);
    body->Add(column, 1, wxEXPAND);

    wxStdDialogButtonSizer* row = new wxStdDialogButtonSizer;
    wxButton* chosen = nullptr;
    for (const Button& button : buttons)
    {
        wxButton* b = new wxButton(this, button.id, button.label);
        row->AddButton(b);
        if (button.id == defaultButton)
            chosen = b;
        // OK and Cancel end the dialog by themselves.
        if (button.id != wxID_OK && button.id != wxID_CANCEL)
            Bind(wxEVT_BUTTON, [this, id = button.id](wxCommandEvent&) { EndModal(id); }, button.id);
    }
    row->Realize();

    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    top->Add(body, 1, wxEXPAND | wxALL, 10);
    top->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizer(top);

    // Too tall for the screen (with room for the title bar): the boxes share
    // the height that is left for them. The shortest are served first and
    // keep all their rows when their fair share allows; the longer ones
    // split the rest.
    const int titleBar = 2 * RowHeight(*this) + 8;
    const int allBoxes = std::accumulate(wanted.begin(), wanted.end(), 0);
    const int roomForBoxes = screen.height - titleBar - (top->GetMinSize().y - allBoxes);
    if (allBoxes > roomForBoxes && !lists.empty())
    {
        std::vector<size_t> order(lists.size());
        std::iota(order.begin(), order.end(), size_t(0));
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return wanted[a] < wanted[b]; });
        int room = roomForBoxes;
        size_t left = order.size();
        for (size_t i : order)
        {
            const int share = room / static_cast<int>(left);
            const int height = std::max(BoxHeight(lists[i], kFewestRows), std::min(wanted[i], share));
            lists[i]->SetMinSize(wxSize(boxWidth, height));
            room -= height;
            --left;
        }
    }
    // The longest box takes what a larger dialog gives.
    if (!lists.empty())
    {
        const size_t longest = std::max_element(wanted.begin(), wanted.end()) - wanted.begin();
        column->GetItem(lists[longest])->SetProportion(1);
    }
    Fit();
    SetMinSize(GetSize());
    // On the screen, over the parent if it fits there.
    SetPosition(PlacedInside(GetSize(), parent ? parent->GetScreenRect() : screen, screen));
    if (chosen)
    {
        chosen->SetDefault();
        chosen->SetFocus();
    }
}
