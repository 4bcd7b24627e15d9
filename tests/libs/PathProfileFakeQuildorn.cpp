// A stand-in for the Quildorn library that records every call.
//
// Each event is appended as one line to the file named by the environment
// variable OSTRABEL_FAKE_QUILDORN_LOG (nothing is recorded without it):
// "load" and "unload" when the library is loaded and unloaded,
// "InitialiseDEM <path bytes>", "GetHeight <lon> <lat>" and "CloseDEM".
//
// InitialiseDEM answers the whole number written at the start of the file it
// is given (0 when the file cannot be read). GetHeight answers
// 1000 + lon + 10 lat, or -7777 east of longitude 160.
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

FAKE_EXPORT int InitialiseDEM(const char* path)
{
    Record("InitialiseDEM %s", path ? path : "(null)");
    int result = 0;
    if (FILE* in = path ? std::fopen(path, "rb") : nullptr)
    {
        if (std::fscanf(in, "%d", &result) != 1)
            result = 0;
        std::fclose(in);
    }
    return result;
}

FAKE_EXPORT double GetHeight(double lon, double lat)
{
    Record("GetHeight %.9g %.9g", lon, lat);
    if (lon > 160.0)
        return -7777.0;
    return 1000.0 + lon + 10.0 * lat;
}

FAKE_EXPORT int CloseDEM(void)
{
    Record("CloseDEM");
    return 0;
}
