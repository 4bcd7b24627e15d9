// How the number fields read a comma: the decimal point where the
// environment's numeric locale writes a decimal comma, else a thousands
// separator in well-formed groups; a point is the decimal point everywhere,
// and a text that no rule reads is refused, never read as another number.
// One table of texts is read by ReadFieldNumber itself and, with a decimal
// point and with a decimal comma handed to the fields, typed, pasted and set
// into the main window's fields; the AMG dialog's easting and northing and
// the preferences stored on Quit follow, and last the lookup of the
// environment's own locale.
#include "AMGEntryDlg.h"
#include "CNumber.h"
#include "GtkInput.h"
#include "MainFrame.h"
#include "ShellTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <wx/clipbrd.h>
#include <wx/weakref.h>

namespace
{
const char* const kCLocale = "C.UTF-8";
const char* const kGermanLocale = "de_DE.UTF-8";

bool Installed(const char* name)
{
    const locale_t loc = newlocale(LC_NUMERIC_MASK, name, (locale_t)0);
    if (loc == (locale_t)0)
        return false;
    freelocale(loc);
    return true;
}

// While it lives the environment holds these locale variables (nullptr:
// unset); then they are as they were.
class EnvironmentLocale : private ScopedEnvironment
{
public:
    explicit EnvironmentLocale(const char* all, const char* numeric = nullptr, const char* lang = nullptr)
        : ScopedEnvironment({{"LC_ALL", all}, {"LC_NUMERIC", numeric}, {"LANG", lang}})
    {
    }
};

// While it lives the number fields read a comma as a decimal comma
// (`decimalComma`) or as a thousands separator, whatever the environment's
// locale; then they take their separator from where they took it before.
class FieldSeparator
{
public:
    explicit FieldSeparator(bool decimalComma)
        : previous(SetFieldDecimalSeparatorSource(decimalComma ? Comma : Point))
    {
    }
    ~FieldSeparator() { SetFieldDecimalSeparatorSource(previous); }
    FieldSeparator(const FieldSeparator&) = delete;
    FieldSeparator& operator=(const FieldSeparator&) = delete;

private:
    static wxChar Comma() { return ','; }
    static wxChar Point() { return '.'; }
    DecimalSeparatorSource previous;
};

const char* SeparatorName(bool decimalComma)
{
    return decimalComma ? "decimal comma" : "decimal point";
}

// What a text reads as: a number, or none (the text is refused).
struct Reading
{
    bool number;
    double value;
};
constexpr Reading kRefused{false, 0.0};
constexpr Reading Is(double value)
{
    return {true, value};
}

// A text of a number field, what it reads as where the decimal separator is
// a point (C, English) and where it is a comma (German), and what typing it
// key by key leaves in the field where the framework takes fewer keys than
// the text has (letters, blanks; nullptr: the text itself).
struct Row
{
    const char* text;
    Reading point;
    Reading comma;
    const char* typed = nullptr;
};
const Row kRows[] = {
    // thousands separators, or a decimal comma
    {"1,000", Is(1000), Is(1)},
    {"-12,345.5", Is(-12345.5), kRefused},
    {"6,250,123.4", Is(6250123.4), kRefused},
    {"1,000,000", Is(1000000), kRefused},
    {"1,234.5", Is(1234.5), kRefused},
    {"12,5", kRefused, Is(12.5)},
    {"1,23", kRefused, Is(1.23)},
    {",5", kRefused, Is(0.5)},
    {"-0,25", kRefused, Is(-0.25)},
    {"12,", kRefused, Is(12)},
    {"1,0000", kRefused, Is(1)},
    {"1234,567", kRefused, Is(1234.567)},
    {" 1,000 ", Is(1000), Is(1), "1,000"},
    {"10,000.5", Is(10000.5), kRefused},
    // no group of thousands starts with 0: a decimal comma, or no number
    {"0,050", kRefused, Is(0.05)},
    {"0,123", kRefused, Is(0.123)},
    {"0,001", kRefused, Is(0.001)},
    {"0,010", kRefused, Is(0.01)},
    {"0,100", kRefused, Is(0.1)},
    {"0,500", kRefused, Is(0.5)},
    {"00,500", kRefused, Is(0.5)},
    {"01,000", kRefused, Is(1)},
    {"-0,500", kRefused, Is(-0.5)},
    {"+0,500", kRefused, Is(0.5), "0,500"},
    // no number anywhere
    {"1,2,3", kRefused, kRefused},
    {"1,000,00", kRefused, kRefused},
    {"1,2.5", kRefused, kRefused},
    {"1.234,5", kRefused, kRefused},
    {"1.2.3", kRefused, kRefused},
    {"", kRefused, kRefused},
    {"-", kRefused, kRefused},
    {"abc", kRefused, kRefused, ""},
    // the point is the decimal point in every locale
    {"12.5", Is(12.5), Is(12.5)},
    {"1.000", Is(1), Is(1)},
    {"0.05", Is(0.05), Is(0.05)},
    {"050", Is(50), Is(50)},
};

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

// Empties the focused field and puts `text` in as `how` says; `shown` is
// what the field then holds. Keys and a paste go to the focused field of the
// field's window.
void Enter(wxTextCtrl* field, Entry how, const wxString& text, const wxString& shown)
{
    field->SetFocus();
    field->SelectAll();
    field->Remove(0, field->GetLastPosition());
    switch (how)
    {
    case Entry::Keys:
        EXPECT_TRUE(TypeText(field, text));
        break;
    case Entry::Paste:
        // An empty text is what the emptied field holds.
        if (text.empty())
            break;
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

// Moves the focus from `field` to `next`, and waits until the field has
// handled losing it.
void LoseFocus(wxTextCtrl* field, wxWindow* next)
{
    int lost = 0;
    const auto count = [&lost](wxFocusEvent& event) {
        ++lost;
        event.Skip();
    };
    field->Bind(wxEVT_KILL_FOCUS, count);
    next->SetFocus();
    EXPECT_TRUE(WaitFor([&] { return lost > 0; })) << "the field loses the focus";
    field->Unbind(wxEVT_KILL_FOCUS, count);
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
// The fields whose every number Execute takes (the site must lie on the earth).
const MainField kUnboundedFields[] = {kAltitude, kAntenna, kScanStart, kScanEnd};

// What every field holds before a case.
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
        // Its controls lose the focus only once the window has it.
        EXPECT_TRUE(WaitFor([&] { return frame->IsActive(); }));
        return frame.get();
    }

    // Every row of the table, typed, pasted and set, into the main window's
    // fields in turn, with the fields' decimal separator a comma when
    // `decimalComma`, else a point.
    void MainWindowReadsTheTable(bool decimalComma);
    // The report's AMG case and its neighbours, typed and pasted.
    void AMGReadsEastingAndNorthing(bool decimalComma);
    // Six texts typed, then Quit: the preferences hold what was read.
    void QuitStoresWhatTheFieldsRead(bool decimalComma);

    wxWeakRef<MainFrame> frame;
};

void DecimalCommaTest::MainWindowReadsTheTable(bool decimalComma)
{
    ASSERT_TRUE(GtkInputAvailable());
    FieldSeparator separator(decimalComma);
    MainFrame* window = ShowFrame();
    ASSERT_TRUE(window);
    for (Entry how : {Entry::Keys, Entry::Paste, Entry::Set})
        for (size_t i = 0; i < WXSIZEOF(kRows); ++i)
        {
            const Row& row = kRows[i];
            const MainField& f = kUnboundedFields[i % WXSIZEOF(kUnboundedFields)];
            const Reading& want = decimalComma ? row.comma : row.point;
            const wxString shown = how == Entry::Keys && row.typed ? row.typed : row.text;
            SCOPED_TRACE(testing::Message() << SeparatorName(decimalComma) << ", " << f.name << ", " << Name(how)
                                            << " \"" << row.text << "\"");
            for (const MainField& g : kMainFields)
                window->*g.value = kBefore;
            window->TransferDataToWindow();
            wxTextCtrl* field = window->*f.text;
            Enter(field, how, row.text, shown);
            EXPECT_EQ(field->GetValue(), shown);

            LoseFocus(field, window->siteNameText);
            const wxString tidied = field->GetValue();
            if (!want.number)
            {
                EXPECT_EQ(tidied, shown) << "a refused text stays as it was entered";
            }

            // The validators: a text that is no number leaves its member as it was.
            window->TransferDataFromWindow();
            EXPECT_DOUBLE_EQ(window->*f.value, want.number ? want.value : kBefore);

            // Execute and Check DEM read the fields themselves.
            TestLog().Clear();
            window->*f.value = kBefore;
            EXPECT_EQ(window->ReadNumberFields("DecimalCommaTest", true), want.number);
            if (want.number)
            {
                EXPECT_DOUBLE_EQ(window->*f.value, want.value);
                EXPECT_TRUE(TestLog().Records().empty()) << TestLog().Dump();
                // Once the focus has gone the field shows the number as the
                // program itself writes it.
                field->GetValidator()->TransferToWindow();
                EXPECT_EQ(field->GetValue(), tidied);
            }
            else
            {
                const wxString error = wxString("Error: ") + f.name + " is not a number.";
                EXPECT_EQ(TestLog().Errors(), std::vector<wxString>{error});
            }
        }
}

void DecimalCommaTest::AMGReadsEastingAndNorthing(bool decimalComma)
{
    ASSERT_TRUE(GtkInputAvailable());
    FieldSeparator separator(decimalComma);
    // Zone 56 on GDA94: a site in Sydney, at 334567.8 m E, 6250123.4 m N.
    struct Case
    {
        const char* easting;
        const char* northing;
        bool pointPosition; // false: "Invalid AMG Coordinates.\n", the dialog stays open
        bool commaPosition;
    };
    const Case cases[] = {
        {"334,567.8", "6250123.4", true, false},
        {"334567.8", "6,250,123.4", true, false},
        {"334567,8", "6250123,4", false, true},
        {"334567.8", "6250123.4", true, true},
        {"334,567.8", "1,2,3", false, false},
        {"334.567,8", "6250123.4", false, false},
        {"334567.8", "06,250,123.4", false, false},
    };
    for (Entry how : {Entry::Keys, Entry::Paste})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << SeparatorName(decimalComma) << ", " << Name(how) << " \"" << c.easting
                                            << "\" \"" << c.northing << "\"");
            const bool position = decimalComma ? c.commaPosition : c.pointPosition;
            TestLog().Clear();
            AMGEntryDlg dlg(nullptr, wxID_ANY, "Enter AMG Coordinates");
            const int result = RunModal(dlg, [&] {
                // Its fields lose the focus only once the dialog has it.
                EXPECT_TRUE(WaitFor([&] { return dlg.IsActive(); }));
                Enter(dlg.zoneText, Entry::Keys, "56", "56");
                Enter(dlg.eastingText, how, c.easting, c.easting);
                Enter(dlg.northingText, how, c.northing, c.northing);
                LoseFocus(dlg.northingText, dlg.okButton);
                EXPECT_TRUE(Click(dlg.okButton));
                Pump(30);
                if (!dlg.IsModal())
                    return;
                EXPECT_FALSE(position) << "the dialog stays open";
                EXPECT_EQ(TestLog().Texts(wxLOG_Message), std::vector<wxString>{"Invalid AMG Coordinates.\n"});
                // What was refused is there to be seen and mended.
                EXPECT_TRUE(dlg.eastingText->GetValue() == c.easting || dlg.northingText->GetValue() == c.northing)
                    << dlg.eastingText->GetValue() << " " << dlg.northingText->GetValue();
                EXPECT_TRUE(Click(dlg.cancelButton));
            });
            if (position)
            {
                EXPECT_EQ(result, wxID_OK);
                EXPECT_EQ(dlg.pointSet, 1);
                EXPECT_DOUBLE_EQ(dlg.easting, 334567.8);
                EXPECT_DOUBLE_EQ(dlg.northing, 6250123.4);
                EXPECT_NEAR(dlg.lat, -33.876, 1e-3);
                EXPECT_NEAR(dlg.lon, 151.211, 1e-3);
                EXPECT_TRUE(TestLog().Records().empty()) << TestLog().Dump();
            }
            else
            {
                EXPECT_EQ(result, wxID_CANCEL);
                EXPECT_EQ(dlg.pointSet, 0);
            }
        }
}

