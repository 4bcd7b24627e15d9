// The decimal comma in the number fields: a comma typed or pasted where the
// decimal point can stand is taken as the point, in the main window's six
// fields and in the AMG dialog's easting and northing; a comma that cannot
// be the decimal separator keeps the text from reading as a number.
#include "AMGEntryDlg.h"
#include "DialogHelpers.h"
#include "GtkInput.h"
#include "MainFrame.h"
#include "ShellTestSupport.h"

#include <wx/clipbrd.h>
#include <wx/weakref.h>

namespace
{
// How a text gets into a field.
enum class Entry
{
    Keys,  // typed, one key per character
    Paste, // put on the clipboard and pasted with Ctrl+V
    Set    // set by the program, without a key (as a drop or a middle-click puts it there)
};

const char* Name(Entry how)
{
    return how == Entry::Keys ? "typed" : how == Entry::Paste ? "pasted" : "set";
}

bool PutOnClipboard(const wxString& text)
{
    wxClipboardLocker locker;
    if (!locker)
        return false;
    return wxTheClipboard->SetData(new wxTextDataObject(text));
}

// Replaces what the field holds, as a user does after selecting it all:
// `keysFirst` is typed, then `text` goes in as `how` says. Keys and a paste
// go to the focused field of the field's window.
void Enter(wxTextCtrl* field, Entry how, const wxString& keysFirst, const wxString& text, const wxString& shown)
{
    field->SetFocus();
    field->SelectAll();
    if (!keysFirst.empty())
    {
        EXPECT_TRUE(TypeText(field, keysFirst));
    }
    switch (how)
    {
    case Entry::Keys:
        EXPECT_TRUE(TypeText(field, text));
        break;
    case Entry::Paste:
        ASSERT_TRUE(PutOnClipboard(text));
        EXPECT_TRUE(SendKey(field, 'v', GdkKey::Control));
        // GTK's own paste takes the clipboard's text in a moment later.
        EXPECT_TRUE(WaitFor([&] { return field->GetValue() == shown; })) << field->GetValue();
        break;
    case Entry::Set:
        field->ChangeValue(text);
        break;
    }
}

// A number field of the main window, its member and its name in messages.
struct MainField
{
    wxTextCtrl* MainFrame::*text;
    double MainFrame::*value;
    const char* name;
};
const MainField kLatitude{&MainFrame::latText, &MainFrame::lat, "Latitude"};
const MainField kLongitude{&MainFrame::lonText, &MainFrame::lon, "Longitude"};
const MainField kAltitude{&MainFrame::altText, &MainFrame::siteAlt, "Altitude"};
const MainField kAntenna{&MainFrame::antennaText, &MainFrame::antennaHeight, "Antenna Height"};
const MainField kScanStart{&MainFrame::scanStartText, &MainFrame::startKm, "DEM Scan start"};
const MainField kScanEnd{&MainFrame::scanEndText, &MainFrame::endKm, "DEM Scan end"};
const MainField kMainFields[] = {kLatitude, kLongitude, kAltitude, kAntenna, kScanStart, kScanEnd};

// What every field holds before a case: a number with a point, selected
// before the case's text replaces it.
const double kBefore = 0.5;

class DecimalCommaTest : public LogTest
{
protected:
    void SetUp() override
    {
        LogTest::SetUp();
        ForgetPreferences();
    }
    void TearDown() override
    {
        if (frame && !wxTheApp->IsScheduledForDestruction(frame.get()))
            frame->Destroy();
        Pump(30);
    }
    MainFrame* ShowFrame()
    {
        frame = new MainFrame;
        // Building the window reports the topography file missing from the
        // test program's folder; that is not what these tests look at.
        TestLog().Clear();
        frame->Show();
        EXPECT_TRUE(WaitFor([&] { return frame->IsShownOnScreen(); }));
        return frame.get();
    }

    wxWeakRef<MainFrame> frame;
};
} // namespace

