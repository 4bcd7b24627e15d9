// Shared file services: path routines, the write check, the text routines of
// the text formats, and the choosers with the overwrite question, driven
// through the dialog test hooks on the virtual display, and the real GTK
// choosers answered with keys as a user answers them.
#include "DialogAnswer.h"
#include "GtkInput.h"
#include "GtkPlatform.h"
#include "MapList.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "vmxFileCommon.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>
#include <wx/testing.h>

using namespace vmFileCommon;

namespace
{
// The folder that CheckFolder falls back to and that the folder chooser starts in when the given
// folder cannot be used.
wxString Documents()
{
    return wxStandardPaths::Get().GetAppDocumentsDir();
}

// The effective user id is checked because root ignores permission bits, so the read-only tests
// skip when it is 0.
bool RunningAsRoot()
{
    return geteuid() == 0;
}

// Creates the file, or truncates it, holding one byte. The temporary stream closes at the end of
// the statement, and only the file's existence matters to the numbering tests.
void Touch(const wxString& path)
{
    std::ofstream(path.fn_str().data()) << "x";
}


// What the GTK chooser behind a file or folder dialog shows: its current
// folder, the name in its name field (save choosers) and whether it offers
// to create folders.
struct GtkChooserState
{
    // Stays false until the chooser reports a non-empty current folder. While it is false, folder
    // and name carry no meaning.
    bool known = false;
    wxString folder;
    wxString name;
    bool createFolders = true;
};

// The chooser's state as it stands; not known while GTK has not settled its
// folder.
GtkChooserState GtkChooserNow(wxWindow* dlg)
{
    using GetTextFn = char* (*)(void*);
    using GetBoolFn = int (*)(void*);
    using FreeFn = void (*)(void*);
    // Each GTK function is looked up by name. If any lookup comes back empty, or the dialog has no
    // native handle yet, the state is returned as not known instead of calling through it.
    GtkChooserState state;
    auto getFolder = GtkFunction<GetTextFn>("gtk_file_chooser_get_current_folder");
    auto getName = GtkFunction<GetTextFn>("gtk_file_chooser_get_current_name");
    auto getAction = GtkFunction<GetBoolFn>("gtk_file_chooser_get_action");
    auto getCreate = GtkFunction<GetBoolFn>("gtk_file_chooser_get_create_folders");
    auto gFree = GtkFunction<FreeFn>("g_free");
    if (!getFolder || !getName || !getAction || !getCreate || !gFree || !dlg->GetHandle())
        return state;
    // GTK hands back strings that the caller must free with g_free. take converts each one from
    // UTF-8 and then frees it, and a null result becomes an empty string.
    const auto take = [gFree](char* text) {
        wxString result = text ? wxString::FromUTF8(text) : wxString();
        gFree(text);
        return result;
    };
    state.folder = take(getFolder(dlg->GetHandle()));
    // Only a save chooser has a name field, so the name is read only when the action is save. Open
    // and folder choosers leave name empty.
    const int kSave = 1; // GTK_FILE_CHOOSER_ACTION_SAVE
    if (getAction(dlg->GetHandle()) == kSave)
        state.name = take(getName(dlg->GetHandle()));
    // An empty current folder means GTK has not settled yet, and the tests treat that as not
    // known.
    state.known = !state.folder.empty();
    state.createFolders = getCreate(dlg->GetHandle()) != 0;
    return state;
}

// The chooser's state once GTK has settled its folder, which it does once
// the main loop has run.
GtkChooserState ReadGtkChooser(wxWindow* dlg)
{
    // Running the main loop also delivers the late folder loads of the file
    // dialogs of earlier tests, which were destroyed without ever being shown;
    // GTK complains about those on standard error. They are not ours to see.
    using LogFn = void (*)(const char*, int, const char*, void*);
    using SetHandlerFn = unsigned (*)(const char*, int, LogFn, void*);
    using RemoveHandlerFn = void (*)(const char*, unsigned);
    auto setHandler = GtkFunction<SetHandlerFn>("g_log_set_handler");
    auto removeHandler = GtkFunction<RemoveHandlerFn>("g_log_remove_handler");
    // Only critical messages of the "Gtk" domain are silenced, and only while the loop below runs;
    // the handler is removed before returning.
    const int kCritical = 1 << 3; // G_LOG_LEVEL_CRITICAL
    unsigned handler = 0;
    if (setHandler && removeHandler)
        handler = setHandler("Gtk", kCritical, [](const char*, int, const char*, void*) {}, nullptr);
    GtkChooserState state;
    // Up to 20 rounds, each yielding to the main loop and sleeping 10 ms while the folder is still
    // unknown, which is about 200 ms of sleep at most. After that the state is returned as not
    // known, and the callers turn it into a skip.
    for (int i = 0; i < 20 && !state.known; ++i)
    {
        wxTheApp->Yield(true);
        state = GtkChooserNow(dlg);
        if (!state.known)
            wxMilliSleep(10);
    }
    if (handler)
        removeHandler("Gtk", handler);
    return state;
}

// Choosers change the working folder: each test gets its own back.
class FileCommonTest : public LogTest
{
protected:
    InFolder workingFolder;
};
} // namespace

// ---------------------------------------------------------------------------
// Path routines

TEST_F(FileCommonTest, PathRoutinesTable)
{
    // A bare name has no folder, but a relative path such as rel/x.csv gets its folder made
    // absolute against the working folder. StripExtension keeps the text as given. In a..csv both
    // dots go with the extension, and .profile is a name without an extension.
    wxString cwd = wxGetCwd();
    const struct
    {
        const char* path;
        wxString folder, fullName, extension, stripped;
    } cases[] = {
        {"/data/sites.maplist", "/data", "sites.maplist", "maplist", "/data/sites"},
        {"sites.maplist", "", "sites.maplist", "maplist", "sites"},
        {"/data/Sites.KML", "/data", "Sites.KML", "KML", "/data/Sites"},
        {"/my.data/sites", "/my.data", "sites", "", "/my.data/sites"},
        {"/out/a..csv", "/out", "a..csv", "csv", "/out/a"},
        {"/my.dir/file", "/my.dir", "file", "", "/my.dir/file"},
        {".profile", "", ".profile", "", ".profile"},
        {"/site.csv", "/", "site.csv", "csv", "/site"},
        {"/data/./x/../sites.txt", "/data", "sites.txt", "txt", "/data/./x/../sites"},
        {"rel/x.csv", cwd + "/rel", "x.csv", "csv", "rel/x"},
        // No environment variables, no "~": such folders are taken as named.
        {"$HOME/x.csv", cwd + "/$HOME", "x.csv", "csv", "$HOME/x"},
        {"~/x.csv", cwd + "/~", "x.csv", "csv", "~/x"},
        {"~", "", "~", "", "~"},
        {"/data/", "/data", "", "", "/data/"},
        {"noext", "", "noext", "", "noext"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetFolder(c.path), c.folder);
        EXPECT_EQ(GetFullName(c.path), c.fullName);
        EXPECT_EQ(GetExtension(c.path), c.extension);
        EXPECT_EQ(StripExtension(c.path), c.stripped);
    }
    // None of the path routines logs anything, whatever the input.
    EXPECT_TRUE(TestLog().Records().empty()) << TestLog().Dump();
}

