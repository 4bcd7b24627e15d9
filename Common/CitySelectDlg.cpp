/*
 * Lets the user pick one named position from a map list. CityList turns a MapList into named
 * points, skipping breaks and unnamed records and taking only a circle's centre. It then sorts
 * them by name, ignoring case, and removes exact duplicates. The dialog shows the names in a
 * one-column report list whose item data is each point's index in the CityList. OnOK looks that
 * index up to fill the picked values, and a column click re-sorts the rows with CompareNames over
 * precomputed lower-case keys. OnInitDialog resets the results and rebuilds everything on every
 * showing, from mapList when it is not null.
 */
#include "CitySelectDlg.h"

#include "DialogHelpers.h"
#include "Resources.h"

#include <algorithm>
#include <iterator>

// ---------------------------------------------------------------------------
// CityList

void CityList::Clear()
{
    clear();
}

void CityList::LoadMapList(const MapList& list)
{
    for (MapList::const_iterator it = list.begin(); it != list.end(); ++it)
    {
        // Breaks (latitude -999) and records without a name (a circle's
        // header and its unnamed perimeter points) are no positions to pick.
        if (!(it->lat >= -90.0) || it->name.empty())
            continue;
        CityPoint city;
        city.lat = it->lat;
        city.lon = it->lon;
        // A height above ground is no site altitude.
        city.alt = it->altitudeRef == ALTREF_AMSL ? it->alt : ALT_NO_DATA;
        city.name = it->name;
        push_back(city);

        // A circle gives its centre only: its last perimeter point carries
        // the name again.
        if (it->type == MP_CIRCLE)
        {
            // Steps forward to the circle's closing break so that its perimeter points, including
            // the named last one, never become cities. The for loop's ++it then steps past the
            // break. With no break left, this stops on the last record and the loop ends.
            while (std::next(it) != list.end())
            {
                ++it;
                if (it->type == MP_BREAK)
                    break;
            }
        }
    }
}

void CityList::SortUnique()
{
    if (empty())
        return;
    // std::list::sort is stable.
    sort([](const CityPoint& a, const CityPoint& b) { return a.name.CmpNoCase(b.name) < 0; });
    // The stable sort puts equal names (ignoring case) next to each other. Each point is compared
    // with the last one kept and is erased only when its position, exact name and altitude all
    // match. For example, two "Alba" records at the same place keep one, while an "Alba" at
    // another longitude stays.
    iterator reference = begin();
    for (iterator it = std::next(reference); it != end();)
    {
        if (it->lat == reference->lat && it->lon == reference->lon && it->name == reference->name &&
            it->alt == reference->alt)
            it = erase(it);
        else
            reference = it++;
    }
}

// The keys are indexed like the CityList, which is what each row's item data refers to.
std::vector<std::string> NameKeys(const CityList& cities)
{
    std::vector<std::string> keys;
    keys.reserve(cities.size());
    for (const CityPoint& city : cities)
        keys.push_back(city.name.Lower().utf8_string());
    return keys;
}

// Sort callback for wxListCtrl::SortItems. item1 and item2 are the rows' item data (CityList
// indices), and data points to the keys from NameKeys.
int wxCALLBACK CompareNames(wxIntPtr item1, wxIntPtr item2, wxIntPtr data)
{
    const std::vector<std::string>& keys = *reinterpret_cast<const std::vector<std::string>*>(data);
    const auto key = [&keys](wxIntPtr item) -> const std::string& {
        static const std::string none;
        // An index outside the keys sorts as an empty name.
        return item >= 0 && static_cast<size_t>(item) < keys.size() ? keys[item] : none;
    };
    // std::string compares its bytes as unsigned char.
    const int order = key(item1).compare(key(item2));
    if (order != 0)
        return order;
    // Equal keys are ordered by index, so the order is total and the same on every sort.
    return item1 < item2 ? -1 : (item1 > item2 ? 1 : 0);
}

// ---------------------------------------------------------------------------
// CitySelectDlg

const wxWindowID CitySelectDlg::ID_LIST = wxNewId();

wxBEGIN_EVENT_TABLE(CitySelectDlg, wxDialog)
    EVT_BUTTON(wxID_OK, CitySelectDlg::OnOK)
    EVT_LIST_COL_CLICK(CitySelectDlg::ID_LIST, CitySelectDlg::OnColumnClick)
    EVT_LIST_ITEM_ACTIVATED(CitySelectDlg::ID_LIST, CitySelectDlg::OnItemActivated)
    EVT_INIT_DIALOG(CitySelectDlg::OnInitDialog)
    EVT_CHAR_HOOK(CitySelectDlg::OnCharHook)
    EVT_UPDATE_UI(wxID_OK, CitySelectDlg::OnUpdateOK)
wxEND_EVENT_TABLE()

