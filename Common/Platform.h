// What the program needs from the system beyond wxWidgets.
#pragma once
#include <wx/gdicmn.h>
#include <wx/string.h>

// The program folder: the folder of the executable. Data files, the
// Quildorn library and the help book live there.
wxString ProgramFolder();

// The path of `name` inside `folder`, matched in any letter case
// ("s34e151.hgt" finds "S34E151.hgt"). An exact match wins; otherwise the
// first entry whose name matches without regard to case. Empty when there
// is none (or the folder cannot be read).
wxString FindFileAnyCase(const wxString& folder, const wxString& name);

// Asks the system to back a large buffer that is about to be filled with
// huge pages, so that filling it takes a few page faults instead of
// thousands. Only the whole 2 MB pages inside the buffer are concerned;
// where the system offers no huge pages nothing changes.
void AdviseHugePages(void* start, size_t bytes);

// Whether two paths name the same file, however each is written: relative
// or absolute, with "." and "..", through linked folders or as a link to the
// file. Files that exist are compared as files on disk; a file that does not
// exist yet is compared by its absolute path with every link resolved.
bool SameFile(const wxString& a, const wxString& b);
