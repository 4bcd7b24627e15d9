// The location picker: the named positions of a real site-list file, their
// sorting and duplicates, the name comparison of the header sort, and the
// dialog on the virtual display picked with clicks, a double-click, Enter,
// Esc and F1.
#include "CitySelectDlg.h"
#include "GtkInput.h"
#include "ShellTestSupport.h"

#include <iterator>
#include <memory>
#include <wx/frame.h>

namespace
{
// A site list with an exact duplicate, a name in another letter case, a
// name at two positions, a name outside ASCII, a height above ground, a
// named circle, a break and an unnamed point.
const char* const kSites = "// test sites\n"
                           "P\n"
                           "-33.8688,151.2093,43,Sydney\n"
                           "-33.8688,151.2093,43,Sydney\n"
                           "-33.8600,151.2000,12,sydney\n"
                           "-27.4698,153.0251,28,Brisbane\n"
                           "-37.8136,144.9631,31,Melbourne\n"
                           "-37.7000,145.0000,Melbourne\n"
                           "-36.0000,148.0000,1200,\xC3\x84ngelholm Hill\n"
                           "H\n"
                           "-35.2809,149.1300,10,Canberra\n"
                           "A\n"
                           "R 5\n"
                           "-31.9523,115.8613,20,Perth\n"
                           "\n"
                           "P\n"
                           "-12.4634,130.8456,Darwin\n"
                           "-20.0,120.0\n";

// One expected picker row: the name as UTF-8 bytes, the latitude, and the altitude, which is
// ALT_NO_DATA where the file gives none or gives a height above ground.
struct Row
{
    const char* name;
    double lat;
    double alt;
};
// kSites as the picker shows it.
const Row kRows[] = {
    {"Brisbane", -27.4698, 28},
    {"Canberra", -35.2809, ALT_NO_DATA}, // 10 m above ground is no altitude above sea level
    {"Darwin", -12.4634, ALT_NO_DATA},
    {"Melbourne", -37.8136, 31},
    {"Melbourne", -37.7, ALT_NO_DATA},
    {"Perth", -31.9523, 20}, // the circle's centre
    {"Sydney", -33.8688, 43},
    {"sydney", -33.86, 12},
    {"\xC3\x84ngelholm Hill", -36.0, 1200},
};

// Reads the row texts top to bottom, so a whole listing can be compared with one EXPECT_EQ.
std::vector<wxString> RowNames(wxListCtrl* list)
{
    std::vector<wxString> names;
    for (long i = 0; i < list->GetItemCount(); ++i)
        names.push_back(list->GetItemText(i));
    return names;
}

// Each test gets a fresh temporary folder holding kSites, loaded into sites. Pickers read that
// list through a pointer, so it must outlive each dialog made here.
class CitySelectDlgTest : public LogTest
{
protected:
    void SetUp() override
    {
        LogTest::SetUp();
        // The log is dumped on failure because a list that does not load would leave every check
        // below with nothing to compare.
        ASSERT_TRUE(sites.LoadFile(dir.Write("sites.maplist", kSites))) << TestLog().Dump();
    }
    // A picker over the site list, with a window behind it that counts the
    // context-help requests it gets.
    std::unique_ptr<CitySelectDlg> NewPicker()
    {
        // One window behind the picker at a time.
        if (owner)
            owner->Destroy();
        owner = new wxFrame(nullptr, wxID_ANY, "owner");
        // F1 in the picker is expected to arrive here as a wxID_HELP_CONTEXT menu event, and
        // helpRequests counts each one.
        owner->Bind(wxEVT_MENU, [this](wxCommandEvent&) { ++helpRequests; }, wxID_HELP_CONTEXT);
        auto dlg = std::make_unique<CitySelectDlg>(owner, wxID_ANY, "Select City:");
        dlg->mapList = &sites;
        // This name makes the title read "Select Location : sites.maplist"; an empty one leaves
        // the bare "Select Location".
        dlg->fileName = "sites.maplist";
        return dlg;
    }
    void TearDown() override
    {
        if (owner)
            owner->Destroy();
        // Runs pending events so the owner's destruction completes before the next test starts.
        Pump(20);
    }
    TempDir dir;
    MapList sites;
    wxFrame* owner = nullptr;
    int helpRequests = 0;
};
} // namespace

