#include "GtkPlatform.h"

#include "LogHelper.h"

#include <dlfcn.h>
#include <map>
#include <mutex>
#include <string>
#include <wx/filedlg.h>
#include <wx/toplevel.h>

namespace
{
struct SymbolTable
{
    std::mutex lock;
    std::function<void*(const char*)> finder;
    // Every name asked for, with what was found (nullptr: logged as missing).
    std::map<std::string, void*> found;
};

SymbolTable& Symbols()
{
    static SymbolTable table;
    return table;
}
} // namespace

void* GtkSymbol(const char* name)
{
    SymbolTable& table = Symbols();
    void* symbol;
    {
        std::lock_guard<std::mutex> held(table.lock);
        const auto known = table.found.find(name);
        if (known != table.found.end())
            return known->second;
        symbol = table.finder ? table.finder(name) : dlsym(RTLD_DEFAULT, name);
        table.found.emplace(name, symbol);
    }
    if (!symbol)
        LOG_AT_LEVEL(wxLOG_Debug, "GtkSymbol", "GTK function not found: %s", name);
    return symbol;
}

void SetGtkSymbolFinder(std::function<void*(const char*)> finder)
{
    SymbolTable& table = Symbols();
    std::lock_guard<std::mutex> held(table.lock);
    table.finder = std::move(finder);
    table.found.clear();
}

// ---------------------------------------------------------------------------
// Window groups

bool GiveOwnWindowGroup(wxTopLevelWindow* window)
{
    const auto groupNew = GtkFunction<void* (*)()>("gtk_window_group_new");
    const auto addWindow = GtkFunction<void (*)(void*, void*)>("gtk_window_group_add_window");
    const auto unref = GtkFunction<void (*)(void*)>("g_object_unref");
    if (!window || !window->GetHandle() || !groupNew || !addWindow || !unref)
        return false;
    void* group = groupNew();
    addWindow(group, window->GetHandle());
    // The window keeps the group as long as it is in it.
    unref(group);
    return true;
}

bool JoinDefaultWindowGroup(wxTopLevelWindow* window)
{
    const auto transientFor = GtkFunction<void* (*)(void*)>("gtk_window_get_transient_for");
    const auto setTransientFor = GtkFunction<void (*)(void*, void*)>("gtk_window_set_transient_for");
    const auto hasGroup = GtkFunction<int (*)(void*)>("gtk_window_has_group");
    const auto group = GtkFunction<void* (*)(void*)>("gtk_window_get_group");
    const auto removeWindow = GtkFunction<void (*)(void*, void*)>("gtk_window_group_remove_window");
    if (!window || !window->GetHandle() || !transientFor || !setTransientFor || !hasGroup || !group ||
        !removeWindow)
        return false;
    void* const gtkWindow = window->GetHandle();
    // A window that stands over another took that one's group when it was
    // put over it, and leaves it only when it is taken off it. It is put
    // back over it at once: it then joins only a group that window still has.
    void* const over = transientFor(gtkWindow);
    if (over)
        setTransientFor(gtkWindow, nullptr);
    if (hasGroup(gtkWindow))
        removeWindow(group(gtkWindow), gtkWindow);
    if (over)
        setTransientFor(gtkWindow, over);
    return true;
}

// ---------------------------------------------------------------------------
// The keyboard

bool KeyboardLost(const wxTopLevelWindow* window)
{
    const auto focus = GtkFunction<void* (*)(void*)>("gtk_window_get_focus");
    return window && window->GetHandle() && focus && !focus(window->GetHandle());
}

bool GiveKeyboardKeepingSelection(wxWindow* control)
{
    const auto entryType = GtkFunction<unsigned long (*)()>("gtk_entry_get_type");
    const auto isA = GtkFunction<int (*)(void*, unsigned long)>("g_type_check_instance_is_a");
    const auto grab = GtkFunction<void (*)(void*)>("gtk_entry_grab_focus_without_selecting");
    if (!control || !control->GetHandle() || !entryType || !isA || !grab || !isA(control->GetHandle(), entryType()))
        return false;
    grab(control->GetHandle());
    return true;
}

// ---------------------------------------------------------------------------
// Save dialogs

bool CallOnFileTypeChosen(wxFileDialog* fileDialog, std::function<void()> chosen)
{
    using Chosen = std::function<void()>;
    using NotifyFn = void (*)(void*, void*, void*);
    using DestroyFn = void (*)(void*, void*);
    using ConnectFn = unsigned long (*)(void*, const char*, NotifyFn, void*, DestroyFn, int);
    using VisibleFn = int (*)(void*);
    const auto connect = GtkFunction<ConnectFn>("g_signal_connect_data");
    if (!fileDialog || !fileDialog->GetHandle() || !chosen || !connect ||
        !GtkFunction<VisibleFn>("gtk_widget_get_visible"))
        return false;
    // GTK notifies the chooser's "filter" property whenever its type changes;
    // only a dialog on screen has a user who picked the type.
    const NotifyFn notify = [](void* chooser, void*, void* data) {
        const auto visible = GtkFunction<VisibleFn>("gtk_widget_get_visible");
        if (visible && visible(chooser))
            (*static_cast<Chosen*>(data))();
    };
    const DestroyFn release = [](void* data, void*) { delete static_cast<Chosen*>(data); };
    connect(fileDialog->GetHandle(), "notify::filter", notify, new Chosen(std::move(chosen)), release, 0);
    return true;
}

bool SaveDialogName(wxFileDialog* fileDialog, wxString& name)
{
    const auto currentName = GtkFunction<char* (*)(void*)>("gtk_file_chooser_get_current_name");
    const auto gFree = GtkFunction<void (*)(void*)>("g_free");
    if (!fileDialog || !fileDialog->GetHandle() || !currentName || !gFree)
        return false;
    char* text = currentName(fileDialog->GetHandle());
    name = text ? wxString::FromUTF8(text) : wxString();
    gFree(text);
    return true;
}

// ---------------------------------------------------------------------------
// The window manager's frame

wxSize WindowFrameSize(const wxTopLevelWindow* window)
{
#ifdef __WXGTK__
    // wxGTK keeps the frame extents that the window manager reports.
    const auto& frame = window->m_decorSize;
    return wxSize(frame.left + frame.right, frame.top + frame.bottom);
#else
    (void)window;
    return wxSize();
#endif
}
