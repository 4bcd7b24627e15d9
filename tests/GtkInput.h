// Key presses and clicks given to GTK itself, as GDK makes them from the X
// server's events. They take GTK's whole road (the grabs of an open menu,
// the window's key handling, the focused control, key bindings, default
// buttons, accelerators) and wxWidgets turns them into its events (char
// hook, the character filters of validators, list activation). The X server
// does not choose their window: keys meant for a test window never reach
// another program's, and they need no keyboard focus on the display, which
// the test processes that run at once on one virtual display would fight
// over.
//
// Each event is handled before the call returns, as GTK handles an event
// that has just come from the display: what a key or a click does at once
// is done, and what it posts waits for the event loop. No event of the
// display is handled between the keys of one text, so a focus change of
// another window cannot move the caret in the middle of it.
//
// The GTK and GDK calls are looked up at run time: the program links them
// only through wxWidgets. Every helper returns false (and does nothing)
// when they are not at hand.
#pragma once
#include <wx/gdicmn.h>
#include <utility>
#include <vector>
#include <wx/string.h>

class wxFrame;
class wxListCtrl;
class wxToolBar;
class wxTopLevelWindow;
class wxWindow;

// GDK key values and modifier states.
namespace GdkKey
{
const unsigned Escape = 0xff1b;
const unsigned Return = 0xff0d;
const unsigned F1 = 0xffbe;
const unsigned Home = 0xff50;
const unsigned Left = 0xff51;
const unsigned Right = 0xff53;
const unsigned Down = 0xff54;
const unsigned End = 0xff57;
const unsigned Space = 0x20;
const unsigned Tab = 0xff09;
const unsigned Shift = 1 << 0;
const unsigned Control = 1 << 2;
} // namespace GdkKey

bool GtkInputAvailable();

// Presses and releases one key, with `state` held, in the top-level window
// of `window`; the key goes where GTK sends it (the focused control, an open
// menu).
bool SendKey(wxWindow* window, unsigned keyval, unsigned state = 0);

// Types a text, one key per character (with Shift where the keyboard needs
// it), into the focused control of the top-level window of `window`.
bool TypeText(wxWindow* window, const wxString& text);

// Clicks a button (or a radio button or a check box) the way the mouse
// does: GTK's own "clicked", which wxWidgets turns into its event.
bool Click(wxWindow* button);

// Presses a button with the mouse: the button is pressed and let go over
// it, in events that take GTK's road from the display, so that a grab of
// another window (an open modal dialog) keeps them from it as it keeps the
// user's.
bool PressButton(wxWindow* button);

// Clicks a tool of a toolbar, as Click does a button.
bool ClickTool(wxToolBar* toolbar, int id);

// A left click, or a double-click (press, release, press, double press,
// release, as GTK reports one), at `pos` in the client area of `window`.
bool LeftClick(wxWindow* window, const wxPoint& pos);
bool DoubleClick(wxWindow* window, const wxPoint& pos);

// The parts of a list control (wxGTK's own): the window of its rows, and
// its header.
wxWindow* ListRows(wxListCtrl* list);
wxWindow* ListHeader(wxListCtrl* list);

// A left click, or a double-click, on a row of a list control (a little in
// from its left end, half-way down).
bool LeftClickRow(wxListCtrl* list, long row);
bool DoubleClickRow(wxListCtrl* list, long row);

// Clicks the first title of the frame's menu bar, as the mouse does: the
// menu opens with none of its items chosen.
bool ClickMenuTitle(wxFrame* frame);

// What the window's close box does: GTK's close request.
bool PressCloseBox(wxTopLevelWindow* window);

// The window is given the keyboard, as GDK reports it when the window
// manager (or the X server) makes a window the active one: a click on its
// title bar, or another window of the program closed.
bool Activate(wxTopLevelWindow* window);
// The window loses the keyboard, as GDK reports it when another window (of
// this program or another) becomes the active one.
bool Deactivate(wxTopLevelWindow* window);

// Puts `text` into a text entry at `position` as GTK's own drop of a
// dragged text does: the entry's text changes, and nothing else (the
// keyboard and the window's activity stay as they are; GTK moves the
// entry's cursor along when the text goes in before it).
bool DropText(wxWindow* entry, long position, const wxString& text);

// The types that a file chooser lists, by their names, in order, each with
// those of `names` (file names) that it shows.
std::vector<std::pair<wxString, std::vector<wxString>>> ChooserTypes(wxWindow* chooser,
                                                                     const std::vector<const char*>& names = {});

// Picks the type at `index` of a file chooser's type list, as its combo box
// does: GTK's own change of the chooser's filter.
bool PickChooserType(wxWindow* chooser, unsigned index);

// What GTK reports of the top-level window of `window`, for steps that wait
// until the window is ready for the next key. All false while the window is
// not on screen.
//
// One of its controls has the focus: keys sent now reach it.
bool KeysReachAControl(wxWindow* window);
// `control` is the window's focused control: keys sent now reach it.
bool KeysReach(wxWindow* control);
// The focused control is a text entry: what is typed goes into it.
bool FocusIsTextEntry(wxWindow* window);
// Its default button, the one that Enter in a text entry presses, may be
// pressed (GTK's file choosers enable it only once they have taken in the
// name typed).
bool DefaultButtonEnabled(wxWindow* window);
// The default button shows held down: Enter is pressing it. GTK clicks it
// when it lets go a moment later, unless a grab of another window (such as
// a completion popup) makes it let go without a click.
bool DefaultButtonHeld(wxWindow* window);
// The window shows a cursor of its own, as GTK's file choosers show the busy
// cursor while they look up or load a folder.
bool ShowsBusyCursor(wxWindow* window);
