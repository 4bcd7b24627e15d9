// A stand-in for the Quildorn library that records every call: "load",
// "unload", "InitialiseDEM <path bytes>", "GetHeight <lon> <lat>" and
// "CloseDEM".
//
// InitialiseDEM answers the whole number written at the start of the file it
// is given (0 when the file cannot be read). GetHeight answers
// 1000 + lon + 10 lat, or -7777 east of longitude 160.
#include "PathProfileFakeQuildornRecord.h"

#include <cstdio>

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