void DecimalCommaTest::QuitStoresWhatTheFieldsRead(bool decimalComma)
{
    ASSERT_TRUE(GtkInputAvailable());
    FieldSeparator separator(decimalComma);
    MainFrame* window = ShowFrame();
    ASSERT_TRUE(window);
    // A refused text leaves the first start's value.
    const struct
    {
        const MainField& field;
        const char* typed;
        const char* pointLine;
        const char* commaLine;
    } typed[] = {
        {kScanEnd, "1,000", "HorDist=1000.000\n", "HorDist=1.000\n"},
        {kAltitude, "1,234.5", "Alt=1234.500\n", "Alt=0.000\n"},
        {kAntenna, "12,5", "AntHeight=0.000\n", "AntHeight=12.500\n"},
        {kScanStart, "0.25", "StartDist=0.250\n", "StartDist=0.250\n"},
        {kLongitude, "151.25", "Lon=151.250000\n", "Lon=151.250000\n"},
        {kLatitude, "-33,45", "Lat=-34.000000\n", "Lat=-33.450000\n"},
    };
    for (const auto& t : typed)
        Enter(window->*t.field.text, Entry::Keys, t.typed, t.typed);
    // The Quit button takes the focus from the latitude field.
    window->quitButton->SetFocus();
    EXPECT_TRUE(SendKey(window, GdkKey::Space));
    EXPECT_TRUE(WaitFor([&] { return !frame || wxTheApp->IsScheduledForDestruction(frame.get()); }));
    const std::string ini = ReadBytes(PreferencesFolder() + "/Ostrabel.ini");
    for (const auto& t : typed)
    {
        const char* line = decimalComma ? t.commaLine : t.pointLine;
        EXPECT_NE(ini.find(line), std::string::npos) << line << ini;
    }
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
}
} // namespace

