/*
 * Drives wxGTK controls from tests the way a user would, without a focused display. It builds GDK
 * 3 key, button and focus events and hands each to gtk_main_do_event, which handles it at once
 * before it is freed. It also calls GTK's own actions (clicked, window close, text insert,
 * file-chooser filter), reads GTK's record of focus, the default button, sensitivity and the
 * cursor, and finds list rows and menu titles. Every GTK, GDK and GLib function is looked up by
 * name through GtkFunction into three tables (Calls, ChooserCalls, StateCalls), each built on
 * first use. A helper returns false, or an empty list, when its table is incomplete or the window
 * has no native handle.
 */
#include "GtkInput.h"

#include "GtkPlatform.h"

#include <cstdint>
#include <initializer_list>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/toplevel.h>

namespace
{
// The leading fields of GDK 3's key and button events (the program links
// GTK only through wxWidgets, so its headers are not at hand).
struct GdkAnyFields
{
    // The header every GDK event starts with, which lets Deliver set the window of any kind of
    // event.
    int type;
    void* window;
};

// Mirrors GDK 3's key event up to group. gdk_event_new allocates the full event, so writing these
// fields stays inside it, but their order and types must keep matching GDK's.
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

// Mirrors GDK 3's button event record field for field up to the root coordinates.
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

// GDK's focus-change record, where in is 1 for gaining focus and 0 for losing it.
struct GdkFocusFields
{
    int type;
    void* window;
    int8_t sendEvent;
    int16_t in;
};

struct GdkKeymapEntry
{
    unsigned keycode;
    int group;
    int level;
};

// GLib's doubly linked list node, walked when reading a window's children.
struct GList
{
    void* data;
    GList* next;
    GList* prev;
};

const int kKeyPress = 8, kKeyRelease = 9, kFocusChange = 12;
const int kButtonPress = 4, kDoubleButtonPress = 5, kButtonRelease = 7;
// The button-1 mask, set only on release events, because at release time the button is still
// reported as held.
const unsigned kButton1Mask = 1 << 8;

// The GTK, GDK and GLib calls, looked up once.
struct Calls
{
    void* (*displayDefault)();
    void* (*keymapForDisplay)(void*);
    int (*keymapEntries)(void*, unsigned, GdkKeymapEntry**, int*);
    unsigned (*unicodeToKeyval)(uint32_t);
    void* (*defaultSeat)(void*);
    void* (*seatKeyboard)(void*);
    void* (*seatPointer)(void*);
    void* (*eventNew)(int);
    void (*eventSetDevice)(void*, void*);
    void (*eventSetSourceDevice)(void*, void*);
    void (*mainDoEvent)(void*);
    void (*eventFree)(void*);
    GList* (*windowChildren)(void*);
    void (*windowUserData)(void*, void**);
    void (*windowPosition)(void*, int*, int*);
    int (*windowOrigin)(void*, int*, int*);
    void* (*widgetWindow)(void*);
    void (*windowClose)(void*);
    void (*buttonClicked)(void*);
    void* (*buttonEventWindow)(void*);
    void* (*toolbarItem)(void*, int);
    void* (*binChild)(void*);
    unsigned long (*menuItemType)();
    int (*instanceIsA)(void*, unsigned long);
    void* (*objectRef)(void*);
    char* (*strdup)(const char*);
    void (*free)(void*);
    void (*listFree)(GList*);
    // True only when every lookup succeeded. The && chain stops at the first missing function, so
    // callers must check ok before using any pointer.
    bool ok = false;

    Calls()
    {
        // GtkWindowClose, the file-chooser calls and the rest all depend on this one chain: one
        // missing symbol disables every helper that tests Gtk().ok.
        ok = Find(displayDefault, "gdk_display_get_default") && Find(keymapForDisplay, "gdk_keymap_get_for_display") &&
             Find(keymapEntries, "gdk_keymap_get_entries_for_keyval") &&
             Find(unicodeToKeyval, "gdk_unicode_to_keyval") && Find(defaultSeat, "gdk_display_get_default_seat") &&
             Find(seatKeyboard, "gdk_seat_get_keyboard") && Find(seatPointer, "gdk_seat_get_pointer") &&
             Find(eventNew, "gdk_event_new") && Find(eventSetDevice, "gdk_event_set_device") &&
             Find(eventSetSourceDevice, "gdk_event_set_source_device") && Find(mainDoEvent, "gtk_main_do_event") &&
             Find(eventFree, "gdk_event_free") && Find(windowChildren, "gdk_window_get_children") &&
             Find(windowUserData, "gdk_window_get_user_data") && Find(windowPosition, "gdk_window_get_position") &&
             Find(windowOrigin, "gdk_window_get_origin") && Find(widgetWindow, "gtk_widget_get_window") &&
             Find(windowClose, "gtk_window_close") && Find(buttonClicked, "gtk_button_clicked") &&
             Find(buttonEventWindow, "gtk_button_get_event_window") &&
             Find(toolbarItem, "gtk_toolbar_get_nth_item") && Find(binChild, "gtk_bin_get_child") &&
             Find(menuItemType, "gtk_menu_item_get_type") && Find(instanceIsA, "g_type_check_instance_is_a") &&
             Find(objectRef, "g_object_ref") && Find(strdup, "g_strdup") && Find(free, "g_free") &&
             Find(listFree, "g_list_free");
    }

