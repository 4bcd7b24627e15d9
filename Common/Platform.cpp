#include "Platform.h"

#include <dirent.h>
#include <strings.h>
#include <cstdint>
#include <sys/mman.h>
#include <sys/stat.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

wxString ProgramFolder()
{
    return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
}

wxString FindFileAnyCase(const wxString& folder, const wxString& name)
{
    if (folder.empty() || name.empty())
        return wxString();
    wxString exact = wxFileName(folder, name).GetFullPath();
    struct stat st;
    if (stat(exact.fn_str(), &st) == 0 && !S_ISDIR(st.st_mode))
        return exact;

    // Compare the file system's own bytes: names are UTF-8 on Linux, and
    // case folding is needed only for the ASCII letters of our file names.
    wxCharBuffer wanted = name.fn_str();
    DIR* dir = opendir(folder.fn_str());
    if (!dir)
        return wxString();
    wxString found;
    while (struct dirent* entry = readdir(dir))
    {
        if (strcasecmp(entry->d_name, wanted.data()) != 0)
            continue;
        wxString candidate = wxFileName(folder, wxString(entry->d_name, *wxConvFileName)).GetFullPath();
        if (stat(candidate.fn_str(), &st) == 0 && !S_ISDIR(st.st_mode))
        {
            found = candidate;
            break;
        }
    }
    closedir(dir);
    return found;
}

void AdviseHugePages(void* start, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    const uintptr_t huge = 2u * 1024u * 1024u;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(start) + huge - 1) & ~(huge - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(huge - 1);
    if (start && to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}
