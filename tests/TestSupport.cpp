/*
 * Implements the shared test helpers: a log target that keeps every record, per-test temporary
 * folders, whole-file reads and writes, clipboard access, and objects that change the working
 * folder, the environment or the thread's locale and put it back when destroyed. Every read of the
 * log flushes first, so records queued by other threads are included. RealModalDialogs objects
 * register their predicate in one process-wide list, which the test main's modal hook asks through
 * Accepts.
 */
#include "TestSupport.h"

#include "Platform.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <wx/clipbrd.h>
#include <wx/filename.h>
#include <wx/utils.h>

const std::string kBOM = "\xEF\xBB\xBF";

const std::vector<CapturedRecord>& CaptureLog::Records()
{
    // Flushing first lets records that other threads queued reach DoLogRecord before the vector is
    // read.
    wxLog::FlushActive();
    return records;
}

void CaptureLog::Clear()
{
    // Flushing before clearing keeps records queued earlier from arriving after the clear.
    wxLog::FlushActive();
    records.clear();
}

std::vector<wxString> CaptureLog::Texts(wxLogLevel level)
{
    std::vector<wxString> out;
    for (const CapturedRecord& r : Records())
        if (r.level == level)
            out.push_back(r.text);
    return out;
}

bool CaptureLog::HasError(const wxString& text, const wxString& func)
{
    // The text must match exactly; an empty func accepts any reporting function.
    for (const CapturedRecord& r : Records())
        if (r.level == wxLOG_Error && r.text == text && (func.empty() || r.func == func))
            return true;
    return false;
}

std::string CaptureLog::Dump()
{
    std::string out;
    for (const CapturedRecord& r : Records())
        out += "[" + std::to_string(r.level) + " " + std::string(r.func.utf8_str()) + "] " +
               std::string(r.text.utf8_str()) + "\n";
    return out;
}

void CaptureLog::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info)
{
    CapturedRecord r;
    r.level = level;
    r.text = msg;
    // info.func and info.filename can be null, and are then stored as empty strings.
    r.func = info.func ? wxString(info.func) : wxString();
    r.file = info.filename ? wxString(info.filename) : wxString();
    r.line = info.line;
    records.push_back(r);
}

TempDir::TempDir()
{
    wxString base = wxFileName::GetTempDir();
    // Tries ostrabel-test-<pid>-0 up to -999 and keeps the first name that neither exists nor
    // fails to be made, so several folders in one process get distinct numbers.
    for (int i = 0; i < 1000; ++i)
    {
        wxString candidate = wxFileName(base, wxString::Format("ostrabel-test-%ld-%d",
                                                               (long)wxGetProcessId(), i))
                                 .GetFullPath();
        if (!wxFileName::DirExists(candidate) && wxFileName::Mkdir(candidate, 0755))
        {
            path = candidate;
            return;
        }
    }
    ADD_FAILURE() << "cannot create a temporary folder";
}

TempDir::~TempDir()
{
    // An empty path means creation failed, so there is nothing to remove.
    if (!path.empty())
    {
        wxFileName::Rmdir(path, wxPATH_RMDIR_RECURSIVE);
    }
}

wxString TempDir::File(const wxString& name) const
{
    return path + "/" + name;
}

wxString TempDir::Write(const wxString& name, const std::string& bytes) const
{
    wxString p = File(name);
    EXPECT_TRUE(WriteBytes(p, bytes)) << "cannot write " << p;
    return p;
}

std::string ReadBytes(const wxString& path)
{
    // A missing or unreadable file gives an empty string, the same as an empty file.
    std::ifstream in(std::string(path.fn_str()), std::ios::binary);
    if (!in)
        return std::string();
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool WriteBytes(const wxString& path, const std::string& bytes)
{
    std::ofstream out(std::string(path.fn_str()), std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream's state after the write is the result, so a short write also gives false.
    return static_cast<bool>(out);
}

wxString TestProgramFolder()
{
    return ProgramFolder();
}

InFolder::InFolder()
{
    char buf[4096];
    // If getcwd fails, previous stays empty and the destructor leaves the working folder alone.
    if (getcwd(buf, sizeof buf))
        previous = buf;
}

// Delegating saves the current folder before chdir changes it.
InFolder::InFolder(const wxString& folder) : InFolder()
{
    EXPECT_EQ(chdir(folder.fn_str()), 0) << folder;
}

InFolder::~InFolder()
{
    if (!previous.empty())
    {
        EXPECT_EQ(chdir(previous.c_str()), 0) << previous;
    }
}

wxString ClipboardText()
{
    wxClipboardLocker locker;
    wxTextDataObject data;
    if (!locker || !wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || !wxTheClipboard->GetData(data))
        return wxString();
    return data.GetText();
}

wxString PrimarySelectionText()
{
    // Switched back afterwards so later clipboard calls use the ordinary clipboard again.
    wxTheClipboard->UsePrimarySelection(true);
    const wxString text = ClipboardText();
    wxTheClipboard->UsePrimarySelection(false);
    return text;
}

bool PutOnClipboard(const wxString& text)
{
    wxClipboardLocker locker;
    return !!locker && wxTheClipboard->SetData(new wxTextDataObject(text));
}

ScopedEnvironment::ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> variables)
{
    for (const auto& [name, value] : variables)
        Set(name, value);
}

ScopedEnvironment::~ScopedEnvironment()
{
    // Restoring in reverse undoes repeated settings of one name: A unset, Set A=1, Set A=2 saves
    // (A, none) then (A, "1"), so A becomes 1 and finally unset.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it)
    {
        if (it->second)
            setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            unsetenv(it->first.c_str());
    }
}

void ScopedEnvironment::Set(const char* name, const char* value)
{
    const char* old = std::getenv(name);
    // nullopt marks a variable that was unset, so the destructor unsets it rather than setting it
    // empty.
    saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

namespace
{
std::vector<const std::function<bool(wxDialog*)>*>& RealModalPasses()
{
    static std::vector<const std::function<bool(wxDialog*)>*> passes;
    return passes;
}
} // namespace

RealModalDialogs::RealModalDialogs(std::function<bool(wxDialog*)> pass) : pass(std::move(pass))
{
    // The member's address is registered, which is why copying is deleted; the destructor removes
    // exactly that address.
    RealModalPasses().push_back(&this->pass);
}

RealModalDialogs::~RealModalDialogs()
{
    auto& passes = RealModalPasses();
    passes.erase(std::remove(passes.begin(), passes.end(), &pass), passes.end());
}

bool RealModalDialogs::Accepts(wxDialog* dialog)
{
    // One accepting predicate is enough; with none registered the answer is false.
    for (const auto* p : RealModalPasses())
        if ((*p)(dialog))
            return true;
    return false;
}

ThreadLocale::ThreadLocale(const char* name)
{
    // newlocale returns 0 for a locale that is not installed, and the thread's locale is then left
    // unchanged.
    locale = newlocale(LC_ALL_MASK, name, (locale_t)0);
    if (locale)
        previous = uselocale(locale);
}

ThreadLocale::~ThreadLocale()
{
    if (locale)
    {
        // The previous locale is put back before freeing, since a locale still in use by the
        // thread must not be freed.
        uselocale(previous);
        freelocale(locale);
    }
}
