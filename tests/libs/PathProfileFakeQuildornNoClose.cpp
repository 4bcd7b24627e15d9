// A stand-in for the Quildorn library that lacks CloseDEM: a host must not
// bind it. Records "load" and "unload" like PathProfileFakeQuildorn.
#include <cstdio>
#include <cstdlib>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
void Record(const char* text)
{
    const char* path = std::getenv("OSTRABEL_FAKE_QUILDORN_LOG");
    if (!path || !*path)
        return;
    if (FILE* out = std::fopen(path, "ab"))
    {
        std::fprintf(out, "%s\n", text);
        std::fclose(out);
    }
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
    Record("InitialiseDEM");
    return path ? 1 : 0;
}

FAKE_EXPORT double GetHeight(double lon, double lat)
{
    Record("GetHeight");
    return lon + lat;
}