TEST_F(CitySelectDlgTest, CityListTakesTheNamedPositionsSortedWithoutDuplicates)
{
    // Records that are no positions, added by hand (no reader keeps them).
    MapPoint below;
    // Latitude -95 lies beyond the pole and the break is not a position, so neither may reach the
    // loaded list below.
    below.lat = -95.0;
    below.name = "Below the pole";
    sites.push_back(below);
    MapPoint namedBreak;
    namedBreak.lat = namedBreak.lon = BREAK_COORD;
    namedBreak.type = MP_BREAK;
    namedBreak.name = "Break";
    sites.push_back(namedBreak);

    CityList cities;
    cities.push_back(CityPoint{1, 2, 3, "old"});
    // Clear empties the list first, so "old" must not survive into the loaded names.
    cities.Clear();
    cities.LoadMapList(sites);
    // In file order, the circle's centre once.
    std::vector<wxString> loaded;
    for (const CityPoint& c : cities)
        loaded.push_back(c.name);
    // Ten names: both identical Sydney lines stay, the unnamed points and the records added by
    // hand are dropped, and the circle gives Perth once.
    EXPECT_EQ(loaded, (std::vector<wxString>{"Sydney", "Sydney", "sydney", "Brisbane", "Melbourne", "Melbourne",
                                             wxString::FromUTF8("\xC3\x84ngelholm Hill"), "Canberra", "Perth",
                                             "Darwin"}));

    // SortUnique takes the 10 entries to 9. One Sydney goes, while sydney and the second Melbourne
    // stay because their positions differ. Ängelholm Hill, which starts with a byte above ASCII,
    // sorts after every ASCII name.
    cities.SortUnique();
    ASSERT_EQ(cities.size(), std::size(kRows));
    size_t i = 0;
    for (const CityPoint& c : cities)
    {
        const Row& r = kRows[i++];
        EXPECT_EQ(c.name, wxString::FromUTF8(r.name)) << i;
        EXPECT_DOUBLE_EQ(c.lat, r.lat) << r.name;
        EXPECT_DOUBLE_EQ(c.alt, r.alt) << r.name;
    }
    // Entry 5 is Perth. Longitude 115.8613 comes from the line after "R 5", so the circle is
    // listed at its centre.
    EXPECT_DOUBLE_EQ(std::next(cities.begin(), 5)->lon, 115.8613) << "Perth at its centre";

    CityList none;
    none.SortUnique();
    EXPECT_TRUE(none.empty());
}

TEST(CityNames, CompareByLowerCasedBytesAndThenByPosition)
{
    CityList cities;
    for (const char* name : {"Alpha", "alpha", "Beta", "\xC3\x89" "cho", "\xC3\x89" "clair", "zurich", "",
                             "\xC3\xA9" "cho"})
        cities.push_back(CityPoint{0, 0, ALT_NO_DATA, wxString::FromUTF8(name)});
    // NameKeys builds one key per entry. CompareNames gets the keys through data, as the list's
    // sort passes its sort data, so keys must live while it is called.
    const std::vector<std::string> keys = NameKeys(cities);
    const wxIntPtr data = reinterpret_cast<wxIntPtr>(&keys);
    struct Case
    {
        int a, b;
        int sign;
        const char* why;
    };
    // Worked cases: "zurich" sorts before "Écho" because 'z' is below É's first UTF-8 byte when
    // bytes are unsigned. "Écho" and "écho" lower-case to one key, so indexes 3 and 7 decide the
    // order.
    const Case cases[] = {
        {0, 1, -1, "equal names: the earlier entry first"},
        {1, 0, 1, "equal names: the later entry last"},
        {0, 0, 0, "an entry equals itself"},
        {1, 2, -1, "alpha before beta"},
        {3, 4, -1, "\xC3\xA9" "cho before \xC3\xA9" "clair: names outside ASCII are compared"},
        {5, 3, -1, "zurich before \xC3\xA9" "cho: UTF-8 bytes, unsigned"},
        {6, 0, -1, "the empty name first"},
        {3, 7, -1, "\xC3\x89" "cho and \xC3\xA9" "cho are equal names"},
    };
    for (const Case& c : cases)
    {
        const int r = CompareNames(c.a, c.b, data);
        // Only the sign is checked, since CompareNames may return any magnitude.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.why;
    }
}