TEST(ReadFieldNumber, TheTableWithEachDecimalSeparator)
{
    for (const Row& row : kRows)
        for (const wxChar separator : {'.', ','})
        {
            const Reading& want = separator == ',' ? row.comma : row.point;
            double value = -1.0;
            EXPECT_EQ(ReadFieldNumber(row.text, separator, value), want.number)
                << "\"" << row.text << "\" with '" << char(separator) << "'";
            EXPECT_DOUBLE_EQ(value, want.value) << "\"" << row.text << "\" with '" << char(separator) << "'";
        }
    // What no field may take, whatever the separator.
    for (const char* text : {"nan", "inf", "1e999", "0x1p3", "1,000 m", "1,0 00", "\n1,000"})
        for (const wxChar separator : {'.', ','})
        {
            double value = -1.0;
            EXPECT_FALSE(ReadFieldNumber(text, separator, value)) << text;
        }
}

TEST(FieldDecimalSeparator, IsTheOneOfTheEnvironmentsNumericLocale)
{
    if (!Installed(kGermanLocale))
        GTEST_SKIP() << kGermanLocale << " is not installed here";
    const std::string processLocale = setlocale(LC_ALL, nullptr);
    struct Case
    {
        const char* all;
        const char* numeric;
        const char* lang;
        wxChar separator;
        const char* why;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, '.', "nothing set: the C locale"},
        {kGermanLocale, nullptr, nullptr, ',', "LC_ALL"},
        {kCLocale, kGermanLocale, kGermanLocale, '.', "LC_ALL comes first"},
        {nullptr, kGermanLocale, kCLocale, ',', "LC_NUMERIC before LANG"},
        {nullptr, nullptr, kGermanLocale, ',', "LANG last"},
        {"", kGermanLocale, nullptr, ',', "an empty LC_ALL counts as unset"},
        {"xx_XX.UTF-8", nullptr, nullptr, '.', "a locale that is not installed: the C rule"},
        {nullptr, "xx_XX.UTF-8", kGermanLocale, '.', "a numeric locale that is not installed: the C rule"},
    };
    for (const Case& c : cases)
    {
        EnvironmentLocale environment(c.all, c.numeric, c.lang);
        EXPECT_EQ(FieldDecimalSeparator(), c.separator) << c.why;
        // The fields read by it.
        double value = 0.0;
        EXPECT_EQ(ReadFieldNumber("12,5", value), c.separator == ',') << c.why;
        EXPECT_EQ(ReadFieldNumber("1,000", value) ? value : 0.0, c.separator == ',' ? 1.0 : 1000.0) << c.why;
    }
    EXPECT_EQ(setlocale(LC_ALL, nullptr), processLocale) << "the process locale never changes";
}

TEST_F(DecimalCommaTest, MainWindowFieldsWithADecimalPoint)
{
    MainWindowReadsTheTable(false);
}

TEST_F(DecimalCommaTest, MainWindowFieldsWithADecimalComma)
{
    MainWindowReadsTheTable(true);
}

TEST_F(DecimalCommaTest, QuitStoresTheNumbersReadWithADecimalPoint)
{
    QuitStoresWhatTheFieldsRead(false);
}

TEST_F(DecimalCommaTest, QuitStoresTheNumbersReadWithADecimalComma)
{
    QuitStoresWhatTheFieldsRead(true);
}

TEST_F(DecimalCommaTest, AMGEastingAndNorthingWithADecimalPoint)
{
    AMGReadsEastingAndNorthing(false);
}

TEST_F(DecimalCommaTest, AMGEastingAndNorthingWithADecimalComma)
{
    AMGReadsEastingAndNorthing(true);
}