    // Stores what GtkFunction finds for the name in f and reports whether it found anything.
    template <class F>
    static bool Find(F& f, const char* name)
    {
        f = GtkFunction<F>(name);
        return f != nullptr;
    }
};

// A function-local static, so the lookups run once, on the first call from any helper.
const Calls& Gtk()
{
    static const Calls calls;
    return calls;
}

// Where the keyboard has a key value: its key code, group and level (Shift
// for level 1). GTK's key bindings, such as Enter in a text field, look
// keys up by the code. All zero when the keyboard has no such key.
GdkKeymapEntry KeyOf(unsigned keyval)
{
    const Calls& g = Gtk();
    GdkKeymapEntry* entries = nullptr;
    int count = 0;
    GdkKeymapEntry key{0, 0, 0};
    // Takes the first keymap entry only. The free below runs even when GDK returned no array.
    if (g.keymapEntries(g.keymapForDisplay(g.displayDefault()), keyval, &entries, &count) && count > 0)
        key = entries[0];
    g.free(entries);
    return key;
}

// Hands a new event for `gdkWindow` from `device` to GTK, which handles it
// at once, and frees it.
void Deliver(void* event, void* gdkWindow, void* device)
{
    const Calls& g = Gtk();
    // The event holds a reference to its window that eventFree releases, so one is taken here
    // first.
    static_cast<GdkAnyFields*>(event)->window = g.objectRef(gdkWindow);
    g.eventSetDevice(event, device);
    // Device and source device are set to the same seat device.
    g.eventSetSourceDevice(event, device);
    g.mainDoEvent(event);
    g.eventFree(event);
}

void* Seat()
{
    return Gtk().defaultSeat(Gtk().displayDefault());
}

// Key events come from the seat's keyboard. Key code and group are taken from the keymap so that
// GTK's key bindings match the key. state carries the modifiers the caller passes.
void DeliverKey(void* gdkWindow, int type, unsigned keyval, unsigned state)
{
    const Calls& g = Gtk();
    const GdkKeymapEntry where = KeyOf(keyval);
    GdkKeyFields* key = static_cast<GdkKeyFields*>(g.eventNew(type));
    key->state = state;
    key->keyval = keyval;
    // The string is allocated by GLib because freeing the event frees it; it stays empty with
    // length 0.
    key->string = g.strdup("");
    key->length = 0;
    key->hardwareKeycode = static_cast<uint16_t>(where.keycode);
    key->group = static_cast<uint8_t>(where.group);
    Deliver(key, gdkWindow, g.seatKeyboard(Seat()));
}

// Left-button events of `types` at (x, y) in `gdkWindow`.
void DeliverButtons(void* gdkWindow, double x, double y, std::initializer_list<int> types)
{
    const Calls& g = Gtk();
    int left = 0, top = 0;
    // Root coordinates are the window's screen origin plus (x, y); an origin of (100,50) with
    // (10,8) gives (110,58).
    g.windowOrigin(gdkWindow, &left, &top);
    for (int type : types)
    {
        GdkButtonFields* button = static_cast<GdkButtonFields*>(g.eventNew(type));
        button->x = x;
        button->y = y;
        button->button = 1;
        button->state = type == kButtonRelease ? kButton1Mask : 0;
        button->xRoot = left + x;
        button->yRoot = top + y;
        Deliver(button, gdkWindow, g.seatPointer(Seat()));
    }
}

void* TopGdkWindow(wxWindow* window)
{
    // Null when there is no window, no top-level parent, or the top-level has no native widget
    // yet.
    wxWindow* top = window ? wxGetTopLevelParent(window) : nullptr;
    return top && top->GetHandle() ? Gtk().widgetWindow(top->GetHandle()) : nullptr;
}

bool ClickAt(wxWindow* window, const wxPoint& pos, std::initializer_list<int> types)
{
    // Button events go to the window the control draws into, so pos is in that window's client
    // coordinates.
    void* gdkWindow = GtkInputAvailable() && window ? window->GTKGetDrawingWindow() : nullptr;
    if (!gdkWindow)
        return false;
    DeliverButtons(gdkWindow, pos.x, pos.y, types);
    return true;
}

// The middle of the left end of a row, in the window of the rows.
bool RowPoint(wxListCtrl* list, long row, wxWindow*& rows, wxPoint& pos)
{
    wxRect rect;
    rows = ListRows(list);
    if (!rows || !list->GetItemRect(row, rect))
        return false;
    // 10 pixels in from the row's left edge and halfway down. Subtracting the rows window's
    // position turns list coordinates into coordinates inside that window: a row at (0,40) of
    // height 20, with rows at (0,25), gives (10,25).
    pos = rect.GetPosition() + wxSize(10, rect.GetHeight() / 2) - rows->GetPosition();
    return true;
}

wxWindow* ListPart(wxListCtrl* list, bool header)
{
    // The first child that is, or is not, the list's header window, depending on header.
    for (wxWindow* child : list->GetChildren())
        if ((static_cast<void*>(child) == static_cast<void*>(list->m_headerWin)) == header)
            return child;
    return nullptr;
}
} // namespace