// A usable folder must be absolute and must exist, and it must not be / or /home. A missing folder
// climbs to its nearest existing parent, so data/Old/Gone gives data. Names such as $HOME and ~
// are taken literally. /no-such-top-folder-here/x climbs to /, which is refused, so the result is
// Documents.
TEST_F(FileCommonTest, CheckFolderFallsBackToAUsefulFolder)
{
    TempDir tmp;
    wxString data = tmp.File("Data");
    ASSERT_TRUE(wxFileName::Mkdir(data));
    wxString dollar = tmp.File("$HOME");
    ASSERT_TRUE(wxFileName::Mkdir(dollar));
    wxString tilde = tmp.File("~");
    ASSERT_TRUE(wxFileName::Mkdir(tilde));

    const struct
    {
        wxString folder, expected;
    } cases[] = {
        {"", Documents()},
        {"/", Documents()},
        {"/home", Documents()},
        {"/home/", Documents()},
        {"relative", Documents()},
        {"Data", Documents()},
        {"~", Documents()},
        {"~/Data", Documents()},
        {".", Documents()},
        {data + "/Old/Gone", data},
        {data, data},
        {tmp.Path(), tmp.Path()},
        {dollar, dollar},
        {dollar + "/gone", dollar},
        {tilde + "/gone", tilde},
        {"/no-such-top-folder-here/x", Documents()},
    };
    // The working folder changes only after the table is built, so Data does exist relative to it.
    // Getting Documents for "Data" shows that relative folders are refused, not resolved.
    wxSetWorkingDirectory(tmp.Path()); // "Data" exists relative to here
    for (const auto& c : cases)
        EXPECT_EQ(CheckFolder(c.folder), c.expected) << c.folder;
}

// ---------------------------------------------------------------------------
// Write check

TEST_F(FileCommonTest, CanWriteFileAcceptsNewAndWritableFiles)
{
    TempDir tmp;
    // A file that does not exist yet counts as writable when its folder is, and so does an
    // existing writable file. Neither case logs anything.
    EXPECT_TRUE(CanWriteFile(wxFileName(tmp.File("new.csv"))));
    wxString existing = tmp.Write("old.csv", "x");
    EXPECT_TRUE(CanWriteFile(wxFileName(existing)));
    EXPECT_TRUE(TestLog().Records().empty()) << TestLog().Dump();
}

TEST_F(FileCommonTest, CanWriteFileNamesTheFileInEveryMessage)
{
    TempDir tmp;
    // The folder gone does not exist, so the check fails, and the message names the full file path
    // followed by a newline, not the folder.
    wxString missing = tmp.File("gone") + "/out.csv";
    EXPECT_FALSE(CanWriteFile(wxFileName(missing)));
    EXPECT_TRUE(TestLog().HasError("Error - folder does not exist:\n" + missing + "\n", "vmFileCommon::CanWriteFile"))
        << TestLog().Dump();

    TestLog().Clear();
    // A default wxFileName has no name. Its message has an empty line where the path would go, and
    // exactly one record is logged after the Clear.
    EXPECT_FALSE(CanWriteFile(wxFileName()));
    EXPECT_TRUE(TestLog().HasError("Error - invalid filename:\n\n", "vmFileCommon::CanWriteFile"))
        << TestLog().Dump();
    EXPECT_EQ(TestLog().Records().size(), 1u);
}

TEST_F(FileCommonTest, CanWriteFileRefusesReadOnlyFolderAndFile)
{
    if (RunningAsRoot())
        GTEST_SKIP() << "every file and folder is writable as root";
    TempDir tmp;
    wxString locked = tmp.File("locked");
    // Mode 0555 takes away the write permission on the folder. It is set back to 0755 afterwards
    // so that the TempDir can remove what is inside.
    ASSERT_TRUE(wxFileName::Mkdir(locked, 0555));
    wxString inLocked = locked + "/out.csv";
    EXPECT_FALSE(CanWriteFile(wxFileName(inLocked)));
    EXPECT_TRUE(TestLog().HasError("Error - no write permission on this folder:\n" + inLocked + "\n",
                                   "vmFileCommon::CanWriteFile"))
        << TestLog().Dump();
    chmod(locked.fn_str(), 0755);

    TestLog().Clear();
    // This time the folder is writable but the file is mode 0444, and the message changes to the
    // in-use or permission one.
    wxString file = tmp.Write("ro.csv", "x");
    chmod(file.fn_str(), 0444);
    EXPECT_FALSE(CanWriteFile(wxFileName(file)));
    EXPECT_TRUE(TestLog().HasError("Error - File is in use, or you do not have write permission:\n" + file + "\n",
                                   "vmFileCommon::CanWriteFile"))
        << TestLog().Dump();
}

// ---------------------------------------------------------------------------
// Text routines