CitySelectDlg::CitySelectDlg(wxWindow* parent, wxWindowID id, wxString title)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog")
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);

    label = new wxStaticText(this, wxID_ANY, "Select Location:", wxDefaultPosition, wxDefaultSize,
                             wxST_NO_AUTORESIZE, "staticText");
    MakeBold(label);
    top->Add(label, 0, wxLEFT | wxRIGHT | wxTOP, 10);

    list = new wxListCtrl(this, ID_LIST, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL,
                          wxDefaultValidator, "listCtrl");
    // At least 200 pixels tall, whatever the number of rows.
    list->SetMinSize(wxSize(-1, 200));
    // ChangeLightness below 100 darkens, so 97 gives a slightly darker background than the
    // default.
    list->SetBackgroundColour(list->GetBackgroundColour().ChangeLightness(97));
    // The header takes the list's text colour, the dialog's background and the bold label font.
    const wxItemAttr header(list->GetTextColour(), GetBackgroundColour(), label->GetFont());
    // GTK's list control takes no header attributes: its header is a child
    // window of the control (the framework's own class, declared only in
    // its sources), which takes them directly.
    if (!list->SetHeaderAttr(header))
        for (wxWindow* child : list->GetChildren())
            if (static_cast<void*>(child) == static_cast<void*>(list->m_headerWin))
            {
                child->SetForegroundColour(header.GetTextColour());
                child->SetBackgroundColour(header.GetBackgroundColour());
                child->SetFont(header.GetFont());
            }
    top->Add(list, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);

    buttonSizer = new wxStdDialogButtonSizer;
    okButton = new wxButton(this, wxID_OK);
    okButton->SetDefault();
    cancelButton = new wxButton(this, wxID_CANCEL);
    buttonSizer->AddButton(okButton);
    buttonSizer->AddButton(cancelButton);
    buttonSizer->Realize();
    top->Add(buttonSizer, 0, wxEXPAND | wxALL, 10);

    SetSizer(top);
    Layout();
    top->Fit(this);
    Centre(wxBOTH);
    SetIcon(LoadResourceIcon("programicon"));
    keyboard = std::make_unique<KeyboardKeeper>(this, list);
}

void CitySelectDlg::OnInitDialog(wxInitDialogEvent& event)
{
    // -999 marks no position until OnOK picks a row, as it marks a break in a map list.
    pickedLat = -999.0;
    pickedLon = -999.0;
    pickedAlt = ALT_NO_DATA;
    picked = false;

    // Enabled by OnUpdateOK once a row is selected.
    okButton->Enable(false);
    okButton->SetDefault();

    cities.Clear();
    if (mapList)
        cities.LoadMapList(*mapList);
    cities.SortUnique();

    // The column is inserted only once, because the dialog can be initialised again for another
    // showing.
    if (list->GetColumnCount() == 0)
        list->InsertColumn(0, "Location", wxLIST_FORMAT_LEFT);
    wxString title = "Select Location";
    if (!fileName.empty())
        title += " : " + fileName;
    SetTitle(title);

    FillList();
    // The column is sized from the widest name and then from the header, and the larger width is
    // kept so neither is cut off.
    list->SetColumnWidth(0, wxLIST_AUTOSIZE);
    const int contents = list->GetColumnWidth(0);
    list->SetColumnWidth(0, wxLIST_AUTOSIZE_USEHEADER);
    list->SetColumnWidth(0, std::max(contents, list->GetColumnWidth(0)));

    event.Skip();
    GetSizer()->SetSizeHints(this);
}

void CitySelectDlg::FillList()
{
    list->DeleteAllItems();
    long row = 0;
    for (const CityPoint& city : cities)
    {
        list->InsertItem(row, city.name);
        // The item data is the CityList index. It stays with the row when SortItems reorders the
        // rows, so OnOK still finds the right point after a sort.
        list->SetItemData(row, row);
        ++row;
    }
}

void CitySelectDlg::OnOK(wxCommandEvent& event)
{
    // When no valid row is selected, selected stays -1 and picked stays false.
    selected = -1;
    const long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row >= 0)
    {
        const wxUIntPtr index = list->GetItemData(row);
        if (index < cities.size())
        {
            selected = static_cast<int>(index);
            // The list has no indexing, so the point is reached by stepping selected times from
            // the start.
            const CityPoint& city = *std::next(cities.begin(), selected);
            pickedLat = city.lat;
            pickedLon = city.lon;
            pickedAlt = city.alt;
            pickedName = city.name;
            picked = true;
        }
    }
    // The framework's OK handling closes the dialog.
    event.Skip();
}

void CitySelectDlg::OnUpdateOK(wxUpdateUIEvent& event)
{
    // Called on UI updates, so OK is enabled exactly while a row is selected.
    event.Enable(list->GetSelectedItemCount() > 0);
}

void CitySelectDlg::OnItemActivated(wxListEvent& event)
{
    // A double click or Enter on a row becomes an OK press. It is queued so that it runs after
    // this event and goes through OnOK and the framework's closing.
    wxQueueEvent(GetEventHandler(), new wxCommandEvent(wxEVT_BUTTON, wxID_OK));
    event.Skip();
}

void CitySelectDlg::OnColumnClick(wxListEvent& event)
{
    if (event.GetColumn() == 0)
    {
        // Built once per sort, so that a comparison neither walks the list
        // nor converts a name.
        const std::vector<std::string> keys = NameKeys(cities);
        // keys only needs to outlive SortItems, because the callback is called within that call.
        list->SortItems(CompareNames, reinterpret_cast<wxIntPtr>(&keys));
    }
    event.Skip();
}

void CitySelectDlg::OnCharHook(wxKeyEvent& event)
{
    HandleDialogKey(this, event);
}