bool GtkInputAvailable()
{
    return Gtk().ok;
}

// Press then release, both to the top-level window; GTK routes them to its focused control.
bool SendKey(wxWindow* window, unsigned keyval, unsigned state)
{
    void* gdkWindow = GtkInputAvailable() ? TopGdkWindow(window) : nullptr;
    if (!gdkWindow)
        return false;
    DeliverKey(gdkWindow, kKeyPress, keyval, state);
    DeliverKey(gdkWindow, kKeyRelease, keyval, state);
    return true;
}

bool TypeText(wxWindow* window, const wxString& text)
{
    if (!GtkInputAvailable())
        return false;
    for (wxUniChar c : text)
    {
        const unsigned keyval = Gtk().unicodeToKeyval(c.GetValue());
        // A character the keymap puts on level 1 is sent with Shift held. The first character that
        // cannot be sent stops the loop, leaving the earlier ones typed.
        if (!SendKey(window, keyval, KeyOf(keyval).level == 1 ? GdkKey::Shift : 0))
            return false;
    }
    return true;
}

bool Click(wxWindow* button)
{
    if (!GtkInputAvailable() || !button || !button->GetHandle())
        return false;
    // Emits GTK's "clicked" directly, with no pointer events.
    Gtk().buttonClicked(button->GetHandle());
    return true;
}

bool PressButton(wxWindow* button)
{
    // A GTK button takes the mouse in an input window of its own.
    void* gdkWindow =
        GtkInputAvailable() && button && button->GetHandle() ? Gtk().buttonEventWindow(button->GetHandle()) : nullptr;
    if (!gdkWindow)
        return false;
    const wxSize size = button->GetSize();
    DeliverButtons(gdkWindow, size.x / 2, size.y / 2, {kButtonPress, kButtonRelease});
    return true;
}

bool ClickTool(wxToolBar* toolbar, int id)
{
    const int pos = toolbar ? toolbar->GetToolPos(id) : wxNOT_FOUND;
    if (!GtkInputAvailable() || pos == wxNOT_FOUND || !toolbar->GetHandle())
        return false;
    // wxGTK keeps the GTK toolbar in a box; each tool is a tool item around
    // a button of its own.
    void* bar = Gtk().binChild(toolbar->GetHandle());
    void* item = bar ? Gtk().toolbarItem(bar, pos) : nullptr;
    void* button = item ? Gtk().binChild(item) : nullptr;
    if (!button)
        return false;
    Gtk().buttonClicked(button);
    return true;
}

bool LeftClick(wxWindow* window, const wxPoint& pos)
{
    return ClickAt(window, pos, {kButtonPress, kButtonRelease});
}

bool DoubleClick(wxWindow* window, const wxPoint& pos)
{
    return ClickAt(window, pos, {kButtonPress, kButtonRelease, kButtonPress, kDoubleButtonPress, kButtonRelease});
}

wxWindow* ListRows(wxListCtrl* list)
{
    return ListPart(list, false);
}

