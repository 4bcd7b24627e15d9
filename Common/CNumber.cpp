#include "CNumber.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>
#include <vector>

namespace
{
locale_t CLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return loc;
}

// Restores the calling thread's locale when it goes out of scope.
class CLocaleScope
{
public:
    CLocaleScope() : previous(uselocale(CLocale())) {}
    ~CLocaleScope() { uselocale(previous); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t previous;
};

inline bool IsSpaceC(unsigned c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
inline bool IsDigitC(unsigned c)
{
    return c >= '0' && c <= '9';
}

// Length of the decimal number at s (after white space), 0 when none.
// `start` is set to the first character of the number (its sign).
template <typename Ch>
size_t ScanDecimal(const Ch* s, const Ch*& start)
{
    const Ch* p = s;
    while (IsSpaceC(static_cast<unsigned>(*p)))
        ++p;
    start = p;
    if (*p == '+' || *p == '-')
        ++p;
    size_t digits = 0;
    while (IsDigitC(static_cast<unsigned>(*p)))
    {
        ++p;
        ++digits;
    }
    if (*p == '.')
    {
        ++p;
        while (IsDigitC(static_cast<unsigned>(*p)))
        {
            ++p;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    if (*p == 'e' || *p == 'E')
    {
        const Ch* q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        if (IsDigitC(static_cast<unsigned>(*q)))
        {
            while (IsDigitC(static_cast<unsigned>(*q)))
                ++q;
            p = q;
        }
    }
    return static_cast<size_t>(p - start);
}

template <typename Ch>
bool ParsePrefix(const Ch* text, double& value, const Ch** end)
{
    value = 0.0;
    if (end)
        *end = text;
    if (!text)
        return false;
    const Ch* start = nullptr;
    size_t len = ScanDecimal(text, start);
    if (len == 0)
        return false;
    char small[64];
    std::vector<char> big;
    char* buf = small;
    if (len >= sizeof(small))
    {
        big.resize(len + 1);
        buf = big.data();
    }
    for (size_t i = 0; i < len; ++i)
        buf[i] = static_cast<char>(start[i]);
    buf[len] = '\0';
    double v = strtod_l(buf, nullptr, CLocale());
    if (!std::isfinite(v))
        return false;
    value = v;
    if (end)
        *end = start + len;
    return true;
}

// The text of a number field with its thousands separators taken out: every
// comma must stand in the integer part, after one to three digits that do
// not start with 0 or after a group of exactly three, and before a group of
// exactly three. False for any other comma: no number is written "0,050" in
// groups of thousands, so such a text is a decimal comma in the wrong
// locale, not fifty.
bool WithoutThousandsSeparators(const wxString& text, wxString& plain)
{
    const std::wstring s = text.ToStdWstring();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::wstring digits = s.substr(0, i);
    const bool leadingZero = i < s.size() && s[i] == '0';
    size_t group = 0; // digits since the last comma
    bool grouped = false;
    for (; i < s.size() && (IsDigitC(s[i]) || s[i] == ','); ++i)
    {
        if (s[i] != ',')
        {
            digits += s[i];
            ++group;
            continue;
        }
        if (group == 0 || group > 3 || (grouped ? group != 3 : leadingZero))
            return false;
        grouped = true;
        group = 0;
    }
    if (grouped && group != 3)
        return false;
    const std::wstring rest = s.substr(i);
    if (rest.find(',') != std::wstring::npos)
        return false;
    plain = wxString(digits + rest);
    return true;
}

template <typename Ch>
bool OnlyBlanks(const Ch* p)
{
    for (; *p; ++p)
        if (*p != ' ' && *p != '\t')
            return false;
    return true;
}
} // namespace

std::string VFormatC(const char* format, va_list args)
{
    CLocaleScope scope;
    char small[256];
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof(small), format, copy);
    va_end(copy);
    if (n < 0)
        return std::string();
    if (static_cast<size_t>(n) < sizeof(small))
        return std::string(small, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(&out[0], out.size(), format, args);
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string FormatC(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string s = VFormatC(format, args);
    va_end(args);
    return s;
}

wxString wxFormatC(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string s = VFormatC(format, args);
    va_end(args);
    return wxString::FromUTF8(s.c_str());
}

bool ParseNumberPrefix(const char* text, double& value, const char** end)
{
    return ParsePrefix(text, value, end);
}

bool ParseNumberPrefix(const wchar_t* text, double& value, const wchar_t** end)
{
    return ParsePrefix(text, value, end);
}

bool ParseNumber(const wxString& text, double& value)
{
    const wchar_t* s = text.wc_str();
    const wchar_t* end = nullptr;
    if (!ParsePrefix(s, value, &end))
        return false;
    if (!OnlyBlanks(end))
    {
        value = 0.0;
        return false;
    }
    // Leading white space is accepted by the scan only as blanks and tabs.
    for (const wchar_t* p = s; p < end && IsSpaceC(static_cast<unsigned>(*p)); ++p)
        if (*p != ' ' && *p != '\t')
        {
            value = 0.0;
            return false;
        }
    return true;
}

bool ParseNumber(const std::string& text, double& value)
{
    return ParseNumber(wxString::FromUTF8(text.c_str()), value);
}

double StringToDoubleC(const wxString& text)
{
    double v = 0.0;
    ParsePrefix(text.wc_str(), v, static_cast<const wchar_t**>(nullptr));
    return v;
}

double StringToDoubleC(const char* text)
{
    double v = 0.0;
    ParsePrefix(text, v, static_cast<const char**>(nullptr));
    return v;
}

bool ReadFieldNumber(const wxString& text, wxChar decimalSeparator, double& value)
{
    value = 0.0;
    wxString plain;
    if (decimalSeparator == ',')
    {
        const size_t comma = text.find(',');
        if (comma != wxString::npos &&
            (text.find('.') != wxString::npos || text.find(',', comma + 1) != wxString::npos))
            return false;
        plain = text;
        if (comma != wxString::npos)
            plain[comma] = '.';
    }
    else if (!WithoutThousandsSeparators(text, plain))
        return false;
    return ParseNumber(plain, value);
}

namespace
{
DecimalSeparatorSource fieldSeparatorSource = FieldDecimalSeparator;
} // namespace

DecimalSeparatorSource SetFieldDecimalSeparatorSource(DecimalSeparatorSource source)
{
    const DecimalSeparatorSource previous = fieldSeparatorSource;
    fieldSeparatorSource = source ? source : FieldDecimalSeparator;
    return previous;
}

bool ReadFieldNumber(const wxString& text, double& value)
{
    return ReadFieldNumber(text, fieldSeparatorSource(), value);
}

wxChar FieldDecimalSeparator()
{
    // An empty name reads the environment as setlocale does.
    const locale_t loc = newlocale(LC_NUMERIC_MASK, "", (locale_t)0);
    if (loc == (locale_t)0)
        return '.';
    const char* const radix = nl_langinfo_l(RADIXCHAR, loc);
    const wxChar separator = radix && radix[0] == ',' && radix[1] == '\0' ? ',' : '.';
    freelocale(loc);
    return separator;
}
