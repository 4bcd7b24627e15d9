// Numeric routines: degree trigonometry, half-up rounding, integer powers,
// the compact number text and the shared constants.
#include "NumericRoutines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <locale.h>

TEST(NumericRoutines, DegreeTrigonometryReducesByWholeTurns)
{
    // Exact equality: 390 degrees must reduce to 30 before the sine is taken, not merely agree
    // within rounding.
    EXPECT_EQ(SinDeg(390), SinDeg(30));
    // A whole number of turns gives exactly 1.
    EXPECT_EQ(CosDeg(-720), 1.0);
    EXPECT_NEAR(SinDeg(30), 0.5, 1e-15);
    EXPECT_NEAR(CosDeg(60), 0.5, 1e-15);
    EXPECT_NEAR(SinDeg(-90), -1.0, 1e-15);
}

TEST(NumericRoutines, RoundToIntTakesHalvesUpwards)
{
    // Halves go up toward positive infinity, so -0.5 gives 0 and -2.5 gives -2.
    // 0.49999999999999994 is the largest double below 0.5, and adding 0.5 to it rounds to 1.0. A
    // result of 0 therefore shows the rounding does not rest on floor(x + 0.5).
    const struct
    {
        double value;
        int expected;
    } cases[] = {
        {0.49999, 0}, {0.5, 1}, {-0.5, 0}, {2.5, 3}, {-2.5, -2}, {-2.6, -3}, {-0.49999, 0}, {1e9 + 0.5, 1000000001},
        {-1e9 - 0.5, -1000000000}, {0.49999999999999994, 0}, {7.0, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundToInt(c.value), c.expected) << c.value;
}

TEST(NumericRoutines, RoundToDecimals)
{
    EXPECT_EQ(RoundTo(359.99996, 4), 360.0);
    EXPECT_EQ(RoundTo(1.23456, 0), 1.0);
    // A negative number of decimals rounds like 0.
    EXPECT_EQ(RoundTo(1.23456, -3), 1.0);
    EXPECT_EQ(RoundTo(1.23456, 2), 1.23);
    EXPECT_EQ(RoundTo(-1.235, 1), -1.2);
    EXPECT_EQ(RoundTo(2.5, 0), 3.0);
}

TEST(NumericRoutines, IntPower)
{
    // A negative exponent gives the reciprocal, and 0 to the power -1 gives infinity.
    EXPECT_EQ(IntPower(2, -3), 0.125);
    EXPECT_EQ(IntPower(0, 0), 1.0);
    EXPECT_EQ(IntPower(10, 6), 1e6);
    EXPECT_EQ(IntPower(-2, 3), -8.0);
    EXPECT_EQ(IntPower(1.5, 1), 1.5);
    EXPECT_TRUE(std::isinf(IntPower(0, -1)));
}

TEST(NumericRoutines, NumToStringTable)
{
    // The fixed form drops trailing zeros and prints -0.0 as "0". 12345678.9, 10000000.5, 0.0005
    // and -0.0005 come out in exponent form with the given number of decimals, while 10000000 and
    // 0.001 stay fixed.
    const struct
    {
        double value;
        int decimals;
        const char* expected;
    } cases[] = {
        {151.25, 6, "151.25"},
        {100, 2, "100"},
        {-33.5, 6, "-33.5"},
        {12345678.9, 3, "1.235e+07"},
        {0.0005, 3, "5.000e-04"},
        {0, 6, "0"},
        {-0.0, 2, "0"},
        {0.001, 3, "0.001"},
        {10000000, 2, "10000000"},
        {10000000.5, 2, "1.00e+07"},
        {-0.0005, 2, "-5.00e-04"},
        {1.5, 2, "1.5"},
        {0.004, 2, "0"}, // the fixed form can round to nothing but "0."
        {99.999, 2, "100"},
        {3, 6, "3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumToString(c.value, c.decimals), c.expected) << c.value << " " << c.decimals;
}

TEST(NumericRoutines, NumToStringIgnoresTheThreadLocale)
{
    // Both locales use a decimal comma, and the text must keep the point under either one.
    locale_t comma = newlocale(LC_ALL_MASK, "de_DE.UTF-8", (locale_t)0);
    if (!comma)
        comma = newlocale(LC_NUMERIC_MASK, "fr_FR.UTF-8", (locale_t)0);
    if (!comma)
        GTEST_SKIP() << "no decimal-comma locale installed";
    locale_t old = uselocale(comma);
    wxString fixed = NumToString(151.25, 6);
    wxString exponent = NumToString(0.0005, 3);
    uselocale(old);
    freelocale(comma);
    EXPECT_EQ(fixed, "151.25");
    EXPECT_EQ(exponent, "5.000e-04");
}

TEST(NumericRoutines, SharedConstants)
{
    // Every shared colour is fully opaque.
    EXPECT_EQ(ColourBlack, wxColour(0, 0, 0, 255));
    EXPECT_EQ(ColourRed, wxColour(255, 0, 0, 255));
    EXPECT_EQ(ColourBlue, wxColour(0, 0, 255, 255));
    EXPECT_EQ(ColourWhite, wxColour(255, 255, 255, 255));
    EXPECT_EQ(ColourGrey, wxColour(128, 128, 128, 255));
    EXPECT_EQ(ColourGrey.Alpha(), 255);
    // The degree sign is the single character U+00B0, which takes two bytes in UTF-8.
    ASSERT_EQ(DegreeSign.length(), 1u);
    EXPECT_EQ(DegreeSign[0].GetValue(), 0x00B0u);
    EXPECT_EQ(std::string(DegreeSign.utf8_str()), "\xC2\xB0");
}