TEST(DecimalCommaToPoint, OnlyALoneCommaBecomesThePoint)
{
    struct Case
    {
        const char* text;
        const char* read;
    };
    const Case cases[] = {
        {"12,5", "12.5"},       {"-33,45", "-33.45"},   {",5", ".5"},  {"12,", "12."},
        {"1,2,3", "1,2,3"},     {"1.234,5", "1.234,5"}, {"1,2.5", "1,2.5"},
        {"12.5", "12.5"},       {"125", "125"},         {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecimalCommaToPoint(c.text), c.read) << c.text;
}

TEST_F(DecimalCommaTest, MainWindowFieldsTakeTheCommaAsThePoint)
{
    ASSERT_TRUE(GtkInputAvailable());
    struct Case
    {
        MainField field;
        Entry how;
        const char* keysFirst;
        const char* text;
        const char* shown; // what the field shows
        bool number;       // false: refused as not a number
        double value;
    };
    const Case cases[] = {
        {kAntenna, Entry::Keys, "", "12,5", "12.5", true, 12.5},
        {kScanStart, Entry::Keys, "", "0,25", "0.25", true, 0.25},
        {kLatitude, Entry::Keys, "", "-33,45", "-33.45", true, -33.45},
        {kLongitude, Entry::Keys, "", "151,25", "151.25", true, 151.25},
        {kAltitude, Entry::Keys, "", ",5", ".5", true, 0.5},
        // a second decimal separator is refused as a second point is
        {kScanEnd, Entry::Keys, "", "1,2.5", "1.25", true, 1.25},
        {kAltitude, Entry::Keys, "", "1,2,3", "1.2,3", false, 0.0},
        {kScanEnd, Entry::Keys, "", "1.234,5", "1.234,5", false, 0.0},
        {kLatitude, Entry::Paste, "", "-33,45", "-33.45", true, -33.45},
        {kAntenna, Entry::Paste, "12", ",5", "12.5", true, 12.5},
        {kAltitude, Entry::Paste, "", "1,2,3", "1,2,3", false, 0.0},
        {kScanStart, Entry::Paste, "", "1.234,5", "1.234,5", false, 0.0},
        {kLongitude, Entry::Paste, "1.2", ",5", "1.2,5", false, 0.0},
        {kAntenna, Entry::Set, "", "12,5", "12.5", true, 12.5},
        {kAltitude, Entry::Set, "", "1,2,3", "1,2,3", false, 0.0},
    };
    MainFrame* window = ShowFrame();
    ASSERT_TRUE(window);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.field.name << ", " << Name(c.how) << " \"" << c.keysFirst << "\" \""
                                        << c.text << "\"");
        for (const MainField& f : kMainFields)
            window->*f.value = kBefore;
        window->TransferDataToWindow();
        wxTextCtrl* field = window->*c.field.text;
        Enter(field, c.how, c.keysFirst, c.text, c.shown);
        if (c.how != Entry::Set)
        {
            EXPECT_EQ(field->GetValue(), c.shown);
        }

        // The validators: a text that is no number leaves its member as it was.
        window->TransferDataFromWindow();
        EXPECT_EQ(field->GetValue(), c.shown);
        EXPECT_DOUBLE_EQ(window->*c.field.value, c.number ? c.value : kBefore);

        // Execute and Check DEM read the fields themselves.
        TestLog().Clear();
        window->*c.field.value = kBefore;
        const bool read = window->ReadNumberFields("DecimalCommaTest", true);
        EXPECT_EQ(read, c.number);
        if (c.number)
        {
            EXPECT_DOUBLE_EQ(window->*c.field.value, c.value);
            EXPECT_TRUE(TestLog().Records().empty()) << TestLog().Dump();
        }
        else
        {
            EXPECT_EQ(TestLog().Errors(), std::vector<wxString>{wxString("Error: ") + c.field.name + " is not a number."});
        }
    }
}

