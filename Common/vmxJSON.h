// JSON file load and save: one document read from an input stream or
// written to a file as UTF-8 with a byte-order mark. The JSON library's
// parse errors (load) and type errors (save) become logged messages and a
// false result.
#pragma once
#include <nlohmann/json.hpp>
#include <wx/filename.h>
#include <wx/string.h>

class wxInputStream;

namespace vmJSON
{
// Objects and arrays nested deeper than this are refused on loading: no
// document of the program comes near it, and a document nested thousands
// deep would exhaust the stack of whoever copies or writes it out.
constexpr int MaxDepth = 512;

// Parses the whole stream as one JSON document into doc (a UTF-8
// byte-order mark at the start is skipped). On failure doc is left as it
// was and an error is logged. Only the library's parse errors are caught;
// any other library error (a number too large for a double) passes on.
bool LoadJSONFromFile(wxInputStream& stream, nlohmann::ordered_json& doc);

// Writes doc to file, indent blanks per level (negative: compact), as UTF-8
// with a byte-order mark. True when the whole file was written, flushed and
// closed.
bool SaveJSONToFile(const nlohmann::ordered_json& doc, int indent, wxFileName file);

// The text of the member key of holder: empty when holder is not an object
// or has no such member; the string for a string member; the compact JSON
// text of any other value ("5", "null", "[1,2]").
wxString GetMemberText(wxString key, const nlohmann::ordered_json& holder);

// A text of the library (an exception message, a dumped value) as a
// wxString; bytes that are not UTF-8 become U+FFFD instead of losing the
// whole text.
wxString FromLibraryText(const std::string& text);

// A text as the library holds it: UTF-8 bytes.
std::string ToLibraryText(const wxString& text);

// The message of a library exception without its bracketed identifier
// ("[json.exception.parse_error.101]"): the text after the first "]",
// which begins with a blank.
wxString LibraryErrorText(const std::exception& error);
} // namespace vmJSON
