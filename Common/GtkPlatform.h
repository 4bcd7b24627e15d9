// What the program needs of GTK beyond wxWidgets: window groups, a window's
// keyboard, the type list and name field of a save dialog, and the window
// manager's frame.
//
// GTK is reached at run time, as the program links it only through
// wxWidgets: its functions are looked up by name among the libraries that
// wxWidgets has loaded, all through GtkFunction. Where a function cannot be
// found, the helpers that need it do nothing and answer false.
#pragma once
#include <functional>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxFileDialog;
class wxTopLevelWindow;
class wxWindow;

// ---- the look-up ----

// A function of GTK, GDK or GLib by its name; nullptr where there is none.
// A missing function is logged once (as a debug record, which the GUI
// writes to standard error), with its name.
void* GtkSymbol(const char* name);

template <typename F>
F GtkFunction(const char* name)
{
    return reinterpret_cast<F>(GtkSymbol(name));
}

// Where the names are looked up: `finder` instead of the loaded libraries
// (nullptr: the loaded libraries again). What was found before is
// forgotten, and a missing name is logged once more. Tests use it to take a
// function away.
void SetGtkSymbolFinder(std::function<void*(const char*)> finder);

// ---- window groups ----

// Gives a top-level window a window group of its own, as a separate
// program's window has: a modal dialog of the program's other windows then
// leaves it its keys and clicks, and it leaves the dialog theirs.
bool GiveOwnWindowGroup(wxTopLevelWindow* window);

// Takes a top-level window out of a group of its own (its own, or the one
// of the window it stands over) into the group of the program's other
// windows: a modal dialog there then holds it too, and a modal dialog over
// it holds them.
bool JoinDefaultWindowGroup(wxTopLevelWindow* window);

// ---- the keyboard ----

// None of the window's controls holds its keyboard. GTK keeps one control
// of each window as the one that takes the keys, also while another window
// is active; when that control is disabled, as an app-modal box disables
// the program's windows while it runs, it keeps none. False where GTK
// cannot tell.
bool KeyboardLost(const wxTopLevelWindow* window);

// Gives a text entry the keyboard as a click into it does, leaving its
// cursor and selection as they are (given by code, GTK selects an entry's
// whole text). False, doing nothing, for a control that is no text entry
// and where GTK cannot do it.
bool GiveKeyboardKeepingSelection(wxWindow* control);

// ---- save dialogs ----

// Calls `chosen` each time the user picks another type in the type list of
// a file dialog on screen (a type chosen while the dialog is hidden, as the
// program's own choice before it is shown, calls nothing). The dialog keeps
// the callback as long as it lives.
bool CallOnFileTypeChosen(wxFileDialog* fileDialog, std::function<void()> chosen);

// The name in the name field of a save dialog as it stands: the name
// proposed, or what the user has typed over it.
bool SaveDialogName(wxFileDialog* fileDialog, wxString& name);

// ---- the window manager's frame ----

// What the window manager's frame adds to a top-level window (its title bar
// and borders, left and right in the width, top and bottom in the height),
// from wxGTK's own record of the frame extents the window manager last
// reported: nothing until it has framed the window, and nothing where no
// window manager runs. Asks nothing of GTK, so it always answers.
wxSize WindowFrameSize(const wxTopLevelWindow* window);
