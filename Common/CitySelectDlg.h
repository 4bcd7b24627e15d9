// The location picker: the named positions of a map list, sorted by name
// without duplicates, offered in a list from which the user takes one.
#pragma once
#include <list>
#include <memory>
#include <string>
#include <vector>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "KeyboardKeeper.h"
#include "MapList.h"

// One named position.
struct CityPoint
{
    double lat = 0.0;         // degrees
    double lon = 0.0;         // degrees
    double alt = ALT_NO_DATA; // metres above mean sea level; ALT_NO_DATA when not known
    wxString name;
};

class CityList : public std::list<CityPoint>
{
public:
    virtual ~CityList() = default;

    void Clear();
    // Appends the named positions of the map list: every record at a
    // latitude of -90 or more that has a name, with its altitude when that
    // is above mean sea level. A named circle gives its centre only.
    void LoadMapList(const MapList& list);
    // Sorts by name ignoring case (entries of equal names keep their order)
    // and removes the exact duplicates that then follow one another.
    void SortUnique();
};

// What CompareNames compares: the name of each entry of the list, in list
// order, lower-cased and as UTF-8 bytes.
std::vector<std::string> NameKeys(const CityList& cities);

// List-control sort callback: item1 and item2 are positions in a CityList,
// data points at that list's NameKeys. The names compare byte by byte
// (bytes unsigned); equal names compare by their positions, so rows of
// equal names keep their list order.
int wxCALLBACK CompareNames(wxIntPtr item1, wxIntPtr item2, wxIntPtr data);

class CitySelectDlg : public wxDialog
{
public:
    CitySelectDlg(wxWindow* parent, wxWindowID id, wxString title);

    virtual void OnInitDialog(wxInitDialogEvent& event);
    virtual void OnOK(wxCommandEvent& event);
    // One row per entry of cities, its item data the entry's position.
    void FillList();
    void OnUpdateOK(wxUpdateUIEvent& event);
    void OnItemActivated(wxListEvent& event);
    void OnColumnClick(wxListEvent& event);
    void OnCharHook(wxKeyEvent& event);

    static const wxWindowID ID_LIST;

    // ---- set by the caller before ShowModal ----
    const MapList* mapList = nullptr; // not owned; outlives the modal run
    // ---- results ----
    int selected = -1;
    // ---- set by the caller: the site list's name without folder ----
    wxString fileName;
    // ---- results, valid after wxID_OK with picked set ----
    double pickedLat = -999.0;
    double pickedLon = -999.0;
    double pickedAlt = ALT_NO_DATA;
    wxString pickedName;
    bool picked = false;

    // ---- controls (owned by the dialog) ----
    wxStaticText* label = nullptr;
    wxListCtrl* list = nullptr;
    wxStdDialogButtonSizer* buttonSizer = nullptr;
    wxButton* okButton = nullptr;
    wxButton* cancelButton = nullptr;

    CityList cities;

private:
    // Back to the list whenever the dialog is active again with no control
    // holding the keyboard (as after a search in the help beside it).
    std::unique_ptr<KeyboardKeeper> keyboard;

    wxDECLARE_EVENT_TABLE();
};
