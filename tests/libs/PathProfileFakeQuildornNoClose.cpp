// A stand-in for the Quildorn library that lacks CloseDEM: a host must not
// bind it. Records "load" and "unload" like PathProfileFakeQuildorn.
#include "PathProfileFakeQuildornRecord.h"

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