wxWindow* ListHeader(wxListCtrl* list)
{
    return ListPart(list, true);
}

bool LeftClickRow(wxListCtrl* list, long row)
{
    wxWindow* rows = nullptr;
    wxPoint pos;
    // The click goes to the rows window, not to the list control, at the point RowPoint worked
    // out.
    return RowPoint(list, row, rows, pos) && LeftClick(rows, pos);
}

bool DoubleClickRow(wxListCtrl* list, long row)
{
    wxWindow* rows = nullptr;
    wxPoint pos;
    return RowPoint(list, row, rows, pos) && DoubleClick(rows, pos);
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
    // Of the input windows owned by menu items, the one furthest left is taken, which is the first
    // title of the bar.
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
    // Frees only the list nodes; the windows in it belong to GDK.
    g.listFree(children);
    if (!title)
        return false;
    // Press and release 4 pixels inside the title's input window.
    DeliverButtons(title, 4, 4, {kButtonPress, kButtonRelease});
    return true;
}

bool PressCloseBox(wxTopLevelWindow* window)
{
    if (!GtkInputAvailable() || !window->GetHandle())
        return false;
    // Closes the window as its close box would, going through GTK's own close handling.
    Gtk().windowClose(window->GetHandle());
    return true;
}

namespace
{
bool DeliverFocus(wxTopLevelWindow* window, bool in)
{
    void* gdkWindow = GtkInputAvailable() ? TopGdkWindow(window) : nullptr;
    if (!gdkWindow)
        return false;
    // A focus-change event sent to the top-level window, which GTK treats as the window gaining or
    // losing focus.
    GdkFocusFields* focus = static_cast<GdkFocusFields*>(Gtk().eventNew(kFocusChange));
    focus->in = in ? 1 : 0;
    Deliver(focus, gdkWindow, Gtk().seatKeyboard(Seat()));
    return true;
}
} // namespace

bool Activate(wxTopLevelWindow* window)
{
    return DeliverFocus(window, true);
}

bool Deactivate(wxTopLevelWindow* window)
{
    return DeliverFocus(window, false);
}

bool DropText(wxWindow* entry, long position, const wxString& text)
{
    // Looked up on every call and not kept in the Calls table.
    const auto insert = GtkFunction<void (*)(void*, const char*, int, int*)>("gtk_editable_insert_text");
    if (!GtkInputAvailable() || !insert || !entry || !entry->GetHandle())
        return false;
    int at = static_cast<int>(position);
    // A length of -1 means the UTF-8 text runs to its terminator. GTK moves at past the inserted
    // text, but nothing reads it after.
    insert(entry->GetHandle(), text.utf8_str(), -1, &at);
    return true;
}

namespace
{
// The GTK calls of a file chooser's types, looked up once.
struct ChooserCalls
{
    struct FilterInfo
    {
        // Only the display name is filled in, so filters are tested against the given names as
        // display names.
        int contains; // GTK_FILE_FILTER_DISPLAY_NAME = 1 << 2
        const char* filename;
        const char* uri;
        const char* displayName;
        const char* mimeType;
    };
    struct SList
    {
        void* data;
        SList* next;
    };
    SList* (*listFilters)(void*);
    int (*filterShows)(void*, const FilterInfo*);
    const char* (*filterName)(void*);
    void (*setFilter)(void*, void*);
    void (*freeList)(SList*);
    bool ok = false;

    ChooserCalls()
    {
        ok = Calls::Find(listFilters, "gtk_file_chooser_list_filters") &&
             Calls::Find(filterShows, "gtk_file_filter_filter") &&
             Calls::Find(filterName, "gtk_file_filter_get_name") &&
             Calls::Find(setFilter, "gtk_file_chooser_set_filter") && Calls::Find(freeList, "g_slist_free");
    }
};

const ChooserCalls& GtkChooser()
{
    static const ChooserCalls calls;
    return calls;
}
} // namespace

// For each filter in the chooser's own order, gives its name (empty when it has none) and those of
// names it would show.
std::vector<std::pair<wxString, std::vector<wxString>>> ChooserTypes(wxWindow* chooser,
                                                                     const std::vector<const char*>& names)
{
    const ChooserCalls& g = GtkChooser();
    std::vector<std::pair<wxString, std::vector<wxString>>> types;
    if (!g.ok || !chooser || !chooser->GetHandle())
        return types;
    ChooserCalls::SList* filters = g.listFilters(chooser->GetHandle());
    for (ChooserCalls::SList* f = filters; f; f = f->next)
    {
        std::vector<wxString> shown;
        for (const char* name : names)
        {
            const ChooserCalls::FilterInfo info{1 << 2, nullptr, nullptr, name, nullptr};
            if (g.filterShows(f->data, &info))
                shown.push_back(name);
        }
        const char* typeName = g.filterName(f->data);
        types.emplace_back(typeName ? wxString::FromUTF8(typeName) : wxString(), shown);
    }
    g.freeList(filters);
    return types;
}

