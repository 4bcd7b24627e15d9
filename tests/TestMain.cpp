// Test main: a real wx application object (derived from MainApp: the
// framework is prepared as in the program, but no window is built and no
// splash shown), a capturing log target, wx asserts as test failures, and
// HOME and the XDG folders in a temporary folder of the run.
#include "MainApp.h"
#include "TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <wx/filename.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/dialog.h>

#include <dlfcn.h>
#include <chrono>
#include <thread>

namespace
{
class TestApp : public MainApp
{
public:
    // Names, program folder, archive file system and help controller as in
    // the program; the tests build windows themselves.
    bool OnInit() override
    {
        PrepareFramework();
        return true;
    }
};

CaptureLog* captureLog = nullptr;

void AssertAsFailure(const wxString& file, int line, const wxString& func, const wxString& cond,
                     const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str(), line)
        << "wx assert in " << func.utf8_str() << ": " << cond.utf8_str() << " " << msg.utf8_str();
}

// Last line of defence against a hanging test: a modal dialog that no
// wxTEST_DIALOG expectation took (and no RealModalDialogs lets run) is a
// failure and is cancelled at once.
class NoModalHook : public wxModalDialogHook
{
protected:
    int Enter(wxDialog* dialog) override
    {
        if (RealModalDialogs::Accepts(dialog))
            return wxID_NONE;
        wxString what = dialog->GetTitle();
        if (wxMessageDialog* m = dynamic_cast<wxMessageDialog*>(dialog))
            what += " / " + m->GetMessage();
        ADD_FAILURE() << "unexpected modal dialog: " << what.utf8_str();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

std::string MakeRunFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ostrabel-run-XXXXXX";
    if (!mkdtemp(&pattern[0]))
        return std::string();
    return pattern;
}

// Many test processes start at once on one virtual display, and now and
// then opening it fails; GTK would give up at the first failure, so open it
// here, trying again for a while. wx then finds GTK ready. (Like wx, keep
// GTK from setting the process locale.)
// GTK is already loaded with wx; its two entry points are found at run time.
void OpenDisplay(int& argc, char**& argv)
{
    using DisableSetlocale = void (*)();
    using InitCheck = int (*)(int*, char***);
    auto disableSetlocale = reinterpret_cast<DisableSetlocale>(dlsym(RTLD_DEFAULT, "gtk_disable_setlocale"));
    auto initCheck = reinterpret_cast<InitCheck>(dlsym(RTLD_DEFAULT, "gtk_init_check"));
    if (!disableSetlocale || !initCheck)
        return;
    disableSetlocale();
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        if (initCheck(&argc, &argv))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

bool ListingOnly(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--gtest_list_tests", 0) == 0)
            return true;
    return false;
}
} // namespace

wxIMPLEMENT_APP_NO_MAIN(TestApp);

CaptureLog& TestLog()
{
    return *captureLog;
}

int main(int argc, char** argv)
{
    // Listing the tests needs no display (gtest takes its flags out of the
    // arguments, so look before it does).
    const bool listing = ListingOnly(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (listing)
        return RUN_ALL_TESTS();

    std::string run = MakeRunFolder();
    if (run.empty())
    {
        std::fprintf(stderr, "cannot create the test run folder\n");
        return 2;
    }
    std::string home = run + "/home";
    std::string config = home + "/.config";
    std::string data = home + "/.local/share";
    std::string cache = home + "/.cache";
    std::string temp = run + "/tmp";
    for (const std::string& d : {home, config, home + "/.local", data, cache, temp})
        wxFileName::Mkdir(d, 0755, wxPATH_MKDIR_FULL);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    setenv("TMPDIR", temp.c_str(), 1);
    // No accessibility bus or portal on the virtual display.
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GTK_USE_PORTAL", "0", 1);
    // No session bus either: desktop notifications fail at once, the same on
    // every machine, and never reach a developer's desktop.
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + run + "/no-session-bus").c_str(), 1);

    wxSetAssertHandler(AssertAsFailure);
    OpenDisplay(argc, argv);
    if (!wxEntryStart(argc, argv))
    {
        std::fprintf(stderr, "cannot start the wx application (is there a display?)\n");
        return 2;
    }
    captureLog = new CaptureLog;
    delete wxLog::SetActiveTarget(captureLog);
    NoModalHook noModal;
    noModal.Register();

    int rc = 2;
    if (wxTheApp->CallOnInit())
    {
        rc = RUN_ALL_TESTS();
        wxTheApp->OnExit();
    }
    noModal.Unregister();
    wxEntryCleanup();
    wxFileName::Rmdir(run, wxPATH_RMDIR_RECURSIVE);
    return rc;
}