TEST_F(DecimalCommaTest, QuitStoresTheTypedNumbersWithAPoint)
{
    ASSERT_TRUE(GtkInputAvailable());
    MainFrame* window = ShowFrame();
    ASSERT_TRUE(window);
    const struct
    {
        const MainField& field;
        const char* typed;
    } typed[] = {{kAntenna, "12,5"}, {kScanStart, "0,25"}, {kLatitude, "-33,45"}};
    for (const auto& t : typed)
        Enter(window->*t.field.text, Entry::Keys, "", t.typed, "");
    // The Quit button takes the focus from the latitude field.
    window->quitButton->SetFocus();
    EXPECT_TRUE(SendKey(window, GdkKey::Space));
    EXPECT_TRUE(WaitFor([&] { return !frame || wxTheApp->IsScheduledForDestruction(frame.get()); }));
    const std::string ini = ReadBytes(PreferencesFolder() + "/Ostrabel.ini");
    for (const char* line : {"Lat=-33.450000\n", "AntHeight=12.500\n", "StartDist=0.250\n"})
        EXPECT_NE(ini.find(line), std::string::npos) << line << ini;
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
}

TEST_F(DecimalCommaTest, AMGEastingAndNorthingTakeTheCommaAsThePoint)
{
    ASSERT_TRUE(GtkInputAvailable());
    // Zone 55 on GDA94: the worked example at 273741.3 m E, 5796489.8 m N.
    struct Case
    {
        Entry how;
        const char* easting;
        const char* northing;
        const char* eastingShown;
        const char* northingShown;
        bool position; // false: "Invalid AMG Coordinates.\n", the dialog stays open
    };
    const Case cases[] = {
        {Entry::Keys, "273741,3", "5796489,8", "273741.3", "5796489.8", true},
        {Entry::Paste, "273741,3", "5796489,8", "273741.3", "5796489.8", true},
        {Entry::Keys, "273741,3", "1,2,3", "273741.3", "1.2,3", false},
        {Entry::Paste, "273.741,3", "5796489,8", "273.741,3", "5796489.8", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << Name(c.how) << " \"" << c.easting << "\" \"" << c.northing << "\"");
        TestLog().Clear();
        AMGEntryDlg dlg(nullptr, wxID_ANY, "Enter AMG Coordinates");
        const int result = RunModal(dlg, [&] {
            Enter(dlg.zoneText, Entry::Keys, "", "55", "55");
            // Each field as it shows while it has the focus (the framework
            // empties a field that holds no number when it loses the focus).
            Enter(dlg.eastingText, c.how, "", c.easting, c.eastingShown);
            EXPECT_EQ(dlg.eastingText->GetValue(), c.eastingShown);
            Enter(dlg.northingText, c.how, "", c.northing, c.northingShown);
            EXPECT_EQ(dlg.northingText->GetValue(), c.northingShown);
            EXPECT_TRUE(Click(dlg.okButton));
            Pump(30);
            if (!dlg.IsModal())
                return;
            EXPECT_FALSE(c.position) << "the dialog stays open";
            EXPECT_EQ(TestLog().Texts(wxLOG_Message), std::vector<wxString>{"Invalid AMG Coordinates.\n"});
            EXPECT_TRUE(Click(dlg.cancelButton));
        });
        if (c.position)
        {
            EXPECT_EQ(result, wxID_OK);
            EXPECT_EQ(dlg.pointSet, 1);
            EXPECT_DOUBLE_EQ(dlg.easting, 273741.3);
            EXPECT_DOUBLE_EQ(dlg.northing, 5796489.8);
            EXPECT_NEAR(dlg.lat, -37.9510332, 2e-7);
            EXPECT_NEAR(dlg.lon, 144.4248679, 2e-7);
            EXPECT_TRUE(TestLog().Records().empty()) << TestLog().Dump();
        }
        else
        {
            EXPECT_EQ(result, wxID_CANCEL);
            EXPECT_EQ(dlg.pointSet, 0);
        }
    }
}
