// An output file whose every write is checked.
//
// Writers of the program's output files (maplist text, KML, GeoJSON, the
// horizon CSV) write through it so that a full disk or a failing device is
// reported instead of leaving a truncated file that looks saved:
//
//     CheckedFile out(path);
//     if (!out.IsOpen()) { ...open failed... }
//     out.Write(text);
//     if (!out.Close()) { ...write error... }
#pragma once
#include <cstdio>
#include <string>
#include <wx/string.h>

class CheckedFile
{
public:
    // Opens (creates or truncates) the file for binary writing.
    explicit CheckedFile(const wxString& fileName);
    // Closes the file if Close() was not called (the result is then lost).
    ~CheckedFile();
    CheckedFile(const CheckedFile&) = delete;
    CheckedFile& operator=(const CheckedFile&) = delete;

    bool IsOpen() const { return fp != nullptr; }
    // No write has failed so far.
    bool Good() const { return good; }

    void Write(const char* bytes, size_t length);
    void Write(const std::string& bytes) { Write(bytes.data(), bytes.size()); }
    // The text as UTF-8.
    void Write(const wxString& text);

    // Flushes and closes; true when every byte reached the file.
    bool Close();

private:
    FILE* fp;
    bool good = true;
};
