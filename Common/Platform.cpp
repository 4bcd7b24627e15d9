#include "Platform.h"

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <strings.h>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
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

namespace
{
// Links followed in one path at most (the system's own limit is 40).
const int kMostLinks = 40;

// The absolute form of `path` with "." and ".." taken away as written.
std::string AbsolutePath(const std::string& path)
{
    wxFileName name(wxString(path.c_str(), *wxConvFileName));
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    return std::string(name.GetFullPath().fn_str());
}

// The path of a file with its folder's links resolved, and then the file's
// own link, if it is one, until it names no link (the target need not exist).
std::string ResolvedPath(std::string path)
{
    for (int hop = 0; hop <= kMostLinks; ++hop)
    {
        path = AbsolutePath(path);
        const size_t slash = path.rfind('/');
        std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
        const std::string leaf = path.substr(slash + 1);
        char real[PATH_MAX];
        if (realpath(folder.c_str(), real))
            folder = real;
        path = (folder == "/" ? std::string() : folder) + "/" + leaf;

        struct stat st;
        if (leaf.empty() || lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        char target[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), target, sizeof(target) - 1);
        if (n <= 0)
            return path;
        target[n] = '\0';
        path = target[0] == '/' ? std::string(target) : folder + "/" + target;
    }
    return path;
}
} // namespace

bool SameFile(const wxString& a, const wxString& b)
{
    if (a.empty() || b.empty())
        return false;
    const std::string pathA(a.fn_str());
    const std::string pathB(b.fn_str());
    struct stat stA, stB;
    const bool hasA = stat(pathA.c_str(), &stA) == 0;
    const bool hasB = stat(pathB.c_str(), &stB) == 0;
    if (hasA && hasB)
        return stA.st_dev == stB.st_dev && stA.st_ino == stB.st_ino;
    if (hasA != hasB)
        return false;
    return ResolvedPath(pathA) == ResolvedPath(pathB);
}
