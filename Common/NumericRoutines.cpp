/*
 * Gives trigonometry in degrees, half-up rounding, integer powers, the compact number text of the
 * writers, and the shared colour and degree-sign constants. RoundTo scales by IntPower, rounds
 * with RoundToInt and scales back. NumToString formats through FormatC with a field width of 6 and
 * strips the blank padding that width leaves.
 */
#include "NumericRoutines.h"

#include "CNumber.h"

#include <cmath>
#include <cstdlib>

const wxColour ColourBlack(0, 0, 0, 255);
const wxColour ColourRed(255, 0, 0, 255);
const wxColour ColourBlue(0, 0, 255, 255);
const wxColour ColourWhite(255, 255, 255, 255);
const wxColour ColourGrey(128, 128, 128, 255);

const wxString DegreeSign(wxUniChar(0x00B0));

namespace
{
const double kDegToRad = 0.017453292519943278;
}

double SinDeg(double angle)
{
    // fmod keeps the sign and brings the angle inside ±360 before conversion.
    return std::sin(std::fmod(angle, 360.0) * kDegToRad);
}

double CosDeg(double angle)
{
    return std::cos(std::fmod(angle, 360.0) * kDegToRad);
}

int RoundToInt(double value)
{
    double f = std::floor(value);
    int result = static_cast<int>(f);
    if (value - f >= 0.5)
        ++result;
    return result;
}

double RoundTo(double value, int decimals)
{
    // Decimals below 1 round to a whole number; 1.25 to 1 place gives 12.5, which rounds to 13, so
    // 1.3.
    double p = decimals >= 1 ? IntPower(10.0, decimals) : 1.0;
    return static_cast<double>(RoundToInt(value * p)) / p;
}

double IntPower(double base, int exponent)
{
    if (exponent == 0)
        return 1.0;
    int n = std::abs(exponent);
    double product = base;
    for (int i = 1; i < n; ++i)
        product *= base;
    // For 2 to the -3 the product is 8, so the result is 0.125.
    return exponent < 0 ? 1.0 / product : product;
}

namespace
{
void TrimLeadingBlanks(std::string& s)
{
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    s.erase(0, i);
}
} // namespace

wxString NumToString(double value, int decimals)
{
    if (value == 0.0)
        return "0";
    std::string s;
    double a = std::fabs(value);
    if (a < 0.001 || a > 10000000.0)
    {
        s = FormatC("%6.*e", decimals, value);
        TrimLeadingBlanks(s);
        return wxString::FromAscii(s.c_str());
    }
    s = FormatC("%6.*f", decimals, value);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    // Trailing zeros belong to the fraction only.
    if (s.find('.') != std::string::npos)
    {
        // This runs only when there is a point, so 1200 with 0 decimals prints "  1200" and keeps
        // its zeros, while "12.500" becomes "12.5".
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    }
    TrimLeadingBlanks(s);
    return wxString::FromAscii(s.c_str());
}
