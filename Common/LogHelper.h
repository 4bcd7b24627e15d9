// Logging with the qualified name of the reporting function.
//
// GCC's __FUNCTION__ gives only "CanWriteFile"; our log records name the
// class as well ("vmFileCommon::CanWriteFile"), so every report passes it:
//
//     LOG_ERROR("vmFileCommon::CanWriteFile",
//               "Error - folder does not exist:\n%s\n", path);
//
// The record carries the source file and line as usual. A text that comes
// from a file, a user or a peer is always a "%s" argument, never the format.
#pragma once
#include <wx/log.h>

#define LOG_AT_LEVEL(level, func, ...) \
    wxLogger((level), __FILE__, __LINE__, (func), wxLOG_COMPONENT).Log(__VA_ARGS__)

#define LOG_ERROR(func, ...) LOG_AT_LEVEL(wxLOG_Error, func, __VA_ARGS__)
#define LOG_WARNING(func, ...) LOG_AT_LEVEL(wxLOG_Warning, func, __VA_ARGS__)
#define LOG_MESSAGE(func, ...) LOG_AT_LEVEL(wxLOG_Message, func, __VA_ARGS__)
#define LOG_INFO(func, ...) LOG_AT_LEVEL(wxLOG_Info, func, __VA_ARGS__)
// A status message for the status bar of `frame` (a wxFrame*).
#define LOG_STATUS(func, frame, ...)                                                 \
    wxLogger(wxLOG_Status, __FILE__, __LINE__, (func), wxLOG_COMPONENT)              \
        .MaybeStore(wxLOG_KEY_FRAME)                                                 \
        .Log(static_cast<wxObject*>(frame), __VA_ARGS__)
