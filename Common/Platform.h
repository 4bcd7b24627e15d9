// What the program needs from the system beyond wxWidgets.
#pragma once
#include <functional>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxTopLevelWindow;
class wxWindow;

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

// ---- GTK, reached at run time (the program links it only through
// wxWidgets). Where GTK cannot be reached these do nothing and say so.

// Gives a top-level window a window group of its own, as a separate
// program's window has: a modal dialog of the program's other windows then
// leaves it its keys and clicks, and it leaves the dialog theirs.
bool GiveOwnWindowGroup(wxTopLevelWindow* window);

// What the window manager's frame adds to a top-level window (its title bar
// and borders, left and right in the width, top and bottom in the height),
// as the window manager last reported it: nothing until it has framed the
// window, and nothing where no window manager runs.
wxSize WindowFrameSize(const wxTopLevelWindow* window);

// Calls `chosen` each time the user picks another type in the type list of
// a file dialog on screen (a type chosen while the dialog is hidden, as the
// program's own choice before it is shown, calls nothing). The dialog keeps
// the callback as long as it lives.
bool CallOnFileTypeChosen(wxWindow* fileDialog, std::function<void()> chosen);

// The name in the name field of a save dialog as it stands: the name
// proposed, or what the user has typed over it.
bool SaveDialogName(wxWindow* fileDialog, wxString& name);
