/*
 * Records the control of one top-level window that last held the keyboard, and gives the keyboard
 * back to it, or to the fallback, when the enabled window is activated without a holder. The
 * destructor unbinds from the window, so the window must outlive its keeper.
 */
#include "KeyboardKeeper.h"

#include "DialogHelpers.h"
#include "GtkPlatform.h"

#include <wx/toplevel.h>

namespace
{
bool CanTakeKeyboard(const wxWindow* control)
{
    return control && control->IsEnabled() && control->IsShownOnScreen();
}
} // namespace

KeyboardKeeper::KeyboardKeeper(wxTopLevelWindow* window, wxWindow* fallback) : window(window), fallback(fallback)
{
    window->Bind(wxEVT_CHILD_FOCUS, &KeyboardKeeper::OnChildFocus, this);
    window->Bind(wxEVT_ACTIVATE, &KeyboardKeeper::OnActivate, this);
}

KeyboardKeeper::~KeyboardKeeper()
{
    window->Unbind(wxEVT_CHILD_FOCUS, &KeyboardKeeper::OnChildFocus, this);
    window->Unbind(wxEVT_ACTIVATE, &KeyboardKeeper::OnActivate, this);
}

void KeyboardKeeper::GiveBack()
{
    wxWindow* control = lastFocus.get();
    if (!CanTakeKeyboard(control))
        control = fallback.get();
    if (!CanTakeKeyboard(control))
        return;
    // Where the selection-keeping hand-over fails, plain SetFocus is used instead.
    if (!GiveKeyboardKeepingSelection(control))
        control->SetFocus();
}

void KeyboardKeeper::OnChildFocus(wxChildFocusEvent& event)
{
    // The control itself, however deep in the window.
    wxWindow* const focus = wxWindow::FindFocus();
    // Focus in another top-level window is ignored, so leaving the window neither replaces
    // lastFocus nor reformats the previous field.
    if (focus && wxGetTopLevelParent(focus) == window)
    {
        wxWindow* const previous = lastFocus.get();
        lastFocus = focus;
        if (previous && previous != focus)
            ShowNumberInProgramForm(previous);
    }
    event.Skip();
}

void KeyboardKeeper::OnActivate(wxActivateEvent& event)
{
    // A control that kept the keyboard takes the keys again by itself.
    if (event.GetActive() && window->IsEnabled() && KeyboardLost(window))
        GiveBack();
    event.Skip();
}
