// Helpers of the XML map-format tests: offsets of elements in a fixture and
// the error texts the readers log.
#pragma once
#include <string>
#include <vector>
#include <wx/string.h>

#include "MapListTestHelpers.h"

// The offset the XML library reports for the nth (from 0) element `tag` in
// `text`: the position of its name, just after the "<".
inline int ElementOffset(const std::string& text, const std::string& tag, int nth = 0)
{
    size_t at = std::string::npos;
    size_t from = 0;
    for (int i = 0; i <= nth; ++i)
    {
        // "<tag" followed by a blank, "/" or ">" (so "<trk" does not match "<trkseg").
        for (;;)
        {
            at = text.find("<" + tag, from);
            if (at == std::string::npos)
                return -2;
            char next = at + 1 + tag.size() < text.size() ? text[at + 1 + tag.size()] : '\0';
            from = at + 1;
            if (next == ' ' || next == '/' || next == '>' || next == '\t' || next == '\n')
                break;
        }
    }
    return static_cast<int>(at + 1);
}

// The error texts of the log, in order, joined by " | " for compact checks.
inline std::string ErrorTexts()
{
    std::string out;
    for (const wxString& e : TestLog().Errors())
    {
        if (!out.empty())
            out += " | ";
        out += std::string(e.utf8_str());
    }
    return out;
}

inline wxString Num(int n)
{
    return wxString::Format("%i", n);
}
