// The test harness itself: the log capture names the reporting function, and
// number text does not depend on the locale.
#include "CNumber.h"
#include "LogHelper.h"
#include "TestSupport.h"

#include <cmath>
#include <wx/utils.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

class HarnessTest : public LogTest
{
};

TEST_F(HarnessTest, LogRecordsCarryTheQualifiedFunction)
{
    // The first argument is stored as the record's func, and the rest is a printf-style format
    // expanded into the record's text.
    LOG_ERROR("vmFileCommon::CanWriteFile", "Error - folder does not exist:\n%s\n", wxString("/x/y"));
    ASSERT_EQ(TestLog().Records().size(), 1u);
    const CapturedRecord& r = TestLog().Records()[0];
    EXPECT_EQ(r.level, wxLOG_Error);
    EXPECT_EQ(r.text, "Error - folder does not exist:\n/x/y\n");
    EXPECT_EQ(r.func, "vmFileCommon::CanWriteFile");
    // HasError matches on both the text and the function name, so a record with the right message
    // from another function would not satisfy it.
    EXPECT_TRUE(TestLog().HasError("Error - folder does not exist:\n/x/y\n", "vmFileCommon::CanWriteFile"));
}

TEST_F(HarnessTest, HomeIsATemporaryFolder)
{
    wxString home = wxGetHomeDir();
    // The actual path is streamed on failure so the wrong home can be seen.
    EXPECT_TRUE(home.Contains("ostrabel-run-")) << home;
}

TEST(CNumber, ParsePrefixTable)
{
    struct Case
    {
        const char* text;
        bool ok;
        double value;
        size_t consumed;
    };
    // Each case gives the prefix read: "1e" and "1e+" keep only the mantissa because the exponent
    // has no digits, "0x1A" reads just "0", and "1e-400" underflows to 0 yet succeeds. Overflow,
    // non-finite words and no digits fail, leaving 0 and the end at the start.
    const Case cases[] = {
        {"12.5,x", true, 12.5, 4},    {"  -3", true, -3, 4},      {"+.5e1z", true, 5, 5},
        {"1e", true, 1, 1},           {"1e+", true, 1, 1},        {"7.", true, 7, 2},
        {"nan", false, 0, 0},         {"inf", false, 0, 0},       {"-Infinity", false, 0, 0},
        {"0x1A", true, 0, 1},         {"1e999", false, 0, 0},     {"", false, 0, 0},
        {".", false, 0, 0},           {"-", false, 0, 0},         {"abc", false, 0, 0},
        {"1e-400", true, 0, 6},
    };
    for (const Case& c : cases)
    {
        // The -1 start proves that the parse overwrites the value even when it fails, since
        // failing cases expect 0.
        double v = -1;
        const char* end = nullptr;
        bool ok = ParseNumberPrefix(c.text, v, &end);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.consumed) << c.text;
    }
}

TEST(CNumber, WholeTextNumbers)
{
    double v = 0;
    // Surrounding whitespace is allowed, but any trailing non-space text fails the whole parse.
    EXPECT_TRUE(ParseNumber(wxString(" 151.25\t"), v));
    EXPECT_EQ(v, 151.25);
    EXPECT_FALSE(ParseNumber(wxString("151.25m"), v));
    EXPECT_FALSE(ParseNumber(wxString("Inf"), v));
    EXPECT_FALSE(ParseNumber(wxString(""), v));
    // StringToDoubleC keeps the leading number and gives 0 when there is none.
    EXPECT_EQ(StringToDoubleC("  42abc"), 42.0);
    EXPECT_EQ(StringToDoubleC("abc"), 0.0);
}

TEST(CNumber, FormatIgnoresTheThreadLocale)
{
    std::string s;
    double v = 0;
    bool ok = false;
    {
        // The locale applies only inside this block, so results are captured here and checked
        // after it ends.
        ThreadLocale comma("de_DE.UTF-8");
        if (!comma.Active())
            GTEST_SKIP() << "no decimal-comma locale installed";
        s = FormatC("%4.2f", 3.14159);
        ok = ParseNumberPrefix("2.5", v);
    }
    EXPECT_EQ(s, "3.14");
    EXPECT_TRUE(ok);
    EXPECT_EQ(v, 2.5);
}

TEST_F(HarnessTest, ModalDialogsAreAnsweredByTheTestHooks)
{
    int answer = 0;
    // The hook answers the expected message dialog with wxID_NO, which wxMessageBox returns as
    // wxNO.
    wxTEST_DIALOG(answer = wxMessageBox("Overwrite?", "Warning", wxYES_NO),
                  wxExpectModal<wxMessageDialog>(wxID_NO).Describe("the question"));
    EXPECT_EQ(answer, wxNO);
}