TEST_F(CitySelectDlgTest, RowsOfASiteListAndAPickWithOK)
{
    std::unique_ptr<CitySelectDlg> dlg = NewPicker();
    // Widget names, the bold label, report mode with single selection and the fixed size are
    // checked before the dialog runs.
    EXPECT_EQ(dlg->GetName(), "dialog");
    EXPECT_EQ(dlg->label->GetLabel(), "Select Location:");
    EXPECT_EQ(dlg->label->GetName(), "staticText");
    EXPECT_EQ(dlg->label->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(dlg->list->GetName(), "listCtrl");
    EXPECT_EQ(dlg->list->GetId(), CitySelectDlg::ID_LIST);
    EXPECT_TRUE(dlg->list->HasFlag(wxLC_REPORT) && dlg->list->HasFlag(wxLC_SINGLE_SEL));
    EXPECT_TRUE(dlg->GetIcon().IsOk());
    EXPECT_FALSE(dlg->HasFlag(wxRESIZE_BORDER));

    // The lambda drives the dialog while it is shown modally and ends it; result is the code the
    // dialog ended with.
    const int result = RunModal(*dlg, [&] {
        wxListCtrl* list = dlg->list;
        EXPECT_EQ(dlg->GetTitle(), "Select Location : sites.maplist");
        ASSERT_EQ(list->GetColumnCount(), 1);
        wxListItem column;
        column.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT);
        list->GetColumn(0, column);
        EXPECT_EQ(column.GetText(), "Location");
        EXPECT_EQ(column.GetAlign(), wxLIST_FORMAT_LEFT);
        // The one column is at least as wide as the text of the longest name.
        EXPECT_GE(list->GetColumnWidth(0), list->GetTextExtent(wxString::FromUTF8("\xC3\x84ngelholm Hill")).x);
        EXPECT_GE(list->GetSize().GetHeight(), 200);
        std::vector<wxString> expected;
        for (const Row& r : kRows)
            expected.push_back(wxString::FromUTF8(r.name));
        EXPECT_EQ(RowNames(list), expected);
        // Each row's item data is its index into the sorted city list, so a pick still finds its
        // entry after the rows are re-sorted.
        for (long i = 0; i < list->GetItemCount(); ++i)
            EXPECT_EQ(list->GetItemData(i), static_cast<wxUIntPtr>(i));

        // OK waits for a row.
        Pump(30);
        EXPECT_FALSE(dlg->okButton->IsEnabled());
        EXPECT_EQ(dlg->GetDefaultItem(), dlg->okButton);
        // Row 1 is Canberra, whose 10 m follows the H line, so the pick carries ALT_NO_DATA.
        EXPECT_TRUE(LeftClickRow(list, 1));
        Pump(30);
        EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 1);
        EXPECT_TRUE(dlg->okButton->IsEnabled());
        EXPECT_TRUE(Click(dlg->okButton));
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_TRUE(dlg->picked);
    EXPECT_EQ(dlg->selected, 1);
    EXPECT_EQ(dlg->pickedName, "Canberra");
    EXPECT_DOUBLE_EQ(dlg->pickedLat, -35.2809);
    EXPECT_DOUBLE_EQ(dlg->pickedLon, 149.13);
    EXPECT_DOUBLE_EQ(dlg->pickedAlt, ALT_NO_DATA) << "a height above ground is no site altitude";
    EXPECT_EQ(helpRequests, 0);
    EXPECT_TRUE(TestLog().Records().empty()) << TestLog().Dump();
}

TEST_F(CitySelectDlgTest, DoubleClickAndEnterTakeTheRow)
{
    struct Case
    {
        long row;
        bool enter; // else a double-click
    };
    // Perth, row 5, is taken with a double-click. Melbourne, row 3, is taken with a click and
    // Enter sent to the list's rows window rather than the dialog.
    for (const Case& c : {Case{5, false}, Case{3, true}})
    {
        std::unique_ptr<CitySelectDlg> dlg = NewPicker();
        const int result = RunModal(*dlg, [&] {
            if (c.enter)
            {
                EXPECT_TRUE(LeftClickRow(dlg->list, c.row));
                Pump(30);
                EXPECT_TRUE(SendKey(ListRows(dlg->list), GdkKey::Return));
            }
            else
                EXPECT_TRUE(DoubleClickRow(dlg->list, c.row));
        });
        EXPECT_EQ(result, wxID_OK) << c.row;
        EXPECT_TRUE(dlg->picked);
        EXPECT_EQ(dlg->selected, c.row);
        EXPECT_EQ(dlg->pickedName, kRows[c.row].name);
        EXPECT_DOUBLE_EQ(dlg->pickedLat, kRows[c.row].lat);
        EXPECT_DOUBLE_EQ(dlg->pickedAlt, kRows[c.row].alt);
    }
}

TEST_F(CitySelectDlgTest, EscCancelsAndF1AsksTheOwnerForHelp)
{
    std::unique_ptr<CitySelectDlg> dlg = NewPicker();
    const int result = RunModal(*dlg, [&] {
        EXPECT_TRUE(LeftClickRow(dlg->list, 0));
        // F1 must reach the owner's handler exactly once and leave the picker open; Esc then
        // cancels.
        EXPECT_TRUE(SendKey(dlg.get(), GdkKey::F1));
        Pump(30);
        EXPECT_EQ(helpRequests, 1);
        EXPECT_TRUE(dlg->IsModal());
        EXPECT_TRUE(SendKey(dlg.get(), GdkKey::Escape));
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_FALSE(dlg->picked);
    // A cancelled picker keeps its initial values: latitude -999 and no altitude.
    EXPECT_EQ(dlg->pickedLat, -999.0);
    EXPECT_EQ(dlg->pickedAlt, ALT_NO_DATA);
}

TEST_F(CitySelectDlgTest, AListWithoutNamesLeavesOnlyCancel)
{
    MapList unnamed;
    // Two positions without names, so the picker shows no rows at all.
    ASSERT_TRUE(unnamed.LoadFile(dir.Write("unnamed.txt", "-33.5,151.2\n-33.6,151.3,100\n")));
    std::unique_ptr<CitySelectDlg> dlg = NewPicker();
    dlg->mapList = &unnamed;
    dlg->fileName.clear();
    const int result = RunModal(*dlg, [&] {
        EXPECT_EQ(dlg->GetTitle(), "Select Location");
        EXPECT_EQ(dlg->list->GetItemCount(), 0);
        Pump(30);
        EXPECT_FALSE(dlg->okButton->IsEnabled());
        // Enter with nothing selected does nothing: OK is disabled.
        EXPECT_TRUE(SendKey(dlg.get(), GdkKey::Return));
        Pump(30);
        // Enter with OK disabled must not close the dialog.
        EXPECT_TRUE(dlg->IsModal());
        EXPECT_TRUE(Click(dlg->cancelButton));
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_FALSE(dlg->picked);
    EXPECT_EQ(dlg->selected, -1);
}

TEST_F(CitySelectDlgTest, HeaderClicksSortAscendingAndKeepEqualNamesInListOrder)
{
    // Enough rows of equal names for the list's sort to move them if it
    // were left to itself.
    MapList many;
    // The 60 waypoints cycle through Zed, hill and Hill, each 0.01 degree further south; hill and
    // Hill share one lower-cased key.
    for (int i = 0; i < 60; ++i)
    {
        MapPoint p;
        p.type = MP_WAYPOINT;
        p.lat = -30.0 - i * 0.01;
        p.lon = 150.0;
        p.name = (i % 3 == 0) ? "Zed" : (i % 3 == 1 ? "hill" : "Hill");
        many.push_back(p);
    }
    std::unique_ptr<CitySelectDlg> dlg = NewPicker();
    dlg->mapList = &many;
    const int result = RunModal(*dlg, [&] {
        wxListCtrl* list = dlg->list;
        ASSERT_EQ(list->GetItemCount(), 60);
        // Ascending by lower-cased text, with rows of equal text in ascending item data, which is
        // their order in the city list.
        const auto inOrder = [&] {
            for (long i = 1; i < list->GetItemCount(); ++i)
            {
                const wxString a = list->GetItemText(i - 1).Lower(), b = list->GetItemText(i).Lower();
                if (a > b || (a == b && list->GetItemData(i - 1) > list->GetItemData(i)))
                    return false;
            }
            return true;
        };
        EXPECT_TRUE(inOrder());
        // Turn the rows round, then sort them with the header, twice.
        list->SortItems([](wxIntPtr a, wxIntPtr b, wxIntPtr) { return a < b ? 1 : (a > b ? -1 : 0); }, 0);
        EXPECT_FALSE(inOrder());
        wxWindow* header = ListHeader(list);
        ASSERT_NE(header, nullptr);
        // Two clicks on the same header must both give the ascending order; a second click must
        // not turn it round.
        for (int click = 0; click < 2; ++click)
        {
            EXPECT_TRUE(LeftClick(header, wxPoint(10, header->GetSize().y / 2)));
            Pump(30);
            EXPECT_TRUE(inOrder()) << click;
        }
        // The rows still point at their entries.
        const long row = list->GetItemCount() - 1;
        // After both re-sorts, the last row's item data must still index an entry of the same name
        // in dlg->cities.
        EXPECT_EQ(list->GetItemText(row), std::next(dlg->cities.begin(), list->GetItemData(row))->name);
        list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        Pump(30);
        EXPECT_TRUE(Click(dlg->okButton));
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dlg->pickedName, "Zed");
    // The last Zed is i = 57, the largest multiple of 3 below 60, so its latitude is -30 - 57 ×
    // 0.01 = -30.57.
    EXPECT_DOUBLE_EQ(dlg->pickedLat, -30.57) << "the last Zed of the list";
}
