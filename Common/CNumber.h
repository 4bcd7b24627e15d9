// Locale-free number text, and the numbers typed into the number fields.
//
// Files and messages always use a full stop as decimal separator, whatever
// locale the user or a thread has set, and a number read from a file must be
// a finite decimal number: "nan", "inf" and hexadecimal forms are not numbers.
#pragma once
#include <cstdarg>
#include <string>
#include <wx/string.h>

// printf in the C locale (numbers with a full stop). The arguments must be
// numbers or narrow C strings.
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VFormatC(const char* format, va_list args);
// The same, as a wxString (the narrow result is ASCII or UTF-8).
wxString wxFormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Reads a decimal number at the start of `text` the way strtod does in the C
// locale (leading white space, optional sign, digits with an optional
// fraction and exponent), but accepts only finite decimal numbers.
// On success stores the value, sets *end (when given) just past the number
// and returns true. Otherwise value is 0, *end is `text`, and the result is
// false (also for a number too large for a double).
bool ParseNumberPrefix(const char* text, double& value, const char** end = nullptr);
bool ParseNumberPrefix(const wchar_t* text, double& value, const wchar_t** end = nullptr);

// The whole text (blanks and tabs around it allowed) is one finite decimal
// number.
bool ParseNumber(const wxString& text, double& value);
bool ParseNumber(const std::string& text, double& value);

// The C library's decimal conversion in the C locale: a text without a
// leading number reads as 0 (used where the formats say so).
double StringToDoubleC(const wxString& text);
double StringToDoubleC(const char* text);

// The text of a number field read as one number. A point is the decimal
// point. A comma is the decimal point when `decimalSeparator` is ',' (a text
// with a comma and a point, or with two commas, is then no number); with any
// other separator it separates thousands, and only in well-formed groups
// before any point: one to three digits that do not start with 0, then
// groups of exactly three ("6,250,123.4"), else the text is no number
// ("12,5", "1,0000", ",5", "0,050"). What is left must be one finite decimal
// number as ParseNumber reads it. False (and value 0) for a text that is no
// number: it is never read as another.
bool ReadFieldNumber(const wxString& text, wxChar decimalSeparator, double& value);
// The same with the separator that the fields' source gives (below).
bool ReadFieldNumber(const wxString& text, double& value);

// The decimal separator of the numeric locale that the environment names
// (LC_ALL, else LC_NUMERIC, else LANG), asked afresh on each call without
// touching the process's locale: ',' or '.', and '.' when that locale is not
// installed or has another separator.
wxChar FieldDecimalSeparator();

// Where the number fields take their decimal separator from, asked on each
// reading: FieldDecimalSeparator unless another source is set (a test sets
// a fixed one to read the fields as under a locale that is not installed).
// Setting nullptr sets FieldDecimalSeparator again. Returns the source it
// replaces. GUI thread only.
using DecimalSeparatorSource = wxChar (*)();
DecimalSeparatorSource SetFieldDecimalSeparatorSource(DecimalSeparatorSource source);
