// Shared file services: choosers, the overwrite prompt, path routines, the
// file-error messages, the write check and the text routines of the text
// formats.
#pragma once
#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/filename.h>
#include <wx/string.h>

class wxWindow;

namespace vmFileCommon
{
// Path routines ("/" separated; no dialogs).
wxString GetFolder(wxString path);
wxString GetFullName(wxString path);
wxString GetExtension(wxString fileName);
wxString StripExtension(wxString fileName);
wxString CheckFolder(wxString folder);

// Choosers (GUI thread only).
int ChooseInFile(wxWindow* parent, wxString& folder, wxString wildcard, wxString& fileName,
                 wxString& extension, wxString title);
int ChooseOutFile(wxWindow* parent, wxString& folder, wxString wildcard, wxString& fileName,
                  wxString& extension, wxString title, bool askOverwrite);
int ChooseDir(wxWindow* parent, wxString& folder, wxString message, bool mustExist);
int AskOverwrite(wxWindow* parent, wxString path);
// The name of a save chooser once the user has picked the type `index` of
// `wildcard`: a name that ends in one of the wildcard's type extensions (in
// any letter case; the longest one, so "site.maplist.txt" ends in
// "maplist.txt", not "txt") has it replaced by the extension of the type
// picked; any other name gets that extension added ("site.v2" becomes
// "site.v2.kml"), after the dot that it may end in ("site." becomes
// "site.kml"). Blanks at the end of the name are dropped first ("site.kml "
// becomes "site.csv"). The name stays as it is when it is empty, names no file
// (a folder, "." or ".."), holds wildcards ("*"), or when the type picked
// names no extension ("*").
wxString NameForChosenType(const wxString& name, const wxString& wildcard, int index);
bool MakeNumberedFileName(wxFileName& file);

// File-error messages; each logs one error.
void OpenFailedMessage(wxString fileName);
void FileNotFoundMessage(wxString fileName);
void FileWriteErrorMessage(wxString fileName);
void FileReadErrorMessage(wxString fileName);
void FileNotReadableMessage(wxString fileName);

// True when the file may be written; otherwise logs why.
bool CanWriteFile(wxFileName file);

// Fields and trimming.
wxString NextField(wxString& text, wxChar delimiter);
wxArrayString SplitFields(wxString text, char delimiter);
void TrimLeft(wxString& text, wxString set);
void TrimRight(wxString& text, wxString set);

// Numbers and colours.
int NextInt(wxString& text);
int NextHexByte(wxString& text);
wxColour StringToColour(wxString& text);
wxString ColourToString(wxColour colour);

// The header comment of the program's text files: every "//" removed, then
// one "//" line ending in CR LF for each line of the text that is not empty
// once its leading blanks and tabs are gone, and an empty line after them;
// empty when nothing is left of the text. The text is split at its own line
// ends (LF, CR LF or CR), so that no quote can join two lines and leave the
// second uncommented.
wxString HeaderComment(wxString header);

// Markup and names.
void StripHTMLTags(wxString& text);
// The plain text of a piece of HTML: StripHTMLTags, then "&amp;", "&nbsp;",
// "&lt;" and "&gt;" turned into "&", a blank, "<" and ">", in that order.
void HTMLToText(wxString& text);
wxString QuoteCSV(wxString text);
wxString EscapeHTML(wxString text);
wxString MakeSafeFileName(wxString text);
} // namespace vmFileCommon
