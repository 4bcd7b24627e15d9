// Keeps a window's keyboard where the user left it: the same for the main
// window and for the dialogs beside which the help can be shown.
#pragma once
#include <wx/event.h>
#include <wx/weakref.h>
#include <wx/window.h>

class wxTopLevelWindow;

// While an app-modal box runs (the help's "Searching...", a run's
// progress) GTK disables every other window of the program, takes the
// keyboard from the control that has it and gives it back to none: Esc, F1
// and typing would then do nothing until a control is clicked. The keeper
// gives it back itself, to the control that last had it, whenever the
// window is active again with none of its controls holding it. A text field
// gets it with its cursor where GTK has it and its text as it stands, the
// way a click into it does (given by code, GTK would select the whole
// text), and whatever selection GTK has kept; GTK drops a field's selection
// once another field or program takes the desktop's middle-click selection,
// and the keeper leaves that selection where the user last made it.
//
// The keeper also shows a number field's number in the program's form once
// the keyboard moves from it to another control of the same window
// (NumberFieldForm), never merely because the keyboard left the window.
//
// The window owns its keeper and creates it once its controls exist.
class KeyboardKeeper
{
public:
    // `fallback` takes the keyboard where the control that last had it
    // cannot (it has gone, or is disabled or hidden).
    KeyboardKeeper(wxTopLevelWindow* window, wxWindow* fallback);
    ~KeyboardKeeper();
    KeyboardKeeper(const KeyboardKeeper&) = delete;
    KeyboardKeeper& operator=(const KeyboardKeeper&) = delete;

    // Gives the keyboard to the control that last had it, or to the
    // fallback; nothing where neither can take it.
    void GiveBack();

private:
    void OnChildFocus(wxChildFocusEvent& event);
    void OnActivate(wxActivateEvent& event);

    wxTopLevelWindow* const window;
    wxWeakRef<wxWindow> fallback;
    // The control of the window that last had the keyboard.
    wxWeakRef<wxWindow> lastFocus;
};
