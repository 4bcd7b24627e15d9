// Temporary second home of the GTK input helpers, folded into GtkInput soon.
// Key presses, button clicks and double-clicks given to GTK itself, as the
// display would give them: GTK routes them to the focused control of the
// window and wxWidgets turns them into its events (char hook, character
// filters of the validators, default buttons, list activation). Unlike
// synthetic X input they need no keyboard focus on the display, which the
// test processes that run at once on one virtual display would fight over.
// The GTK and GDK calls are looked up at run time: the program links them
// only through wxWidgets.
#pragma once
#include <dlfcn.h>
#include <cstdint>
#include <initializer_list>
#include <wx/app.h>
#include <wx/toplevel.h>
#include <wx/window.h>

namespace gtkinput
{
// GDK's event records (GTK 3), as far as they are filled in here.
enum : int
{
    kKeyPress = 8,
    kKeyRelease = 9,
    kButtonPress = 4,
    kDoubleButtonPress = 5,
    kButtonRelease = 7
};
struct KeyEvent
{
    int type;
    void* window;
    int8_t sendEvent;
    uint32_t time;
    unsigned state;
    unsigned keyval;
    int length;
    char* string;
    uint16_t hardwareKeycode;
    uint8_t group;
    unsigned isModifier : 1;
};
struct ButtonEvent
{
    int type;
    void* window;
    int8_t sendEvent;
    uint32_t time;
    double x, y;
    double* axes;
    unsigned state;
    unsigned button;
    void* device;
    double xRoot, yRoot;
};

struct KeymapKey
{
    unsigned keycode;
    int group;
    int level;
};

struct Api
{
    void* (*eventNew)(int) = nullptr;
    void (*eventFree)(void*) = nullptr;
    void (*eventSetDevice)(void*, void*) = nullptr;
    void (*mainDoEvent)(void*) = nullptr;
    void* (*objectRef)(void*) = nullptr;
    void* (*displayDefault)() = nullptr;
    void* (*defaultSeat)(void*) = nullptr;
    void* (*seatKeyboard)(void*) = nullptr;
    void* (*seatPointer)(void*) = nullptr;
    void* (*widgetWindow)(void*) = nullptr;
    unsigned (*unicodeToKeyval)(uint32_t) = nullptr;
    void (*buttonClicked)(void*) = nullptr;
    void* (*keymapForDisplay)(void*) = nullptr;
    int (*keymapEntries)(void*, unsigned, KeymapKey**, int*) = nullptr;
    void (*gFree)(void*) = nullptr;
    bool ok = false;

    Api()
    {
        const auto sym = [](const char* name) { return dlsym(RTLD_DEFAULT, name); };
        eventNew = reinterpret_cast<void* (*)(int)>(sym("gdk_event_new"));
        eventFree = reinterpret_cast<void (*)(void*)>(sym("gdk_event_free"));
        eventSetDevice = reinterpret_cast<void (*)(void*, void*)>(sym("gdk_event_set_device"));
        mainDoEvent = reinterpret_cast<void (*)(void*)>(sym("gtk_main_do_event"));
        objectRef = reinterpret_cast<void* (*)(void*)>(sym("g_object_ref"));
        displayDefault = reinterpret_cast<void* (*)()>(sym("gdk_display_get_default"));
        defaultSeat = reinterpret_cast<void* (*)(void*)>(sym("gdk_display_get_default_seat"));
        seatKeyboard = reinterpret_cast<void* (*)(void*)>(sym("gdk_seat_get_keyboard"));
        seatPointer = reinterpret_cast<void* (*)(void*)>(sym("gdk_seat_get_pointer"));
        widgetWindow = reinterpret_cast<void* (*)(void*)>(sym("gtk_widget_get_window"));
        unicodeToKeyval = reinterpret_cast<unsigned (*)(uint32_t)>(sym("gdk_unicode_to_keyval"));
        buttonClicked = reinterpret_cast<void (*)(void*)>(sym("gtk_button_clicked"));
        keymapForDisplay = reinterpret_cast<void* (*)(void*)>(sym("gdk_keymap_get_for_display"));
        keymapEntries =
            reinterpret_cast<int (*)(void*, unsigned, KeymapKey**, int*)>(sym("gdk_keymap_get_entries_for_keyval"));
        gFree = reinterpret_cast<void (*)(void*)>(sym("g_free"));
        ok = eventNew && eventFree && eventSetDevice && mainDoEvent && objectRef && displayDefault &&
             defaultSeat && seatKeyboard && seatPointer && widgetWindow && unicodeToKeyval && buttonClicked &&
             keymapForDisplay && keymapEntries && gFree;
    }
    void* Seat() const { return defaultSeat(displayDefault()); }
    // The keyboard's key code of a key value (GTK's key bindings, such as
    // Enter in a text field, look keys up by it); 0 when it has none.
    uint16_t Keycode(unsigned keyval) const
    {
        KeymapKey* keys = nullptr;
        int n = 0;
        uint16_t code = 0;
        if (keymapEntries(keymapForDisplay(displayDefault()), keyval, &keys, &n) && n > 0)
            code = static_cast<uint16_t>(keys[0].keycode);
        gFree(keys);
        return code;
    }
};

inline const Api& api()
{
    static const Api a;
    return a;
}

// GDK key values of the keys the tests press.
const unsigned kEscape = 0xff1b;
const unsigned kReturn = 0xff0d;
const unsigned kF1 = 0xffbe;
} // namespace gtkinput