bool PickChooserType(wxWindow* chooser, unsigned index)
{
    const ChooserCalls& g = GtkChooser();
    if (!g.ok || !chooser || !chooser->GetHandle())
        return false;
    ChooserCalls::SList* filters = g.listFilters(chooser->GetHandle());
    ChooserCalls::SList* f = filters;
    // Steps index nodes along the list; an index past the end leaves the filter unchanged and
    // returns false.
    for (unsigned i = 0; f && i < index; ++i)
        f = f->next;
    if (f)
        g.setFilter(chooser->GetHandle(), f->data);
    g.freeList(filters);
    return f != nullptr;
}

namespace
{
// The GTK calls of the readiness checks, looked up once.
struct StateCalls
{
    void* (*windowFocus)(void*);
    void* (*windowDefault)(void*);
    int (*widgetMapped)(void*);
    int (*widgetSensitive)(void*);
    unsigned (*widgetState)(void*);
    unsigned long (*entryType)();
    void* (*windowCursor)(void*);
    bool ok = false;

    StateCalls()
    {
        ok = Calls::Find(windowFocus, "gtk_window_get_focus") &&
             Calls::Find(windowDefault, "gtk_window_get_default_widget") &&
             Calls::Find(widgetMapped, "gtk_widget_get_mapped") &&
             Calls::Find(widgetSensitive, "gtk_widget_is_sensitive") &&
             Calls::Find(widgetState, "gtk_widget_get_state_flags") && Calls::Find(entryType, "gtk_entry_get_type") &&
             Calls::Find(windowCursor, "gdk_window_get_cursor");
    }
};

const StateCalls& GtkState()
{
    static const StateCalls calls;
    return calls;
}

// The GTK window of the top-level window of `window`, when it is on screen.
void* MappedTop(wxWindow* window)
{
    // Returns the top-level's GtkWindow widget, not its GDK window. It is null unless the window
    // is realised and mapped.
    wxWindow* top = window ? wxGetTopLevelParent(window) : nullptr;
    if (!GtkInputAvailable() || !GtkState().ok || !top || !top->GetHandle() || !TopGdkWindow(top))
        return nullptr;
    return GtkState().widgetMapped(top->GetHandle()) ? top->GetHandle() : nullptr;
}

void* DefaultButton(wxWindow* window)
{
    void* top = MappedTop(window);
    return top ? GtkState().windowDefault(top) : nullptr;
}
} // namespace

bool KeysReachAControl(wxWindow* window)
{
    // GTK's own record of the window's focused control, read here and not
    // through the program's helpers, which these tests check.
    void* top = MappedTop(window);
    return top && GtkState().windowFocus(top);
}

// True only when GTK's focus widget is the control's own native widget.
bool KeysReach(wxWindow* control)
{
    void* top = control ? MappedTop(control) : nullptr;
    return top && control->GetHandle() && GtkState().windowFocus(top) == control->GetHandle();
}

bool FocusIsTextEntry(wxWindow* window)
{
    void* top = MappedTop(window);
    void* focus = top ? GtkState().windowFocus(top) : nullptr;
    // The type check also accepts widgets of types derived from GtkEntry.
    return focus && Gtk().instanceIsA(focus, GtkState().entryType());
}

bool DefaultButtonEnabled(wxWindow* window)
{
    void* button = DefaultButton(window);
    return button && GtkState().widgetSensitive(button);
}

bool DefaultButtonHeld(wxWindow* window)
{
    // The active flag is set while the default button is held pressed.
    const unsigned kActive = 1 << 0; // GTK_STATE_FLAG_ACTIVE
    void* button = DefaultButton(window);
    return button && (GtkState().widgetState(button) & kActive);
}

bool ShowsBusyCursor(wxWindow* window)
{
    // Any cursor set on the top-level's GDK window counts as busy; with no cursor set, GDK reports
    // null.
    return MappedTop(window) && GtkState().windowCursor(TopGdkWindow(window));
}
