// Key presses and clicks as GDK makes them from the X server's events, put
// into GTK's event queue for one window. They take GTK's whole road (the
// grabs of an open menu, the window's key handling, the focused control, key
// bindings, accelerators), but the X server does not choose their window:
// keys meant for a test window never reach another program's. A test that
// types still wants the display to itself, as a window of another test that
// takes the keyboard focus moves the caret of the field being typed in.
#pragma once
#include <wx/string.h>

class wxFrame;
class wxTopLevelWindow;
class wxWindow;

// GDK key values and modifier states.
namespace GdkKey
{
const unsigned Escape = 0xff1b;
const unsigned F1 = 0xffbe;
const unsigned Space = 0x20;
const unsigned Shift = 1 << 0;
const unsigned Control = 1 << 2;
} // namespace GdkKey

// False when the GTK and GDK calls are not at hand (the helpers then do
// nothing).
bool GtkInputAvailable();

// Presses and releases one key, with `state` held, in the top-level window
// of `window`; the key goes where GTK sends it (the focused control, an open
// menu).
void SendKey(wxWindow* window, unsigned keyval, unsigned state = 0);

// Types printable ASCII text, one key per character (Shift for capitals).
void TypeText(wxWindow* window, const wxString& text);

// Clicks the first title of the frame's menu bar, as the mouse does: the
// menu opens with none of its items chosen.
bool ClickMenuTitle(wxFrame* frame);

// What the window's close box does: GTK's close request.
void PressCloseBox(wxTopLevelWindow* window);
