// What the benchmark programs share: a folder of their own for the data
// they make, whole files written in one go, and the byte order of the
// height files.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>
#include <wx/filename.h>
#include <wx/string.h>

namespace bench
{
// A new, empty folder in the system's temporary folder, its name starting
// with `prefix`; empty when none can be made.
inline wxString MakeTempFolder(const char* prefix)
{
    std::string pattern =
        std::string(wxFileName::GetTempDir().fn_str()) + "/" + prefix + "XXXXXX";
    if (!mkdtemp(&pattern[0]))
        return wxString();
    return wxString(pattern.c_str(), wxConvFile);
}

// Writes `size` bytes as the whole file at `path`; true when all of them
// reached the file.
inline bool WriteAll(const wxString& path, const void* data, size_t size)
{
    FILE* out = std::fopen(path.fn_str(), "wb");
    if (!out)
        return false;
    const bool ok = std::fwrite(data, 1, size, out) == size;
    return std::fclose(out) == 0 && ok;
}

// Stores a 16-bit height high byte first, as SRTM tiles and TALISKA.BIN
// hold them (a negative height in two's complement).
inline void PutBigEndian16(unsigned char* at, int height)
{
    const unsigned v = static_cast<unsigned short>(height);
    at[0] = static_cast<unsigned char>(v >> 8);
    at[1] = static_cast<unsigned char>(v & 0xFF);
}
} // namespace bench
