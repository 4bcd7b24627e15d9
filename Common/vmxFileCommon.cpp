#include "vmxFileCommon.h"

#include "LogHelper.h"
#include "GtkPlatform.h"

#include <algorithm>
#include <climits>
#include <unistd.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>

namespace vmFileCommon
{
void OpenFailedMessage(wxString fileName)
{
    LOG_ERROR("vmFileCommon::OpenFailedMessage", "Error - Failed to open file:\n%s", fileName);
}

void FileNotFoundMessage(wxString fileName)
{
    LOG_ERROR("vmFileCommon::FileNotFoundMessage", "Error - File not found:\n%s", fileName);
}

void FileWriteErrorMessage(wxString fileName)
{
    LOG_ERROR("vmFileCommon::FileWriteErrorMessage", "Error Writing to File:\n%s", fileName);
}

void FileReadErrorMessage(wxString fileName)
{
    LOG_ERROR("vmFileCommon::FileReadErrorMessage", "Error Reading from File:\n%s", fileName);
}

void FileNotReadableMessage(wxString fileName)
{
    LOG_ERROR("vmFileCommon::FileNotReadableMessage", "Error - No read permission on file:\n%s",
              fileName);
}
// ---------------------------------------------------------------------------
// Path routines

namespace
{
// Every normalisation but case folding, and none that reads meaning into the
// text: no environment variables, no "~" (a folder really named "$HOME" or
// "~" stays that folder).
const int kNormalise = wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_LONG | wxPATH_NORM_SHORTCUT;

// The framework reads a leading "~" as the home folder; on disk it is just a
// folder of that name below the working folder.
wxString Literal(const wxString& path)
{
    return path.StartsWith("~") ? "./" + path : path;
}

bool Normalised(const wxString& path, wxFileName& out)
{
    out.Assign(Literal(path));
    return out.Normalize(kNormalise);
}

wxString DocumentsFolder()
{
    return wxStandardPaths::Get().GetAppDocumentsDir();
}

// A folder text without trailing separators ("/" stays "/").
wxString WithoutTrailingSeparator(wxString folder)
{
    while (folder.length() > 1 && folder.Last() == '/')
        folder.RemoveLast();
    return folder;
}

bool IsFolder(const wxString& folder)
{
    return !folder.empty() && wxFileName::DirExists(folder);
}

// The working folder follows the chooser only into a folder that exists.
void ChangeWorkingFolder(const wxString& folder)
{
    if (IsFolder(folder))
        wxSetWorkingDirectory(folder);
}

// The pattern lists of a wildcard, one for each of its types: the wildcard
// itself when it is a bare list ("*.csv"), else every second part
// ("CSV (*.csv)|*.csv" has "*.csv").
wxArrayString TypePatterns(const wxString& wildcard)
{
    const wxArrayString parts = wxSplit(wildcard, '|', 0);
    if (parts.size() < 2)
        return parts;
    wxArrayString types;
    for (size_t i = 1; i < parts.size(); i += 2)
        types.Add(parts[i]);
    return types;
}

// The extension that a pattern names ("csv" for "*.csv"), empty for "*",
// "*.*" and patterns with wildcards in the extension.
wxString PatternExtension(wxString pattern)
{
    pattern.Trim(true).Trim(false);
    if (!pattern.StartsWith("*."))
        return wxString();
    wxString ext = pattern.Mid(2);
    if (ext.empty() || ext.find_first_of("*?") != wxString::npos)
        return wxString();
    return ext;
}

// The extension that the filter names by its first pattern, as
// PatternExtension reads it; the first filter's for an index out of range.
wxString FilterExtension(const wxString& wildcard, int index)
{
    const wxArrayString types = TypePatterns(wildcard);
    if (types.empty())
        return wxString();
    if (index < 0 || static_cast<size_t>(index) >= types.size())
        index = 0;
    return PatternExtension(types[index].BeforeFirst(';'));
}

// A pattern that GTK matches in any letter case: each letter becomes a
// class of its two cases ("*.bin" reads "*.[bB][iI][nN]"). GTK reads "*.*"
// as names with a dot, so it becomes "*". A pattern that has classes of its
// own is kept as it is.
wxString AnyCasePattern(wxString pattern)
{
    pattern.Trim(true).Trim(false);
    if (pattern == "*.*")
        return "*";
    if (pattern.find('[') != wxString::npos)
        return pattern;
    wxString result;
    for (wxUniChar c : pattern)
    {
        const wxUniChar lower = wxTolower(c), upper = wxToupper(c);
        if (lower != upper)
            result << '[' << lower << upper << ']';
        else
            result << c;
    }
    return result;
}

// The types of a wildcard as a GTK chooser is to list them: without the
// empty entries that a closing "||" leaves (where "||" ends the list, as on
// Windows, wxGTK would list a type with no name), and with each pattern
// passed through `pattern`, when it is given.
wxString ChooserWildcard(const wxString& wildcard, wxString (*pattern)(wxString) = nullptr)
{
    const auto patterns = [pattern](const wxString& list) {
        if (!pattern)
            return list;
        wxArrayString out;
        for (const wxString& p : wxSplit(list, ';', 0))
            if (!p.empty())
                out.Add(pattern(p));
        return wxJoin(out, ';', 0);
    };
    const wxArrayString parts = wxSplit(wildcard, '|', 0);
    if (parts.size() < 2)
        return patterns(wildcard);
    wxArrayString out;
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
    {
        if (parts[i].empty() && parts[i + 1].empty())
            continue;
        out.Add(parts[i]);
        out.Add(patterns(parts[i + 1]));
    }
    return wxJoin(out, '|', 0);
}

// The path the file dialog was closed with. GTK reports the path only once
// the dialog has been on screen; a dialog answered without being shown (as
// by the test hooks) still knows the folder and name it was given.
wxString DialogPath(const wxFileDialog& dlg)
{
    wxString path = dlg.GetPath();
    if (path.empty() && !dlg.GetFilename().empty())
        path = wxFileName(dlg.GetDirectory(), dlg.GetFilename()).GetFullPath();
    return path;
}
} // namespace

wxString GetFolder(wxString path)
{
    if (path.find('/') == wxString::npos)
        return wxString();
    wxFileName file;
    if (!Normalised(path, file))
        return wxString();
    return file.GetPath(wxPATH_GET_VOLUME);
}

wxString GetFullName(wxString path)
{
    if (path.find('/') == wxString::npos)
        return path;
    wxFileName file;
    if (!Normalised(path, file))
        return wxString();
    return file.GetFullName();
}

wxString GetExtension(wxString fileName)
{
    if (fileName.find('.') == wxString::npos)
        return wxString();
    wxFileName file;
    if (!Normalised(fileName, file))
        return wxString();
    return file.GetExt();
}

wxString StripExtension(wxString fileName)
{
    size_t dot = fileName.rfind('.');
    size_t slash = fileName.rfind('/');
    if (dot == wxString::npos || dot == 0 || (slash != wxString::npos && dot < slash))
        return fileName;
    wxString result = fileName.Left(dot);
    TrimRight(result, ".");
    return result;
}

wxString CheckFolder(wxString folder)
{
    wxFileName dir;
    dir.AssignDir(Literal(folder));
    wxString result = folder;
    while (!result.empty() && !dir.DirExists())
    {
        if (dir.GetDirCount() > 0)
        {
            dir.RemoveLastDir();
            result = dir.GetPath(wxPATH_GET_VOLUME);
        }
        else
            result.clear();
    }
    // Not a useful place to start: nothing, a relative folder, the root or
    // the folder of all users' homes.
    wxString compared = WithoutTrailingSeparator(result);
    if (result.empty() || !dir.IsAbsolute() || compared == "/" || compared == "/home")
        result = DocumentsFolder();
    return result;
}

// ---------------------------------------------------------------------------
// Write check

namespace
{
// Why a file may not be written: the message, with the path as its one
// argument; null when it may be written.
const char* WriteRefusal(const wxFileName& file)
{
    if (!file.IsOk())
        return "Error - invalid filename:\n%s\n";
    // A name without folder lies in the working folder.
    wxString folder = file.GetPath(wxPATH_GET_VOLUME);
    if (folder.empty())
        folder = ".";
    if (!wxFileName::DirExists(folder))
        return "Error - folder does not exist:\n%s\n";
    // A file can be created in a folder that may be written and entered.
    if (access(folder.fn_str(), W_OK | X_OK) != 0)
        return "Error - no write permission on this folder:\n%s\n";
    if (file.Exists() && access(file.GetFullPath().fn_str(), W_OK) != 0)
        return "Error - File is in use, or you do not have write permission:\n%s\n";
    return nullptr;
}
} // namespace

bool CanWriteFile(wxFileName file)
{
    const char* refusal = WriteRefusal(file);
    if (refusal)
        LOG_ERROR("vmFileCommon::CanWriteFile", refusal, file.GetFullPath());
    return !refusal;
}

// ---------------------------------------------------------------------------
// Choosers

wxString NameForChosenType(const wxString& typed, const wxString& wildcard, int index)
{
    const wxArrayString types = TypePatterns(wildcard);
    if (index < 0 || static_cast<size_t>(index) >= types.size())
        return typed;
    const wxString ext = FilterExtension(wildcard, index);
    // Blanks at the end of a name are never meant as part of its extension.
    wxString name = typed;
    name.Trim(true);
    const wxString leaf = name.AfterLast('/');
    if (ext.empty() || leaf.empty() || leaf == "." || leaf == ".." || name.find_first_of("*?") != wxString::npos)
        return typed;
    // The longest type extension that the name ends in, after a name of at
    // least one character.
    size_t longest = 0;
    for (const wxString& patterns : types)
        for (const wxString& pattern : wxSplit(patterns, ';', 0))
        {
            const wxString known = "." + PatternExtension(pattern);
            if (known.length() > 1 && known.length() > longest && leaf.length() > known.length() &&
                leaf.Right(known.length()).IsSameAs(known, false))
                longest = known.length();
        }
    // A name that ends in a dot has its extension after that dot.
    const wxString stem = name.Left(name.length() - longest);
    return stem + (stem.EndsWith(".") ? "" : ".") + ext;
}

int ChooseInFile(wxWindow* parent, wxString& folder, wxString wildcard, wxString& fileName,
                 wxString& extension, wxString title)
{
    extension.clear();
    if (title.empty())
        title = "Select Input File...";
    ChangeWorkingFolder(folder);

    wxString fileFolder = GetFolder(fileName);
    wxString start = CheckFolder(fileFolder.empty() ? folder : fileFolder);
    // The GTK dialog takes the name alone; its folder is the start folder.
    // Its types show files in any letter case, as the program finds them.
    wxFileDialog dlg(parent, title, start, GetFullName(fileName), ChooserWildcard(wildcard, AnyCasePattern),
                     wxFD_OPEN | wxFD_FILE_MUST_EXIST,
                     wxDefaultPosition, wxDefaultSize, "filedlg");
    dlg.SetName("filedlg"); // GTK names its file dialogs itself
    dlg.SetFilterIndex(0);
    int result = dlg.ShowModal();
    if (result == wxID_OK)
    {
        fileName = DialogPath(dlg);
        extension = GetExtension(fileName).Lower();
        if (fileName.empty())
            return wxID_CANCEL;
        // The folder handed back is that of the file chosen: the dialog's own
        // folder is no guide, as GTK leaves it where the dialog started when
        // the user types a path into another folder.
        folder = GetFolder(fileName);
        return wxID_OK;
    }
    fileName.clear();
    extension.clear();
    return result;
}

int ChooseOutFile(wxWindow* parent, wxString& folder, wxString wildcard, wxString& fileName,
                  wxString& extension, wxString title, bool askOverwrite)
{
    wxString defaultFile = fileName.empty() ? wxString() : GetFullName(fileName);
    if (title.empty())
        title = "Select Output File Name...";
    wxString start = CheckFolder(folder);
    ChangeWorkingFolder(start);
    if (defaultFile.empty())
        defaultFile = "*";

    // The types as the dialog lists them; its type index counts in these.
    wildcard = ChooserWildcard(wildcard);
    wxFileDialog dlg(parent, title, start, defaultFile, wildcard, wxFD_SAVE, wxDefaultPosition, wxDefaultSize,
                     "filedlg");
    dlg.SetName("filedlg");
    dlg.SetFilterIndex(0);
    // A type picked in the list gives the name in the name field its
    // extension, as other programs' save dialogs do. Connected only now, so
    // that the program's own choice of the first type leaves the proposed
    // name alone.
    CallOnFileTypeChosen(&dlg, [&dlg, &wildcard] {
        wxString name;
        if (!SaveDialogName(&dlg, name))
            return;
        const wxString renamed = NameForChosenType(name, wildcard, dlg.GetFilterIndex());
        if (renamed != name)
            dlg.SetFilename(renamed);
    });

    int result;
    int answer;
    do
    {
        result = dlg.ShowModal();
        answer = wxID_YES;
        if (result != wxID_OK)
            break;
        fileName = DialogPath(dlg);
        if (fileName.empty())
        {
            result = wxID_CANCEL;
            break;
        }
        // A name typed without extension gets the one of the chosen filter
        // before anything is checked, so the file checked is the file saved.
        wxFileName typed(fileName);
        if (!typed.HasExt())
        {
            wxString ext = FilterExtension(wildcard, dlg.GetFilterIndex());
            if (!ext.empty())
                fileName += "." + ext;
        }
        extension = GetExtension(fileName).Lower();

        if (askOverwrite && wxFileName::FileExists(fileName))
            answer = AskOverwrite(parent, fileName);
        if (answer == wxID_NO)
        {
            // Declined: the same dialog comes back with the declined file's
            // folder (or what is left of it) and name. The caller's folder
            // follows the file when it could have been written; saying no
            // is no error, so nothing is logged.
            dlg.SetDirectory(CheckFolder(GetFolder(fileName)));
            dlg.SetFilename(GetFullName(fileName));
            if (!WriteRefusal(wxFileName(fileName)))
                folder = GetFolder(fileName);
            continue;
        }
        if (answer == wxID_DUPLICATE)
        {
            wxFileName numbered(fileName);
            if (!MakeNumberedFileName(numbered))
            {
                LOG_ERROR("vmFileCommon::ChooseOutFile", "Error saving to duplicate file name:\n%s",
                          wxFileName(fileName).GetFullPath());
                fileName.clear();
                result = wxID_CANCEL;
                break;
            }
            fileName = numbered.GetFullPath();
        }
        if (!CanWriteFile(wxFileName(fileName)))
            result = wxID_CANCEL;
        if (result == wxID_OK)
            folder = GetFolder(fileName);
    } while (answer == wxID_NO);
    return result;
}

int ChooseDir(wxWindow* parent, wxString& folder, wxString message, bool mustExist)
{
    wxString start = IsFolder(folder) ? folder : DocumentsFolder();
    long style = wxDD_DEFAULT_STYLE;
    if (mustExist)
        style |= wxDD_DIR_MUST_EXIST;
    wxDirDialog dlg(parent, message, start, style, wxDefaultPosition, wxDefaultSize, "wxDirCtrl");
    dlg.SetName("wxDirCtrl"); // GTK names its folder dialogs itself
    int result = dlg.ShowModal();
    if (result != wxID_OK)
        return result;
    // OK without a folder is no choice: the caller's folder stays.
    wxString chosen = dlg.GetPath();
    if (chosen.empty())
        return wxID_CANCEL;
    folder = chosen;
    return wxID_OK;
}

int AskOverwrite(wxWindow* parent, wxString path)
{
    wxString message = wxString("File already exists") + ":\n\n" + path + "\n\nDo you want to Overwrite the file?\n" +
                       "\nSelect RENAME to save new files as numbered versions.\n";
    wxMessageDialog dlg(parent, message, "Warning", wxYES_NO | wxHELP | wxICON_WARNING);
    dlg.SetYesNoLabels("OVERWRITE", "Don't Save");
    dlg.SetHelpLabel("RENAME");
    switch (dlg.ShowModal())
    {
    case wxID_YES:
        return wxID_YES;
    case wxID_HELP:
        return wxID_DUPLICATE;
    default: // No, or the box closed without a button
        return wxID_NO;
    }
}

bool MakeNumberedFileName(wxFileName& file)
{
    if (!file.FileExists())
        return true;
    const wxString name = file.GetName();
    for (int i = 1; i <= 9999; ++i)
    {
        wxFileName candidate(file);
        candidate.SetName(wxString::Format("%s(%i)", name, i));
        if (!candidate.Exists())
        {
            file = candidate;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Fields and trimming

namespace
{
// The field that starts at `pos`; `pos` ends just past its delimiter.
wxString FieldAt(const wxString& text, wxString::const_iterator& pos, wxUniChar delimiter)
{
    wxString field;
    bool inQuotes = false;
    wxUniChar previous = ' ';
    const wxString::const_iterator end = text.end();
    while (pos != end)
    {
        const bool wasInQuotes = inQuotes;
        const wxUniChar c = *pos;
        ++pos;
        bool done = false;
        if (c == '"')
        {
            inQuotes = !inQuotes;
            // Two double quotes in a quoted field stand for one.
            if (!wasInQuotes && previous == '"')
                field += '"';
            if (delimiter == '"' && wasInQuotes)
                done = true;
        }
        else if (c == delimiter && !inQuotes)
            done = true;
        else
            field += c;
        previous = c;
        if (done)
            break;
    }
    return field;
}
} // namespace

wxString NextField(wxString& text, wxChar delimiter)
{
    wxString::const_iterator pos = text.begin();
    wxString field = FieldAt(text, pos, delimiter);
    text = wxString(pos, text.end());
    return field;
}

wxArrayString SplitFields(wxString text, char delimiter)
{
    wxArrayString fields;
    wxString::const_iterator pos = text.begin();
    while (pos != text.end())
        fields.Add(FieldAt(text, pos, wxUniChar(delimiter)));
    return fields;
}

void TrimLeft(wxString& text, wxString set)
{
    if (set.empty())
        return;
    size_t first = text.find_first_not_of(set);
    if (first == wxString::npos)
        text.clear();
    else if (first > 0)
        text.erase(0, first);
}

void TrimRight(wxString& text, wxString set)
{
    if (set.empty())
        return;
    size_t last = text.find_last_not_of(set);
    if (last == wxString::npos)
        text.clear();
    else
        text.erase(last + 1);
}

// ---------------------------------------------------------------------------
// Numbers and colours

int NextInt(wxString& text)
{
    // As wcstol in base 10 reads it: white space, a sign, digits.
    size_t i = 0;
    const size_t n = text.length();
    while (i < n && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    // The sign is read and dropped: the absolute value is returned.
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digitsStart = i;
    // The magnitude saturates at the 32-bit range rather than wrapping.
    long long magnitude = 0;
    const long long limit = static_cast<long long>(INT_MAX) + 1;
    while (i < n && text[i] >= '0' && text[i] <= '9')
    {
        if (magnitude < limit)
            magnitude = magnitude * 10 + (text[i].GetValue() - '0');
        ++i;
    }
    size_t stop = i;
    if (i == digitsStart)
    {
        magnitude = 0;
        stop = 0; // nothing read: parsing stopped at the first character
    }
    if (stop < n)
        ++stop; // the separator
    text.erase(0, stop);
    return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

namespace
{
int HexDigit(wxUniChar c)
{
    if (c >= '0' && c <= '9')
        return c.GetValue() - '0';
    if (c >= 'a' && c <= 'f')
        return c.GetValue() - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c.GetValue() - 'A' + 10;
    return 0;
}
} // namespace

int NextHexByte(wxString& text)
{
    if (text.length() < 2)
        return 0;
    int high = HexDigit(text[0]);
    int low = HexDigit(text[1]);
    text.erase(0, 2);
    return high * 16 + low;
}

wxColour StringToColour(wxString& text)
{
    TrimLeft(text, " \t");
    if (text.empty())
        return wxColour();
    int red = std::min(NextInt(text), 255);
    int green = std::min(NextInt(text), 255);
    int blue = std::min(NextInt(text), 255);
    return wxColour(red, green, blue, 255);
}

wxString ColourToString(wxColour colour)
{
    // A colour that is not set has no components to ask for; it reads as black.
    if (!colour.IsOk())
        return "0,0,0";
    return wxString::Format("%i,%i,%i", (int)colour.Red(), (int)colour.Green(), (int)colour.Blue());
}

// ---------------------------------------------------------------------------
// Header comment

wxString HeaderComment(wxString header)
{
    header.Replace(wxS("//"), wxEmptyString);
    if (header.empty())
        return wxString();
    header.Replace(wxS("\r\n"), wxS("\n"));
    header.Replace(wxS("\r"), wxS("\n"));
    wxString comment;
    size_t start = 0;
    while (start < header.length())
    {
        size_t end = header.find('\n', start);
        if (end == wxString::npos)
            end = header.length();
        wxString line = header.Mid(start, end - start);
        TrimLeft(line, wxS(" \t"));
        if (!line.empty())
            comment += wxS("//") + line + wxS("\r\n");
        start = end + 1;
    }
    return comment + wxS("\r\n");
}

// ---------------------------------------------------------------------------
// Markup and names

void StripHTMLTags(wxString& text)
{
    wxString result;
    wxString rest = text;
    while (!rest.empty())
    {
        size_t open = rest.find('<');
        if (open == wxString::npos)
        {
            result += rest;
            break;
        }
        result += rest.Left(open);
        size_t close = rest.find('>', open);
        if (close == wxString::npos)
            break;
        rest.erase(0, close + 1);
    }
    while (result.Replace("\n\n", "\n") > 0)
    {
    }
    if (result.StartsWith("\n"))
        result.erase(0, 1);
    text = result;
}

void HTMLToText(wxString& text)
{
    StripHTMLTags(text);
    text.Replace("&amp;", "&");
    text.Replace("&nbsp;", " ");
    text.Replace("&lt;", "<");
    text.Replace("&gt;", ">");
}

wxString QuoteCSV(wxString text)
{
    text.Replace("\r\n", "\n");
    text.Replace("\"", "\"\"");
    return "\"" + text + "\"";
}

wxString EscapeHTML(wxString text)
{
    if (text.empty())
        return text;
    text.Replace("&", "&amp;");
    text.Replace("&amp;amp;", "&amp;");
    text.Replace("&amp;nbsp;", "&nbsp;");
    text.Replace("<", "&lt;");
    text.Replace(">", "&gt;");
    text.Replace("\n", "<br/>");
    return text;
}

wxString MakeSafeFileName(wxString text)
{
    const wxString separators = "/\\:*?\"<>|";
    const wxString forbidden = wxFileName::GetForbiddenChars();
    wxString safe;
    for (wxUniChar c : text)
    {
        if (c.GetValue() > 127)
            c = '_';
        else if (separators.find(c) != wxString::npos)
            c = '-';
        else if (c == ' ' || c == '.')
            c = '_';
        if (forbidden.find(c) != wxString::npos)
            c = '-';
        if (c.GetValue() >= 33 && c.GetValue() <= 126)
            safe += c;
    }
    TrimLeft(safe, "_-");
    TrimRight(safe, "_-");
    return safe.Left(200);
}
} // namespace vmFileCommon
