/*
 * Wraps a C FILE opened for binary writing with a good flag. The flag turns false at the first
 * failed write, flush or close, later writes are skipped, and Close reports whether the flag is
 * still true.
 */
#include "CheckedFile.h"

#include <wx/crt.h>

CheckedFile::CheckedFile(const wxString& fileName) : fp(wxFopen(fileName, wxS("wb")))
{
    good = fp != nullptr;
}

CheckedFile::~CheckedFile()
{
    if (fp)
        std::fclose(fp);
}

void CheckedFile::Write(const char* bytes, size_t length)
{
    if (good && length > 0 && std::fwrite(bytes, 1, length, fp) != length)
        good = false;
}

void CheckedFile::Write(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    Write(utf8.data(), utf8.length());
}

bool CheckedFile::Close()
{
    if (!fp)
        return false;
    if (good && (std::fflush(fp) != 0 || std::ferror(fp) != 0))
        good = false;
    if (std::fclose(fp) != 0)
        good = false;
    fp = nullptr;
    return good;
}
