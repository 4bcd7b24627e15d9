// The call record of the stand-ins for the Quildorn library: each event is
// appended as one line to the file named by the environment variable
// OSTRABEL_FAKE_QUILDORN_LOG (nothing is recorded without it), and loading
// and unloading the library record "load" and "unload".
#pragma once
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
void Record(const char* format, ...) __attribute__((format(printf, 1, 2)));

void Record(const char* format, ...)
{
    const char* path = std::getenv("OSTRABEL_FAKE_QUILDORN_LOG");
    if (!path || !*path)
        return;
    FILE* out = std::fopen(path, "ab");
    if (!out)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(out, format, args);
    va_end(args);
    std::fputc('\n', out);
    std::fclose(out);
}

__attribute__((constructor)) void Loaded()
{
    Record("load");
}

__attribute__((destructor)) void Unloaded()
{
    Record("unload");
}
} // namespace