TEST(FileCommonText, NextFieldTable)
{
    // A quoted field may hold the delimiter, and a doubled quote stands for one quote. Blanks
    // round a field are kept, and a field with no closing quote runs to the end of the text. Each
    // call removes the field and its delimiter from the text, leaving the rest.
    const struct
    {
        const char* text;
        char delimiter;
        const char* field;
        const char* rest;
    } cases[] = {
        {"\"a\"\"b\",x", ',', "a\"b", "x"},
        {",x", ',', "", "x"},
        {"\"a,b\",c", ',', "a,b", "c"},
        {"a", ',', "a", ""},
        {"\"x\"y", '"', "x", "y"},
        {" a , b", ',', " a ", " b"},
        {"line1\nline2\n", '\n', "line1", "line2\n"},
        {"\"\"", ',', "", ""},
        {"", ',', "", ""},
        {"\"unclosed,x", ',', "unclosed,x", ""},
    };
    for (const auto& c : cases)
    {
        wxString text = c.text;
        EXPECT_EQ(NextField(text, c.delimiter), c.field) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

TEST(FileCommonText, SplitFields)
{
    // The wxArrayString is copied into a vector so that whole results can be compared and printed
    // by gtest.
    auto split = [](const char* text) {
        wxArrayString a = SplitFields(text, '\n');
        return std::vector<wxString>(a.begin(), a.end());
    };
    // An empty field between two delimiters is kept, but a closing delimiter adds no empty last
    // field, and empty text gives no fields at all. A quoted field may span the delimiter.
    EXPECT_EQ(split("a\n\nb"), (std::vector<wxString>{"a", "", "b"}));
    EXPECT_EQ(split("\n"), (std::vector<wxString>{""}));
    EXPECT_EQ(split("a\n"), (std::vector<wxString>{"a"}));
    EXPECT_EQ(split(""), (std::vector<wxString>{}));
    EXPECT_EQ(split("\"x\ny\"\nz"), (std::vector<wxString>{"x\ny", "z"}));
}

// Every character of the set is stripped, in any order, from one end only. An empty set strips
// nothing, so abc stays abc.
TEST(FileCommonText, Trimming)
{
    const struct
    {
        const char* text;
        const char* set;
        const char* left;
        const char* right;
    } cases[] = {
        {" \tabc\t ", " \t", "abc\t ", " \tabc"},
        {"__-", "_-", "", ""},
        {"abc", "", "abc", "abc"},
        {"", "x", "", ""},
        {"..a..", ".", "a..", "..a"},
    };
    for (const auto& c : cases)
    {
        wxString l = c.text, r = c.text;
        TrimLeft(l, c.set);
        TrimRight(r, c.set);
        EXPECT_EQ(l, c.left) << c.text;
        EXPECT_EQ(r, c.right) << c.text;
    }
}

// Each row gives the value and what is left. Leading blanks are skipped, the sign is dropped (-7
// gives 7), and one separator character after the digits is consumed. A leading non-digit gives 0
// and loses one character, as abc leaves bc.
TEST(FileCommonText, NextIntTable)
{
    const struct
    {
        const char* text;
        int value;
        const char* rest;
    } cases[] = {
        {"abc", 0, "bc"},
        {"  42;x", 42, "x"},
        {"-7", 7, ""},
        {"255,128,0", 255, "128,0"},
        {"+5 ", 5, ""},
        {" -x", 0, "-x"},
        {"", 0, ""},
        // Beyond the 32-bit range the value saturates instead of wrapping.
        {"2147483647,1", INT_MAX, "1"},
        {"2147483648,1", INT_MAX, "1"},
        {"-2147483648,1", INT_MAX, "1"},
        {"99999999999999999999999,1", INT_MAX, "1"},
        {"4294967297", INT_MAX, ""},
    };
    for (const auto& c : cases)
    {
        wxString text = c.text;
        EXPECT_EQ(NextInt(text), c.value) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

// Two hex digits are read, in either case. A single character left alone gives 0 and stays in the
// text, and " 1" reads as 0 * 16 + 1 = 1.
TEST(FileCommonText, NextHexByte)
{
    const struct
    {
        const char* text;
        int value;
        const char* rest;
    } cases[] = {
        {"ff00", 255, "00"}, {"FF", 255, ""}, {"f", 0, "f"}, {"", 0, ""}, {"7f", 127, ""}, {"0A", 10, ""},
        {" 1", 1, ""}, // a character below "0" counts as 0
    };
    for (const auto& c : cases)
    {
        wxString text = c.text;
        EXPECT_EQ(NextHexByte(text), c.value) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

// The components go through NextInt, so signs are dropped and each value is clamped to 0..255: 300
// becomes 255 and -20 becomes 20. Missing components are 0, blank text gives an invalid colour,
// and alpha is always 255. ColourToString drops alpha and writes an invalid colour as 0,0,0.
TEST(FileCommonText, Colours)
{
    const struct
    {
        const char* text;
        bool set;
        int r, g, b;
        const char* rest;
    } cases[] = {
        {"255,128,0", true, 255, 128, 0, ""},
        {"300,-20,5", true, 255, 20, 5, ""},
        {"12", true, 12, 0, 0, ""},
        {" \t", false, 0, 0, 0, ""},
        {"0,0,256", true, 0, 0, 255, ""},
        {"\t1,2,3,rest", true, 1, 2, 3, "rest"},
        {"99999999999,1,1", true, 255, 1, 1, ""},
    };
    for (const auto& c : cases)
    {
        wxString text = c.text;
        wxColour colour = StringToColour(text);
        ASSERT_EQ(colour.IsOk(), c.set) << c.text;
        if (c.set)
        {
            EXPECT_EQ(colour, wxColour(c.r, c.g, c.b, 255)) << c.text;
            EXPECT_EQ(colour.Alpha(), 255);
        }
        EXPECT_EQ(text, c.rest) << c.text;
    }
    EXPECT_EQ(ColourToString(wxColour(255, 128, 0)), "255,128,0");
    EXPECT_EQ(ColourToString(wxColour(1, 2, 3, 4)), "1,2,3");
    wxString back = ColourToString(wxColour(7, 8, 9));
    EXPECT_EQ(StringToColour(back), wxColour(7, 8, 9));
    EXPECT_EQ(ColourToString(wxColour()), "0,0,0");
}

// A run of newlines collapses to one, and leading newlines go. An unclosed < drops the rest of the
// text, while a lone > stays as written.
TEST(FileCommonText, StripHTMLTags)
{
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"<b>Peak</b>\n\n\nHill", "Peak\nHill"},
        {"a<b", "a"},
        {"\n<p>x</p>", "x"},
        {"1 > 0", "1 > 0"},
        {"<a href=\"x\">link</a> text", "link text"},
        {"\n\n\nx", "x"},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        wxString text = c.text;
        StripHTMLTags(text);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

// QuoteCSV wraps the text in quotes, doubles each quote and turns CR LF into LF. EscapeHTML leaves
// &amp; and &nbsp; as they are, but turns &lt; into &amp;lt;, a newline into <br/>, and angle
// brackets into entities. Double quotes are left alone.
TEST(FileCommonText, QuoteAndEscape)
{
    EXPECT_EQ(QuoteCSV("say \"hi\"\r\n"), "\"say \"\"hi\"\"\n\"");
    EXPECT_EQ(QuoteCSV(""), "\"\"");
    EXPECT_EQ(QuoteCSV("a,b"), "\"a,b\"");

    EXPECT_EQ(EscapeHTML("A & B &amp; C\n<x>"), "A &amp; B &amp; C<br/>&lt;x&gt;");
    EXPECT_EQ(EscapeHTML(""), "");
    EXPECT_EQ(EscapeHTML("a&nbsp;b &lt; \"q\""), "a&nbsp;b &amp;lt; \"q\"");
}

// Blanks and dots become underscores, / and the other reserved characters become -, a non-ASCII
// character becomes an underscore, and control characters such as tab and DEL are dropped. Dots,
// dashes, underscores and blanks are then trimmed from both ends, which is why été leaves only _t
// before the trim.
TEST(FileCommonText, MakeSafeFileName)
{
    const struct
    {
        wxString text;
        wxString expected;
    } cases[] = {
        {"Hill No. 5 / North", "Hill_No__5_-_North"},
        {"..site..", "site"},
        {"     ", ""},
        {"a:b*c?d\"e<f>g|h\\i", "a-b-c-d-e-f-g-h-i"},
        {wxString::FromUTF8("Mt Kosciuszko \xC3\xA9t\xC3\xA9"), "Mt_Kosciuszko__t"},
        {"tab\there\x7f", "tabhere"},
        {"-_x_-", "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeSafeFileName(c.text), c.expected) << c.text;

    // A 300-character name is cut to 200 characters.
    wxString longName(300, 'a');
    EXPECT_EQ(MakeSafeFileName(longName), wxString(200, 'a'));
    // Trimming comes before the cut: leading blanks do not count.
    EXPECT_EQ(MakeSafeFileName("  " + longName), wxString(200, 'a'));
}

// ---------------------------------------------------------------------------
// Numbered names

TEST_F(FileCommonTest, MakeNumberedFileName)
{
    // A free name is returned unchanged. With site.csv and site(1).csv taken, the first free
    // number is 2, placed before the extension.
    TempDir tmp;
    wxFileName absent(tmp.File("site.csv"));
    EXPECT_TRUE(MakeNumberedFileName(absent));
    EXPECT_EQ(absent.GetFullPath(), tmp.File("site.csv"));

    Touch(tmp.File("site.csv"));
    Touch(tmp.File("site(1).csv"));
    wxFileName file(tmp.File("site.csv"));
    EXPECT_TRUE(MakeNumberedFileName(file));
    EXPECT_EQ(file.GetFullPath(), tmp.File("site(2).csv"));

    // A folder of that name is taken too.
    ASSERT_TRUE(wxFileName::Mkdir(tmp.File("site(2).csv")));
    wxFileName again(tmp.File("site.csv"));
    EXPECT_TRUE(MakeNumberedFileName(again));
    EXPECT_EQ(again.GetFullPath(), tmp.File("site(3).csv"));
}

// ---------------------------------------------------------------------------
// The overwrite question

TEST_F(FileCommonTest, AskOverwriteShowsTheRelabelledWarning)
{
    // Each row pairs the button pressed with the result: Yes and No come back as they are, RENAME
    // (the help button) comes back as wxID_DUPLICATE, and closing with Cancel counts as No.
    const wxString path = "/out/site.csv";
    const struct
    {
        int button;
        int answer;
    } cases[] = {{wxID_YES, wxID_YES}, {wxID_NO, wxID_NO}, {wxID_HELP, wxID_DUPLICATE}, {wxID_CANCEL, wxID_NO}};
    for (const auto& c : cases)
    {
        wxString message, caption, yes, no, help;
        long style = 0;
        int answer = 0;
        // The hook answers the modal call inside the macro, and the lambda copies the texts and
        // style from the live dialog before returning its button.
        wxTEST_DIALOG(answer = AskOverwrite(nullptr, path), MessageAnswer([&](wxMessageDialog* dlg) {
                          message = dlg->GetMessage();
                          caption = dlg->GetCaption();
                          style = dlg->GetMessageDialogStyle();
                          yes = dlg->GetYesLabel();
                          no = dlg->GetNoLabel();
                          help = dlg->GetHelpLabel();
                          return c.button;
                      }));
        EXPECT_EQ(answer, c.answer) << c.button;
        EXPECT_EQ(message, "File already exists:\n\n/out/site.csv\n\nDo you want to Overwrite the file?\n"
                           "\nSelect RENAME to save new files as numbered versions.\n");
        EXPECT_EQ(caption, "Warning");
        EXPECT_EQ(style & (wxYES_NO | wxHELP | wxICON_WARNING), wxYES_NO | wxHELP | wxICON_WARNING);
        EXPECT_EQ(yes, "OVERWRITE");
        EXPECT_EQ(no, "Don't Save");
        EXPECT_EQ(help, "RENAME");
    }
}

// ---------------------------------------------------------------------------
// Input chooser

TEST_F(FileCommonTest, ChooseInFileReturnsFileFolderAndLowerCaseExtension)
{
    // The starting folder comes from the folder argument. The extension is returned in lower case
    // and replaces "old", the folder stays tmp because the chosen file lies there, and the chooser
    // leaves the working folder at that folder.
    TempDir tmp;
    wxString chosen = tmp.Write("Sites.KML", "<kml/>");
    wxString folder = tmp.Path(), fileName, extension = "old";
    wxString startDir, message, name;
    long style = 0;
    int result = 0;
    wxTEST_DIALOG(result = ChooseInFile(nullptr, folder, "KML (*.kml)|*.kml", fileName, extension, ""),
                  FileDialogAnswer([&](wxFileDialog* dlg) {
                      startDir = dlg->GetDirectory();
                      message = dlg->GetMessage();
                      style = dlg->GetWindowStyle();
                      name = dlg->GetName();
                      dlg->SetPath(chosen);
                      return wxID_OK;
                  }));
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(fileName, chosen);
    EXPECT_EQ(extension, "kml");
    EXPECT_EQ(folder, tmp.Path());
    EXPECT_EQ(startDir, tmp.Path());
    EXPECT_EQ(message, "Select Input File...");
    EXPECT_EQ(style & (wxFD_OPEN | wxFD_FILE_MUST_EXIST), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    EXPECT_EQ(name, "filedlg");
    EXPECT_EQ(wxGetCwd(), tmp.Path());
}

// With a file name given, the dialog starts in that file's folder with its name proposed, not in
// the folder argument. Cancel empties the file name and the extension but keeps the folder.
TEST_F(FileCommonTest, ChooseInFileStartsInTheFolderOfTheGivenFile)
{
    TempDir tmp;
    wxString sub = tmp.File("maps");
    ASSERT_TRUE(wxFileName::Mkdir(sub));
    wxString current = tmp.Write("maps/peaks.gpx", "x");
    wxString folder = tmp.Path(), fileName = current, extension;
    wxString startDir, defaultName;
    int result = 0;
    wxTEST_DIALOG(result = ChooseInFile(nullptr, folder, "*", fileName, extension, "Pick"),
                  FileDialogAnswer([&](wxFileDialog* dlg) {
                      startDir = dlg->GetDirectory();
                      defaultName = dlg->GetFilename();
                      return wxID_CANCEL;
                  }));
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(startDir, sub);
    EXPECT_EQ(defaultName, "peaks.gpx");
    // Cancelled: name and extension emptied, folder kept.
    EXPECT_EQ(fileName, "");
    EXPECT_EQ(extension, "");
    EXPECT_EQ(folder, tmp.Path());
    EXPECT_TRUE(TestLog().Records().empty()) << TestLog().Dump();
}

// The chooser starts at the nearest existing parent of a missing folder, here tmp, and the working
// folder is left where it was.
TEST_F(FileCommonTest, ChooseInFileWithAMissingFolderLeavesTheWorkingFolder)
{
    TempDir tmp;
    wxSetWorkingDirectory(tmp.Path());
    wxString folder = tmp.File("gone") + "/deeper", fileName, extension;
    wxString startDir;
    int result = 0;
    wxTEST_DIALOG(result = ChooseInFile(nullptr, folder, "*", fileName, extension, ""),
                  FileDialogAnswer([&](wxFileDialog* dlg) {
                      startDir = dlg->GetDirectory();
                      return wxID_CANCEL;
                  }));
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(wxGetCwd(), tmp.Path());
    EXPECT_EQ(startDir, tmp.Path()) << "the nearest existing parent";
    EXPECT_TRUE(TestLog().Records().empty()) << TestLog().Dump();
}

// An OK that hands back no path at all counts as Cancel.
TEST_F(FileCommonTest, ChooseInFileOkWithoutPathCountsAsCancelled)
{
    wxString folder, fileName = "x", extension;
    int result = 0;
    wxTEST_DIALOG(result = ChooseInFile(nullptr, folder, "*", fileName, extension, ""),
                  wxExpectModal<wxFileDialog>(""));
    EXPECT_EQ(result, wxID_CANCEL);
}

// ---------------------------------------------------------------------------
// Output chooser

TEST_F(FileCommonTest, ChooseOutFileProposesStarAndTakesANewFile)
{
    // With no file name, the proposed name is "*". The dialog has no overwrite prompt of its own,
    // because ChooseOutFile asks the question itself. The .CSV typed in upper case is returned as
    // csv.
    TempDir tmp;
    wxString folder = tmp.Path(), fileName, extension;
    wxString startDir, proposed, message;
    long style = 0;
    int result = 0;
    wxString target = tmp.File("horizon.CSV");
    wxTEST_DIALOG(result = ChooseOutFile(nullptr, folder, "CSV files (*.csv)|*.csv", fileName, extension, "", true),
                  FileDialogAnswer([&](wxFileDialog* dlg) {
                      startDir = dlg->GetDirectory();
                      proposed = dlg->GetFilename();
                      message = dlg->GetMessage();
                      style = dlg->GetWindowStyle();
                      dlg->SetPath(target);
                      return wxID_OK;
                  }));
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(proposed, "*");
    EXPECT_EQ(startDir, tmp.Path());
    EXPECT_EQ(message, "Select Output File Name...");
    EXPECT_TRUE(style & wxFD_SAVE);
    EXPECT_FALSE(style & wxFD_OVERWRITE_PROMPT);
    EXPECT_EQ(fileName, target);
    EXPECT_EQ(extension, "csv");
    EXPECT_EQ(folder, tmp.Path());
    EXPECT_EQ(wxGetCwd(), tmp.Path());
}

// Only the name part of the given file is proposed, and the dialog starts in the folder argument
// rather than in the file's own folder.
TEST_F(FileCommonTest, ChooseOutFileProposesOnlyTheNameInTheLastFolder)
{
    TempDir tmp;
    wxString last = tmp.File("last");
    ASSERT_TRUE(wxFileName::Mkdir(last));
    wxString folder = last, fileName = tmp.File("elsewhere/site.csv"), extension;
    wxString startDir, proposed;
    int result = 0;
    wxTEST_DIALOG(result = ChooseOutFile(nullptr, folder, "*.csv", fileName, extension, "Save", true),
                  FileDialogAnswer([&](wxFileDialog* dlg) {
                      startDir = dlg->GetDirectory();
                      proposed = dlg->GetFilename();
                      return wxID_CANCEL;
                  }));
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(startDir, last);
    EXPECT_EQ(proposed, "site.csv");
    EXPECT_EQ(folder, last);
}

// site.csv and site(1).csv exist. Each block is one run of the chooser answered differently, and
// none of them may write to the file.
TEST_F(FileCommonTest, ChooseOutFileExistingFileAnswers)
{
    TempDir tmp;
    wxString existing = tmp.Write("site.csv", "old");
    Touch(tmp.File("site(1).csv"));

    {
        SCOPED_TRACE("OVERWRITE returns the same file");
        wxString folder = tmp.Path(), fileName, extension;
        int result = 0;
        wxTEST_DIALOG(result = ChooseOutFile(nullptr, folder, "*.csv", fileName, extension, "", true),
                      wxExpectModal<wxFileDialog>(existing), wxExpectModal<wxMessageDialog>(wxID_YES));
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(fileName, existing);
        EXPECT_EQ(extension, "csv");
    }
    {
        SCOPED_TRACE("RENAME numbers the file past the numbered ones present");
        wxString folder = tmp.Path(), fileName, extension;
        int result = 0;
        wxTEST_DIALOG(result = ChooseOutFile(nullptr, folder, "*.csv", fileName, extension, "", true),
                      wxExpectModal<wxFileDialog>(existing), wxExpectModal<wxMessageDialog>(wxID_HELP));
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(fileName, tmp.File("site(2).csv"));
        // RENAME names site(2).csv without creating it.
        EXPECT_FALSE(wxFileExists(tmp.File("site(2).csv"))) << "the chooser only names the file";
    }
    {
        SCOPED_TRACE("Don't Save shows the file dialog again");
        wxString folder = tmp.Path(), fileName, extension;
        wxString other = tmp.File("other.csv");
        int result = 0;
        wxTEST_DIALOG(result = ChooseOutFile(nullptr, folder, "*.csv", fileName, extension, "", true),
                      wxExpectModal<wxFileDialog>(existing), wxExpectModal<wxMessageDialog>(wxID_NO),
                      wxExpectModal<wxFileDialog>(other));
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(fileName, other);
    }
    {
        SCOPED_TRACE("Don't Save, then Cancel");
        wxString folder = tmp.Path(), fileName, extension;
        int result = 0;
        wxTEST_DIALOG(result = ChooseOutFile(nullptr, folder, "*.csv", fileName, extension, "", true),
                      wxExpectModal<wxFileDialog>(existing), wxExpectModal<wxMessageDialog>(wxID_NO),
                      wxExpectModal<wxFileDialog>("", wxID_CANCEL));
        EXPECT_EQ(result, wxID_CANCEL);
    }
    {
        SCOPED_TRACE("no question when askOverwrite is false");
        wxString folder = tmp.Path(), fileName, extension;
        int result = 0;
        wxTEST_DIALOG(result = ChooseOutFile(nullptr, folder, "*.csv", fileName, extension, "", false),
                      wxExpectModal<wxFileDialog>(existing));
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(fileName, existing);
    }
    EXPECT_TRUE(TestLog().Records().empty()) << TestLog().Dump();
    // After all five runs the existing file still holds its old content.
    EXPECT_EQ(ReadBytes(existing), "old");
}

// Typing "peaks" with a csv filter gives peaks.csv before the existence check, so the question
// names the existing file. A "*" filter adds nothing, and a name with its own extension keeps it
// even when the filter names another.
TEST_F(FileCommonTest, ChooseOutFileAddsTheFilterExtensionBeforeTheChecks)
{
    TempDir tmp;
    wxString existing = tmp.Write("peaks.csv", "old");
    wxString folder = tmp.Path(), fileName, extension;
    wxString asked;
    int result = 0;
    wxTEST_DIALOG(result = ChooseOutFile(nullptr, folder, "CSV files (*.csv)|*.csv|All files|*", fileName, extension,
                                         "", true),
                  wxExpectModal<wxFileDialog>(tmp.File("peaks")), MessageAnswer([&](wxMessageDialog* dlg) {
                      asked = dlg->GetMessage();
                      return wxID_YES;
                  }));
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(fileName, existing);
    EXPECT_EQ(extension, "csv");
    EXPECT_TRUE(asked.Contains(existing)) << asked;

    // No extension is named by "*": the name stays as typed.
    folder = tmp.Path();
    wxTEST_DIALOG(result = ChooseOutFile(nullptr, folder, "All files|*", fileName, extension, "", true),
                  wxExpectModal<wxFileDialog>(tmp.File("peaks")));
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(fileName, tmp.File("peaks"));
    EXPECT_EQ(extension, "");

    // A name with an extension of its own keeps it.
    wxTEST_DIALOG(result = ChooseOutFile(nullptr, folder, "*.csv", fileName, extension, "", true),
                  wxExpectModal<wxFileDialog>(tmp.File("peaks.kml")));
    EXPECT_EQ(fileName, tmp.File("peaks.kml"));
    EXPECT_EQ(extension, "kml");
}

// A chooser lists the named types of its wildcard and no more: the closing
// "||" of a wildcard written where it ends the list adds no type without a
// name, to the save chooser as to the open one.
TEST_F(FileCommonTest, ChoosersListOnlyTheNamedTypes)
{
    // For each wildcard, the type names listed are the same for the open and the save chooser. A
    // closing "||" adds no unnamed type.
    const std::vector<wxString> csv{"Comma Separated (*.csv)"};
    const std::vector<wxString> bin{"BIN Files (*.bin)"};
    const struct
    {
        wxString wildcard;
        std::vector<wxString> types;
    } cases[] = {
        {"Comma Separated (*.csv)|*.csv||", csv},
        {"BIN Files (*.bin)|*.bin||", bin},
        {"Comma Separated (*.csv)|*.csv", csv},
        {"CSV (*.csv)|*.csv|All files|*", {"CSV (*.csv)", "All files"}},
        {MapListOutputFilter,
         {"MapList Files (*.maplist)", "MapList Text Files (*.maplist.txt)", "Text Files (*.txt)",
          "Comma Separated (*.csv)", "Keyhole Markup Format (*.kml)", "GeoJSON Format (*.json)"}},
    };
    for (const auto& c : cases)
        for (const bool save : {false, true})
        {
            SCOPED_TRACE((c.wildcard + (save ? ", save" : ", open")).utf8_string());
            std::vector<wxString> listed;
            // Reads the type list off the dialog and cancels, so each run only looks.
            const FileDialogAnswer look([&](wxFileDialog* dlg) {
                for (const auto& type : ChooserTypes(dlg))
                    listed.push_back(type.first);
                return int(wxID_CANCEL);
            });
            // A fresh folder for each run keeps one run's start folder from leaking into the next.
            TempDir tmp;
            wxString folder = tmp.Path(), fileName, extension;
            if (save)
            {
                wxTEST_DIALOG(ChooseOutFile(nullptr, folder, c.wildcard, fileName, extension, "", true), look);
            }
            else
            {
                wxTEST_DIALOG(ChooseInFile(nullptr, folder, c.wildcard, fileName, extension, ""), look);
            }
            EXPECT_EQ(listed, c.types);
        }
}

// The type at the given index replaces the name's extension when that extension belongs to one of
// the wildcard's types, matching case-insensitively and trying maplist.txt before txt; otherwise
// the new extension is appended, as site.v2 becomes site.v2.kml. Blanks at the end are dropped.
// Names with *, folders, .., and indexes that give no extension come back unchanged.
TEST(FileCommonChooser, NameForChosenTypeTable)
{
    // The peaks map's types: maplist, maplist.txt, txt, csv, kml, json.
    const wxString peaks = MapListOutputFilter;
    const struct
    {
        const char* name;
        wxString wildcard;
        int index;
        const char* renamed;
    } cases[] = {
        {"site.maplist", peaks, 4, "site.kml"},
        {"site.maplist", peaks, 1, "site.maplist.txt"},
        {"Site.maplist.txt", peaks, 4, "Site.kml"},
        {"Site.maplist.txt", peaks, 2, "Site.txt"},
        {"Site.txt", peaks, 1, "Site.maplist.txt"},
        {"SITE.MAPLIST", peaks, 3, "SITE.csv"},
        {"site.v2", peaks, 4, "site.v2.kml"},
        {"site", peaks, 5, "site.json"},
        {"../other/site.maplist", peaks, 4, "../other/site.kml"},
        // A closing dot is the dot of the extension; closing blanks are no
        // part of the name.
        {"site.", peaks, 4, "site.kml"},
        {"site..", peaks, 4, "site..kml"},
        {"site.kml ", peaks, 3, "site.csv"},
        {"site.maplist \t", peaks, 4, "site.kml"},
        {"site. ", peaks, 5, "site.json"},
        {"site.maplist", peaks, 0, "site.maplist"},
        // Every pattern of a type is one of its extensions.
        {"map.tiff", "GeoTIFF (*.tif;*.tiff)|*.tif;*.tiff|KML (*.kml)|*.kml", 1, "map.kml"},
        {"map.kml", "GeoTIFF (*.tif;*.tiff)|*.tif;*.tiff|KML (*.kml)|*.kml", 0, "map.tif"},
        {"site.txt", "*.csv", 0, "site.txt.csv"},
        // Nothing to rename, or no extension to give.
        {"", peaks, 4, ""},
        {"*", peaks, 4, "*"},
        {"site*.maplist", peaks, 4, "site*.maplist"},
        {"other/", peaks, 4, "other/"},
        {"..", peaks, 4, ".."},
        {"site.csv", "CSV (*.csv)|*.csv|All files|*", 1, "site.csv"},
        {"site.csv", "Comma Separated (*.csv)|*.csv||", 1, "site.csv"},
        {"site.maplist", peaks, 6, "site.maplist"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(wxString::Format("%s, type %d of %s", c.name, c.index, c.wildcard).utf8_string());
        EXPECT_EQ(NameForChosenType(c.name, c.wildcard, c.index).utf8_string(), c.renamed);
    }
}

// With site(1) to site(9999) all taken, RENAME finds no free number. The result is Cancel with an
// empty name, and the error names the existing file. Creating the 9999 files makes this test
// slower than the rest.
TEST_F(FileCommonTest, ChooseOutFileRenameWithoutAFreeNumber)
{
    TempDir tmp;
    wxString existing = tmp.Write("site.csv", "old");
    for (int i = 1; i <= 9999; ++i)
        Touch(tmp.File(wxString::Format("site(%i).csv", i)));
    wxString folder = tmp.Path(), fileName, extension;
    int result = 0;
    wxTEST_DIALOG(result = ChooseOutFile(nullptr, folder, "*.csv", fileName, extension, "", true),
                  wxExpectModal<wxFileDialog>(existing), wxExpectModal<wxMessageDialog>(wxID_HELP));
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(fileName, "");
    EXPECT_TRUE(TestLog().HasError("Error saving to duplicate file name:\n" + existing, "vmFileCommon::ChooseOutFile"))
        << TestLog().Dump();
}

// The lambda sets the folder during the dialog, so the later check shows that a refused file
// leaves the folder argument untouched. The error comes from the write check, not from the dialog.
TEST_F(FileCommonTest, ChooseOutFileRefusesAFileInAMissingFolder)
{
    TempDir tmp;
    wxString folder = tmp.Path(), fileName, extension;
    wxString target = tmp.File("gone") + "/out.csv";
    int result = 0;
    // The folder vanished between choosing and checking.
    wxTEST_DIALOG(result = ChooseOutFile(nullptr, folder, "*.csv", fileName, extension, "", true),
                  FileDialogAnswer([&](wxFileDialog* dlg) {
                      dlg->SetPath(target);
                      folder = "unchanged";
                      return wxID_OK;
                  }));
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(folder, "unchanged");
    EXPECT_TRUE(TestLog().HasError("Error - folder does not exist:\n" + target + "\n", "vmFileCommon::CanWriteFile"))
        << TestLog().Dump();
}

// OVERWRITE still runs the write check, so a read-only file is refused with Cancel and the
// permission error.
TEST_F(FileCommonTest, ChooseOutFileOverwriteOfAReadOnlyFileIsRefused)
{
    if (RunningAsRoot())
        GTEST_SKIP() << "every file is writable as root";
    TempDir tmp;
    wxString existing = tmp.Write("site.csv", "old");
    chmod(existing.fn_str(), 0444);
    wxString folder = tmp.Path(), fileName, extension;
    int result = 0;
    wxTEST_DIALOG(result = ChooseOutFile(nullptr, folder, "*.csv", fileName, extension, "", true),
                  wxExpectModal<wxFileDialog>(existing), wxExpectModal<wxMessageDialog>(wxID_YES));
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_TRUE(TestLog().HasError("Error - File is in use, or you do not have write permission:\n" + existing + "\n",
                                   "vmFileCommon::CanWriteFile"))
        << TestLog().Dump();
}

// Don't Save runs no write check, so the read-only file logs no error.
TEST_F(FileCommonTest, ChooseOutFileDontSaveOfAReadOnlyFileLogsNothing)
{
    if (RunningAsRoot())
        GTEST_SKIP() << "every file is writable as root";
    TempDir tmp;
    wxString existing = tmp.Write("site.csv", "old");
    chmod(existing.fn_str(), 0444);
    wxString folder = tmp.Path(), fileName, extension;
    int result = 0;
    wxTEST_DIALOG(result = ChooseOutFile(nullptr, folder, "*.csv", fileName, extension, "", true),
                  wxExpectModal<wxFileDialog>(existing), wxExpectModal<wxMessageDialog>(wxID_NO),
                  wxExpectModal<wxFileDialog>("", wxID_CANCEL));
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
}

// After Don't Save, the chooser opens again in the declined file's folder with its name, and the
// folder argument follows that folder. In the second case the folder is removed while the question
// is open, so the chooser opens again at tmp, its nearest existing parent, and the folder argument
// stays at start.
TEST_F(FileCommonTest, ChooseOutFileDontSaveThenCancelKeepsTheFolderOnlyOfAWritableFile)
{
    const struct
    {
        const char* what;
        bool folderGone;
    } cases[] = {
        {"a writable file: the folder follows it", false},
        {"its folder gone before the check: the folder stays", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestLog().Clear();
        TempDir tmp;
        const wxString start = tmp.File("start"), other = tmp.File("other");
        ASSERT_TRUE(wxFileName::Mkdir(start));
        ASSERT_TRUE(wxFileName::Mkdir(other));
        const wxString existing = tmp.Write("other/site.csv", "old");
        wxString folder = start, fileName, extension, againFolder, againName;
        int result = 0;
        wxTEST_DIALOG(result = ChooseOutFile(nullptr, folder, "*.csv", fileName, extension, "", true),
                      wxExpectModal<wxFileDialog>(existing), MessageAnswer([&](wxMessageDialog*) {
                          if (c.folderGone)
                              wxFileName::Rmdir(other, wxPATH_RMDIR_RECURSIVE);
                          return wxID_NO;
                      }),
                      FileDialogAnswer([&](wxFileDialog* dlg) {
                          againFolder = dlg->GetDirectory();
                          againName = dlg->GetFilename();
                          return wxID_CANCEL;
                      }));
        EXPECT_EQ(result, wxID_CANCEL);
        EXPECT_EQ(folder.utf8_string(), (c.folderGone ? start : other).utf8_string());
        EXPECT_EQ(againFolder.utf8_string(), (c.folderGone ? tmp.Path() : other).utf8_string())
            << "the declined file's folder, or what is left of it";
        EXPECT_EQ(againName, "site.csv");
        EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
    }
}

// ---------------------------------------------------------------------------
// Folder chooser

TEST_F(FileCommonTest, ChooseDirStartsInDocumentsWhenTheFolderIsMissing)
{
    // A missing folder makes the GTK chooser start in Documents. With the last argument true the
    // style requires an existing folder, and GTK offers no folder creation.
    TempDir tmp;
    wxString chosen = tmp.File("tiles");
    ASSERT_TRUE(wxFileName::Mkdir(chosen));
    wxString folder = tmp.File("no-such-folder");
    GtkChooserState state;
    wxString message, name;
    long style = 0;
    int result = 0;
    wxTEST_DIALOG(result = ChooseDir(nullptr, folder, "SRTM folder", true), DirDialogAnswer([&](wxDirDialog* dlg) {
                      state = ReadGtkChooser(dlg);
                      message = dlg->GetMessage();
                      name = dlg->GetName();
                      style = dlg->GetWindowStyle();
                      // The qualified call uses the base class's SetPath, so any override in the
                      // GTK dialog class is skipped and only the path that the dialog hands back
                      // is set.
                      dlg->wxDirDialogBase::SetPath(chosen); // what the user picked
                      return wxID_OK;
                  }));
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(folder, chosen);
    EXPECT_EQ(message, "SRTM folder");
    EXPECT_EQ(name, "wxDirCtrl");
    EXPECT_TRUE(style & wxDD_DIR_MUST_EXIST);
    // The checks above need no GTK state; only the two below skip when the folder never settled.
    if (!state.known)
        GTEST_SKIP() << "the GTK chooser did not tell its folder";
    EXPECT_EQ(state.folder, Documents());
    EXPECT_FALSE(state.createFolders) << "a folder that must exist is not offered for creation";
}

// With the last argument false there is no must-exist style, and folder creation is offered.
// Cancel keeps the folder.
TEST_F(FileCommonTest, ChooseDirStartsInAnExistingFolderAndKeepsItOnCancel)
{
    TempDir tmp;
    wxString folder = tmp.Path();
    GtkChooserState state;
    long style = 0;
    int result = 0;
    wxTEST_DIALOG(result = ChooseDir(nullptr, folder, "Pick", false), DirDialogAnswer([&](wxDirDialog* dlg) {
                      state = ReadGtkChooser(dlg);
                      style = dlg->GetWindowStyle();
                      return wxID_CANCEL;
                  }));
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(folder, tmp.Path());
    EXPECT_FALSE(style & wxDD_DIR_MUST_EXIST);
    if (!state.known)
        GTEST_SKIP() << "the GTK chooser did not tell its folder";
    EXPECT_EQ(state.folder, tmp.Path());
    EXPECT_TRUE(state.createFolders);
}

// An OK with no folder chosen counts as Cancel and leaves the folder as it was.
TEST_F(FileCommonTest, ChooseDirOkWithoutAFolderKeepsTheFolder)
{
    TempDir tmp;
    wxString folder = tmp.Path();
    int result = 0;
    wxTEST_DIALOG(result = ChooseDir(nullptr, folder, "Pick", true),
                  DirDialogAnswer([](wxDirDialog*) { return wxID_OK; }));
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(folder, tmp.Path());
}

// ---------------------------------------------------------------------------
// The real choosers, answered with keys

namespace
{
// One thing the user does in a chooser: `act`, once the chooser is `ready`
// for it; a step that repeats is done each time the chooser is ready for it
// again, until the chooser closes.
struct UserStep
{
    // Polled by the timer each tick. The step's act runs only once this returns true for the
    // chooser.
    std::function<bool(wxDialog*)> ready;
    std::function<void(wxDialog*)> act;
    // A repeating step stays at the front of the list, so nothing after it ever runs. It belongs
    // last, and it ends only when the chooser closes.
    bool repeats = false;
};
using UserSteps = std::vector<UserStep>;

void PressEnter(wxDialog* dlg)
{
    // The key goes to the chooser through the GTK input helpers, and a failure to send it fails
    // the test without stopping the steps.
    EXPECT_TRUE(SendKey(dlg, GdkKey::Return));
}

// The chooser is ready for Enter: it has settled in its folder (GTK knows
// the folder and no longer shows the busy cursor of its look-up and load;
// Enter pressed before may be lost), the name typed is in a text entry, and
// the chooser has taken it in (until then GTK leaves its default button
// disabled, and Enter does nothing).
bool ReadyForEnter(wxDialog* dlg)
{
    // All four must hold on the same tick, and the GTK folder is read last.
    return FocusIsTextEntry(dlg) && DefaultButtonEnabled(dlg) && !ShowsBusyCursor(dlg) && GtkChooserNow(dlg).known;
}

// Enter, and Enter again whenever the chooser is still open with nothing
// under way (its button no longer held, no busy cursor): GTK can drop an
// Enter, as when the popup of its name completion opens for a moment while
// the button is held; the user then presses Enter again.
const UserStep kEnter{ReadyForEnter, PressEnter};
// Unlike kEnter, this step waits for the default button to be released, so a second Enter does not
// land while the first is still being handled.
const UserStep kEnterAgain{[](wxDialog* dlg) { return ReadyForEnter(dlg) && !DefaultButtonHeld(dlg); }, PressEnter,
                           true};

// Ctrl+L, the path, Enter: a path typed into the location field of an open
// or folder chooser.
UserSteps TypeLocation(const wxString& path)
{
    // Ctrl+L waits until keys can reach a control, and the path is typed once focus is in the
    // location entry. Enter follows, repeated while the chooser stays open.
    return {{KeysReachAControl, [](wxDialog* dlg) { EXPECT_TRUE(SendKey(dlg, 'l', GdkKey::Control)); }},
            {FocusIsTextEntry, [path](wxDialog* dlg) { EXPECT_TRUE(TypeText(dlg, path)); }},
            kEnter,
            kEnterAgain};
}

// The path over all of the name field of a save chooser.
UserStep TypeOverName(const wxString& path)
{
    // Ctrl+A selects the whole proposed name, so the typed path replaces it instead of joining it.
    return {FocusIsTextEntry, [path](wxDialog* dlg) {
                EXPECT_TRUE(SendKey(dlg, 'a', GdkKey::Control));
                EXPECT_TRUE(TypeText(dlg, path));
            }};
}

// The path over all of the name field of a save chooser, Enter.
UserSteps TypeName(const wxString& path)
{
    return {TypeOverName(path), kEnter, kEnterAgain};
}

// Picks the second type of the chooser's type list, as its combo box does.
void PickSecondType(wxDialog* dlg)
{
    // Index 1 is the second entry of the type list.
    EXPECT_TRUE(PickChooserType(dlg, 1)) << "a second type";
}

// The second type picked once the chooser has settled.
const UserStep kPickSecondType{ReadyForEnter, PickSecondType};

// Looks at what the chooser shows once it is ready for Enter, and presses
// Enter as it stands.
UserSteps LookAndEnter(GtkChooserState& seen)
{
    // seen is held by reference, so it must outlive the run of the chooser. The callers declare it
    // before the TypedUser.
    return {{ReadyForEnter,
             [&seen](wxDialog* dlg) {
                 seen = GtkChooserNow(dlg);
                 PressEnter(dlg);
             }},
            kEnterAgain};
}

// The steps of `first`, then those of `then`.
UserSteps Then(UserSteps first, const UserSteps& then)
{
    // first is taken by value, so the caller's list is left as it was.
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// Runs a chooser for real and answers it as a user does: each time a file
// or folder chooser is shown, the next of `showings` is done in it, step by
// step inside its own modal loop; each question (a message box) gets the
// next of `answers` through the hook, unseen. A chooser still open 20 s
// after it was shown is ended as a failure.
class TypedUser : public wxModalDialogHook
{
public:
    // letRun is given a test that matches only the chooser now on screen, so only that dialog runs
    // for real while questions stay with this hook.
    TypedUser(std::vector<UserSteps> showings, std::vector<int> answers = {})
        : showings(std::move(showings)), answers(std::move(answers)),
          letRun([this](wxDialog* dlg) { return dlg == chooser; })
    {
    }

    // The chooser's result; every step and answer was used.
    int Run(const std::function<int()>& choose)
    {
        // The hook is registered only around the call, so dialogs of other tests are not caught.
        // Unregistering before the count checks keeps them about this run alone.
        Register();
        const int result = choose();
        Unregister();
        // Equal counts mean that every showing and every answer was used. Too many choosers or
        // questions already failed inside Enter.
        EXPECT_EQ(nextShowing, showings.size()) << "choosers shown";
        EXPECT_EQ(nextAnswer, answers.size()) << "questions asked";
        return result;
    }

    std::vector<wxString> questions; // the texts of the questions asked

protected:
    int Enter(wxDialog* dlg) override
    {
        // The same chooser enters the hook twice, once for the file dialog's own ShowModal and
        // once for its base's. depth counts the nesting so that Exit finishes only on the
        // outermost return.
        if (dlg == chooser)
        {
            ++depth; // the file dialog's own ShowModal asks, then its base's
            return wxID_NONE;
        }
        // Questions are answered in order without being shown, and their texts are kept for the
        // test.
        if (wxMessageDialog* question = dynamic_cast<wxMessageDialog*>(dlg))
        {
            questions.push_back(question->GetMessage());
            if (nextAnswer < answers.size())
                return answers[nextAnswer++];
            ADD_FAILURE() << "a question too many: " << question->GetMessage().utf8_str();
            return wxID_CANCEL;
        }
        // A chooser beyond the prepared showings is cancelled at once and fails the test.
        if (nextShowing >= showings.size())
        {
            ADD_FAILURE() << "a chooser too many: " << dlg->GetTitle().utf8_str();
            return wxID_CANCEL;
        }
        // A new showing resets depth to 1 and takes its steps. The guard ends a chooser still open
        // after 20 s.
        chooser = dlg;
        depth = 1;
        current = showings[nextShowing++];
        guard = std::make_unique<ModalGuard>(dlg);
        // The timer runs the steps; it is stopped when the chooser closes.
        steps = std::make_unique<WhenReady>(
            [this, dlg] {
                // Only the front step is tried on each tick, and only while the dialog is modal.
                // The step is copied before erase because erasing would invalidate the reference,
                // and a one-off step is removed before it acts, so an act that closes the chooser
                // leaves nothing stale.
                if (!current.empty() && dlg->IsModal() && current.front().ready(dlg))
                {
                    const UserStep step = current.front();
                    if (!step.repeats)
                        current.erase(current.begin());
                    step.act(dlg);
                }
                return current.empty();
            },
            [] {});
        // Returning wxID_NONE lets the chooser run its own modal loop while the timer types into
        // it.
        return wxID_NONE; // really runs
    }

    void Exit(wxDialog* dlg) override
    {
        // Other dialogs and the inner exit of a nested entry are ignored.
        if (dlg != chooser || --depth > 0)
            return;
        // Repeating steps never finish on their own, so only the one-off steps count as left
        // undone.
        const size_t left = std::count_if(current.begin(), current.end(), [](const UserStep& s) { return !s.repeats; });
        EXPECT_EQ(left, 0u) << "the chooser ended before all steps were done";
        // No timer outlives the showing.
        steps.reset();
        guard.reset();
        chooser = nullptr;
    }

private:
    std::vector<UserSteps> showings;
    size_t nextShowing = 0;
    std::vector<int> answers;
    size_t nextAnswer = 0;
    wxDialog* chooser = nullptr; // the chooser on screen
    // Nesting count of the current chooser's entries into the hook, from the file dialog and its
    // base.
    int depth = 0;
    UserSteps current; // what is left to do in it
    std::unique_ptr<ModalGuard> guard;
    std::unique_ptr<WhenReady> steps;
    RealModalDialogs letRun;
};
} // namespace

// Each chooser is answered by keys, and the folder it hands back is that of the chosen file.
// Relative paths resolve against the start folder, and the csv filter adds .csv to
// ../other/horizon. The folder chooser hands back the typed folder itself.
TEST_F(FileCommonTest, TypedPathsHandBackTheFolderOfTheChosenFile)
{
    if (!GtkInputAvailable())
        GTEST_SKIP() << "no GTK input";
    TempDir tmp;
    const wxString start = tmp.File("start"), other = tmp.File("other");
    ASSERT_TRUE(wxFileName::Mkdir(start));
    ASSERT_TRUE(wxFileName::Mkdir(other + "/tiles", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    const wxString sites = tmp.Write("other/Sites.KML", "<kml/>");
    enum Chooser
    {
        In,
        Out,
        Dir
    };
    const struct
    {
        const char* what;
        Chooser chooser;
        UserSteps user;
        wxString file, extension, folder;
    } cases[] = {
        {"open: Ctrl+L, a path in another folder", In, TypeLocation(sites), sites, "kml", other},
        {"open: Ctrl+L, a path from the start folder", In, TypeLocation("../other/Sites.KML"), sites, "kml", other},
        {"save: a path in another folder", Out, TypeName(other + "/horizon.csv"), other + "/horizon.csv", "csv",
         other},
        {"save: a path from the start folder, the filter's extension added", Out, TypeName("../other/horizon"),
         other + "/horizon.csv", "csv", other},
        {"save: a name alone stays in the start folder", Out, TypeName("peaks.csv"), start + "/peaks.csv", "csv",
         start},
        {"folder: Ctrl+L, a path", Dir, TypeLocation(other + "/tiles"), "", "", other + "/tiles"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestLog().Clear();
        wxString folder = start, fileName, extension;
        TypedUser user({c.user});
        // One TypedUser per case, holding one showing and no answers, so no question may be asked.
        const int result = user.Run([&] {
            switch (c.chooser)
            {
            case In:
                return ChooseInFile(nullptr, folder, "KML (*.kml)|*.kml", fileName, extension, "");
            case Out:
                return ChooseOutFile(nullptr, folder, "CSV files (*.csv)|*.csv", fileName, extension, "", true);
            default:
                return ChooseDir(nullptr, folder, "SRTM folder", true);
            }
        });
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(fileName.utf8_string(), c.file.utf8_string());
        EXPECT_EQ(extension.utf8_string(), c.extension.utf8_string());
        EXPECT_EQ(folder.utf8_string(), c.folder.utf8_string());
        EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
    }
    // The save cases only name horizon.csv; no file is written.
    EXPECT_FALSE(wxFileExists(other + "/horizon.csv")) << "the chooser only names the file";
}

// The first Enter names the existing file and is answered Don't Save. The second showing must show
// its folder and name, and Enter there is answered OVERWRITE. Both questions must carry the same
// text, and the file keeps its content.
TEST_F(FileCommonTest, DontSaveShowsTheSaveChooserAgainWithTheTypedFolderAndName)
{
    if (!GtkInputAvailable())
        GTEST_SKIP() << "no GTK input";
    TempDir tmp;
    const wxString start = tmp.File("start"), other = tmp.File("other");
    ASSERT_TRUE(wxFileName::Mkdir(start));
    ASSERT_TRUE(wxFileName::Mkdir(other));
    const wxString existing = tmp.Write("other/site.csv", "old");
    wxString folder = start, fileName, extension;
    GtkChooserState again;
    TypedUser user({TypeName(existing), LookAndEnter(again)}, {wxID_NO, wxID_YES});
    const int result = user.Run([&] { return ChooseOutFile(nullptr, folder, "*.csv", fileName, extension, "", true); });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(again.folder.utf8_string(), other.utf8_string());
    EXPECT_EQ(again.name.utf8_string(), "site.csv");
    EXPECT_EQ(fileName.utf8_string(), existing.utf8_string());
    EXPECT_EQ(folder.utf8_string(), other.utf8_string());
    ASSERT_EQ(user.questions.size(), 2u);
    EXPECT_EQ(user.questions[0], user.questions[1]) << "the same file asked about twice";
    EXPECT_TRUE(user.questions[1].Contains(existing)) << user.questions[1];
    EXPECT_EQ(ReadBytes(existing), "old");
}

// The chooser proposes site.maplist. Picking the second type in GTK renames what it shows to .kml,
// whether the name was proposed or typed, while a name typed with an extension of its own keeps
// it.
TEST_F(FileCommonTest, ATypePickedInTheSaveChooserGivesTheNameItsExtension)
{
    if (!GtkInputAvailable())
        GTEST_SKIP() << "no GTK input";
    TempDir tmp;
    const wxString wildcard = "MapList Files (*.maplist)|*.maplist|Keyhole Markup Format (*.kml)|*.kml";
    GtkChooserState seen;
    const struct
    {
        const char* what;
        UserSteps user;
        wxString shown, file, extension;
    } cases[] = {
        {"the proposed name, the second type picked", Then({kPickSecondType}, LookAndEnter(seen)), "site.kml",
         tmp.File("site.kml"), "kml"},
        {"a name typed, then the second type picked",
         Then({TypeOverName("peaks.maplist"), kPickSecondType}, LookAndEnter(seen)), "peaks.kml",
         tmp.File("peaks.kml"), "kml"},
        {"a name typed with an extension of its own, the type list left alone",
         Then({TypeOverName("peaks.json")}, LookAndEnter(seen)), "peaks.json", tmp.File("peaks.json"), "json"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestLog().Clear();
        // seen is shared by the cases, so it is cleared before each run to keep an earlier result
        // from passing a later check.
        seen = GtkChooserState();
        wxString folder = tmp.Path(), fileName = "site.maplist", extension;
        TypedUser user({c.user});
        const int result =
            user.Run([&] { return ChooseOutFile(nullptr, folder, wildcard, fileName, extension, "", true); });
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(seen.name.utf8_string(), c.shown.utf8_string()) << "the name GTK showed at Enter";
        EXPECT_EQ(fileName.utf8_string(), c.file.utf8_string());
        EXPECT_EQ(extension.utf8_string(), c.extension.utf8_string());
        EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
    }
}