// Presses and releases a key in the top-level window of `window` (the
// window's focused control gets it). False when GTK cannot be reached.
inline bool GtkKey(wxWindow* window, unsigned keyval)
{
    using namespace gtkinput;
    const Api& a = api();
    wxWindow* top = wxGetTopLevelParent(window);
    if (!a.ok || !top || !top->GetHandle())
        return false;
    void* gdkWindow = a.widgetWindow(top->GetHandle());
    if (!gdkWindow)
        return false;
    for (int type : {int(kKeyPress), int(kKeyRelease)})
    {
        KeyEvent* e = static_cast<KeyEvent*>(a.eventNew(type));
        e->window = a.objectRef(gdkWindow);
        e->sendEvent = 1;
        e->keyval = keyval;
        e->hardwareKeycode = a.Keycode(keyval);
        a.eventSetDevice(e, a.seatKeyboard(a.Seat()));
        a.mainDoEvent(e);
        a.eventFree(e);
    }
    return true;
}

// Types a text, character by character, into the focused control of the
// top-level window of `window`.
inline bool GtkType(wxWindow* window, const wxString& text)
{
    for (wxUniChar c : text)
        if (!GtkKey(window, gtkinput::api().unicodeToKeyval(c.GetValue())))
            return false;
    return true;
}

// Clicks a button (or a radio button) the way the mouse does: GTK's own
// "clicked", which wxWidgets turns into its button event.
inline bool GtkClick(wxWindow* button)
{
    const gtkinput::Api& a = gtkinput::api();
    if (!a.ok || !button->GetHandle())
        return false;
    a.buttonClicked(button->GetHandle());
    return true;
}

namespace gtkinput
{
// Left-button events at `pos` in the client area of `window`, 10 ms apart.
inline bool Buttons(wxWindow* window, const wxPoint& pos, std::initializer_list<int> sequence)
{
    const Api& a = api();
    void* gdkWindow = window->GTKGetDrawingWindow();
    if (!a.ok || !gdkWindow)
        return false;
    static uint32_t time = 1000;
    for (int type : sequence)
    {
        ButtonEvent* e = static_cast<ButtonEvent*>(a.eventNew(type));
        e->window = a.objectRef(gdkWindow);
        e->sendEvent = 1;
        e->time = time += 10;
        e->x = pos.x;
        e->y = pos.y;
        e->button = 1;
        e->state = type == kButtonRelease ? (1u << 8) : 0u; // GDK_BUTTON1_MASK while released
        a.eventSetDevice(e, a.seatPointer(a.Seat()));
        a.mainDoEvent(e);
        a.eventFree(e);
    }
    return true;
}
} // namespace gtkinput

// A left click at `pos` in the client area of `window`.
inline bool GtkLeftClick(wxWindow* window, const wxPoint& pos)
{
    using namespace gtkinput;
    return Buttons(window, pos, {kButtonPress, kButtonRelease});
}

// A left double-click at `pos` in the client area of `window`: press,
// release, press, double press, release, as GTK reports one.
inline bool GtkDoubleClick(wxWindow* window, const wxPoint& pos)
{
    using namespace gtkinput;
    return Buttons(window, pos, {kButtonPress, kButtonRelease, kButtonPress, kDoubleButtonPress, kButtonRelease});
}
