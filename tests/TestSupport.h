// Shared helpers of the tests: the capturing log target, temporary folders,
// the working folder, file bytes, the checking build.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <locale.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>
#include <wx/log.h>
#include <wx/stopwatch.h>
#include <wx/string.h>

class wxDialog;

// A text in a failed expectation, as its characters rather than as its
// bytes.
inline void PrintTo(const wxString& text, std::ostream* os)
{
    *os << '"' << text.utf8_string() << '"';
}

// One log record as the program reported it.
struct CapturedRecord
{
    wxLogLevel level;
    wxString text;
    wxString func; // qualified reporting function, e.g. "MapList::LoadKML"
    wxString file;
    int line;
};

// Log target installed by the test main for the whole run: it keeps every
// record (nothing is shown on screen).
class CaptureLog : public wxLog
{
public:
    // All records since the last Clear(); flushes records queued by other
    // threads first.
    const std::vector<CapturedRecord>& Records();
    void Clear();

    // Texts of the records of one level, in order.
    std::vector<wxString> Texts(wxLogLevel level);
    std::vector<wxString> Errors() { return Texts(wxLOG_Error); }
    // True when an error with exactly this text was logged by `func`
    // (any function when func is empty).
    bool HasError(const wxString& text, const wxString& func = wxString());
    // All record texts joined, for failure output.
    std::string Dump();

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;

private:
    std::vector<CapturedRecord> records;
};

// Runs `step` until `done` holds, at most `ms` milliseconds; false when it
// never did.
inline bool PollUntil(const std::function<bool()>& done, long ms, const std::function<void()>& step)
{
    wxStopWatch watch;
    while (!done())
    {
        if (watch.Time() >= ms)
            return false;
        step();
    }
    return true;
}

// The log target of the test run.
CaptureLog& TestLog();

// Base fixture: starts each test with an empty log.
class LogTest : public ::testing::Test
{
protected:
    void SetUp() override { TestLog().Clear(); }
};

// A folder of its own for one test, removed with everything in it at the end.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const wxString& Path() const { return path; }
    // Path of a file (or sub-folder) inside the folder.
    wxString File(const wxString& name) const;
    // Writes `bytes` to the named file and returns its path.
    wxString Write(const wxString& name, const std::string& bytes) const;

private:
    wxString path;
};

// The whole content of a file ("" when it cannot be read).
std::string ReadBytes(const wxString& path);
// Writes bytes to a file, replacing it; false on failure.
bool WriteBytes(const wxString& path, const std::string& bytes);

// The UTF-8 byte-order mark.
extern const std::string kBOM;

// The folder of the test program (stands in for the program folder).
wxString TestProgramFolder();

// The working folder changed for the life of the object (or, made without
// a folder, kept as it is), and then given back as it was.
class InFolder
{
public:
    InFolder();
    explicit InFolder(const wxString& folder);
    ~InFolder();
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::string previous;
};

// The clipboard's text (empty when it holds none), and text put on it.
wxString ClipboardText();
bool PutOnClipboard(const wxString& text);
// The text of the desktop's middle-click selection (X's PRIMARY); empty
// when there is none.
wxString PrimarySelectionText();

// Variables of the environment set (a null value: unset) for the life of the
// object, and then put back as they were.
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> variables);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void Set(const char* name, const char* value);

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// A checking build (OSTRABEL_SANITIZE): the sanitizers' run-time libraries
// are linked into everything, and their allocator ends the process when an
// allocation fails.
#ifdef OSTRABEL_SANITIZED
constexpr bool kSanitizedBuild = true;
#else
constexpr bool kSanitizedBuild = false;
#endif

// While an object of this lives, the modal dialogs that `pass` accepts really
// run: the test main's last-resort hook, which fails and cancels every other
// unexpected modal dialog, lets them through. The test ends them itself
// (a timer, or the dialog's own logic).
class RealModalDialogs
{
public:
    explicit RealModalDialogs(std::function<bool(wxDialog*)> pass);
    ~RealModalDialogs();
    RealModalDialogs(const RealModalDialogs&) = delete;
    RealModalDialogs& operator=(const RealModalDialogs&) = delete;

    // True when a living object accepts the dialog.
    static bool Accepts(wxDialog* dialog);

private:
    std::function<bool(wxDialog*)> pass;
};

// Runs with another locale (e.g. "de_DE.UTF-8", which writes a decimal
// comma) on the calling thread only, for the life of the object.
class ThreadLocale
{
public:
    explicit ThreadLocale(const char* name);
    ~ThreadLocale();
    ThreadLocale(const ThreadLocale&) = delete;
    ThreadLocale& operator=(const ThreadLocale&) = delete;
    // False when the locale is not installed (the thread's locale is then
    // unchanged).
    bool Active() const { return locale != (locale_t)0; }

private:
    locale_t locale = (locale_t)0;
    locale_t previous = (locale_t)0;
};
