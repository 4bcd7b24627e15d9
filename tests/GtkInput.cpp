#include "GtkInput.h"
#include "ShellTestSupport.h"

#include <cstdint>
#include <dlfcn.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/toplevel.h>

namespace
{
// The leading fields of GDK 3's key and button events (the program links
// GTK only through wxWidgets, so its headers are not at hand).
struct GdkAnyFields
{
    int type;
    void* window;
};

struct GdkKeyFields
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
};

struct GdkButtonFields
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

struct GdkKeymapEntry
{
    unsigned keycode;
    int group;
    int level;
};

struct GList
{
    void* data;
    GList* next;
    GList* prev;
};

const int kKeyPress = 8, kKeyRelease = 9, kButtonPress = 4, kButtonRelease = 7;
const unsigned kButton1Mask = 1 << 8;

// The GTK, GDK and GLib calls, looked up once.
struct Calls
{
    void* (*displayDefault)();
    void* (*keymapForDisplay)(void*);
    int (*keymapEntries)(void*, unsigned, GdkKeymapEntry**, int*);
    void* (*defaultSeat)(void*);
    void* (*seatKeyboard)(void*);
    void* (*seatPointer)(void*);
    void* (*eventNew)(int);
    void (*eventSetDevice)(void*, void*);
    void (*eventSetSourceDevice)(void*, void*);
    void (*eventPut)(void*);
    void (*eventFree)(void*);
    GList* (*windowChildren)(void*);
    void (*windowUserData)(void*, void**);
    void (*windowPosition)(void*, int*, int*);
    int (*windowOrigin)(void*, int*, int*);
    void* (*widgetWindow)(void*);
    void (*windowClose)(void*);
    unsigned long (*menuItemType)();
    int (*instanceIsA)(void*, unsigned long);
    void* (*objectRef)(void*);
    char* (*strdup)(const char*);
    void (*free)(void*);
    void (*listFree)(GList*);
    bool ok = false;

    Calls()
    {
        ok = Find(displayDefault, "gdk_display_get_default") && Find(keymapForDisplay, "gdk_keymap_get_for_display") &&
             Find(keymapEntries, "gdk_keymap_get_entries_for_keyval") &&
             Find(defaultSeat, "gdk_display_get_default_seat") && Find(seatKeyboard, "gdk_seat_get_keyboard") &&
             Find(seatPointer, "gdk_seat_get_pointer") && Find(eventNew, "gdk_event_new") &&
             Find(eventSetDevice, "gdk_event_set_device") &&
             Find(eventSetSourceDevice, "gdk_event_set_source_device") && Find(eventPut, "gdk_event_put") &&
             Find(eventFree, "gdk_event_free") && Find(windowChildren, "gdk_window_get_children") &&
             Find(windowUserData, "gdk_window_get_user_data") && Find(windowPosition, "gdk_window_get_position") &&
             Find(windowOrigin, "gdk_window_get_origin") && Find(widgetWindow, "gtk_widget_get_window") &&
             Find(windowClose, "gtk_window_close") && Find(menuItemType, "gtk_menu_item_get_type") &&
             Find(instanceIsA, "g_type_check_instance_is_a") && Find(objectRef, "g_object_ref") &&
             Find(strdup, "g_strdup") && Find(free, "g_free") && Find(listFree, "g_list_free");
    }

    template <class F>
    static bool Find(F& f, const char* name)
    {
        f = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
        return f != nullptr;
    }
};

const Calls& Gtk()
{
    static const Calls calls;
    return calls;
}

// Queues a new event for `gdkWindow` from `device` (GDK queues a copy; the
// event itself is freed here).
void Put(void* event, void* gdkWindow, void* device)
{
    const Calls& g = Gtk();
    static_cast<GdkAnyFields*>(event)->window = g.objectRef(gdkWindow);
    g.eventSetDevice(event, device);
    g.eventSetSourceDevice(event, device);
    g.eventPut(event);
    g.eventFree(event);
}

void PutKey(void* gdkWindow, int type, unsigned keyval, unsigned state)
{
    const Calls& g = Gtk();
    void* display = g.displayDefault();
    GdkKeymapEntry* entries = nullptr;
    int count = 0;
    g.keymapEntries(g.keymapForDisplay(display), keyval, &entries, &count);
    void* event = g.eventNew(type);
    GdkKeyFields* key = static_cast<GdkKeyFields*>(event);
    key->state = state;
    key->keyval = keyval;
    key->string = g.strdup("");
    key->length = 0;
    if (count > 0)
    {
        key->hardwareKeycode = static_cast<uint16_t>(entries[0].keycode);
        key->group = static_cast<uint8_t>(entries[0].group);
    }
    g.free(entries);
    Put(event, gdkWindow, g.seatKeyboard(g.defaultSeat(display)));
}

void PutButton(void* gdkWindow, int type, double x, double y)
{
    const Calls& g = Gtk();
    void* event = g.eventNew(type);
    GdkButtonFields* button = static_cast<GdkButtonFields*>(event);
    button->x = x;
    button->y = y;
    button->button = 1;
    button->state = type == kButtonRelease ? kButton1Mask : 0;
    int left = 0, top = 0;
    g.windowOrigin(gdkWindow, &left, &top);
    button->xRoot = left + x;
    button->yRoot = top + y;
    Put(event, gdkWindow, g.seatPointer(g.defaultSeat(g.displayDefault())));
}

void* TopGdkWindow(wxWindow* window)
{
    wxWindow* top = wxGetTopLevelParent(window);
    return top ? Gtk().widgetWindow(top->GetHandle()) : nullptr;
}
} // namespace

bool GtkInputAvailable()
{
    return Gtk().ok;
}

void SendKey(wxWindow* window, unsigned keyval, unsigned state)
{
    void* gdkWindow = GtkInputAvailable() ? TopGdkWindow(window) : nullptr;
    if (!gdkWindow)
        return;
    PutKey(gdkWindow, kKeyPress, keyval, state);
    PutKey(gdkWindow, kKeyRelease, keyval, state);
    Pump(30);
}

void TypeText(wxWindow* window, const wxString& text)
{
    for (wxUniChar c : text)
    {
        const unsigned code = c.GetValue();
        SendKey(window, code, (code >= 'A' && code <= 'Z') ? GdkKey::Shift : 0);
    }
}

bool ClickMenuTitle(wxFrame* frame)
{
    const Calls& g = Gtk();
    if (!g.ok || !frame->GetMenuBar())
        return false;
    void* bar = g.widgetWindow(frame->GetMenuBar()->GetHandle());
    if (!bar)
        return false;
    // Each title has an input window of its own in the bar's window.
    void* title = nullptr;
    int titleLeft = 0;
    GList* children = g.windowChildren(bar);
    for (GList* child = children; child; child = child->next)
    {
        void* owner = nullptr;
        g.windowUserData(child->data, &owner);
        int left = 0, top = 0;
        g.windowPosition(child->data, &left, &top);
        if (owner && g.instanceIsA(owner, g.menuItemType()) && (!title || left < titleLeft))
        {
            title = child->data;
            titleLeft = left;
        }
    }
    g.listFree(children);
    if (!title)
        return false;
    PutButton(title, kButtonPress, 4, 4);
    Pump(30);
    PutButton(title, kButtonRelease, 4, 4);
    Pump(30);
    return true;
}

void PressCloseBox(wxTopLevelWindow* window)
{
    if (GtkInputAvailable())
        Gtk().windowClose(window->GetHandle());
}
