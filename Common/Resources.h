// The pictures compiled into the program: icon "programicon" and the
// bitmaps "programiconbmp", "aboutback" and "VANTELLO". Each is a PNG file
// of resources/, embedded at build time and found by its base name.
#pragma once
#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/image.h>

// The decoded picture; an invalid image (and a logged error) when there is
// no resource of that name or it does not decode.
wxImage LoadResourceImage(const char* name);
// The same picture as a bitmap (invalid on failure).
wxBitmap LoadResourceBitmap(const char* name);
// The same picture as an icon (invalid on failure).
wxIcon LoadResourceIcon(const char* name);
