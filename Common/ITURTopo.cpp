#include "ITURTopo.h"

#include "LogHelper.h"
#include "NumericRoutines.h"
#include "Platform.h"
#include "vmxFileCommon.h"

#include <cmath>
#include <cstdio>
#include <wx/filename.h>

const char* const ITUR_TOPO_FILE_NAME = "ITURTopo2019.dat";

ITURTopo TopoGrid;
ITURClimate Climate;

namespace
{
// Cubic convolution kernel with parameter -0.5.
inline double CubicWeight(double x)
{
    double a = std::fabs(x);
    if (a <= 1.0)
        return 1.5 * a * a * a - 2.5 * a * a + 1.0;
    if (a <= 2.0)
        return -0.5 * a * a * a + 2.5 * a * a - 4.0 * a + 2.0;
    return 0.0;
}

// The four kernel weights of samples at positions floor - 1 .. floor + 2,
// t being the distance from the first of them (1 <= t < 2).
struct Weights4
{
    explicit Weights4(double t)
        : w0(CubicWeight(t)), w1(CubicWeight(t - 1.0)), w2(CubicWeight(t - 2.0)),
          w3(CubicWeight(t - 3.0))
    {
    }
    double Apply(double p0, double p1, double p2, double p3) const
    {
        return p0 * w0 + p1 * w1 + p2 * w2 + p3 * w3;
    }
    double w0, w1, w2, w3;
};

// Brings any longitude into [-180, 180] so that the 4 x 4 window always lies
// inside the grid. One step of 360 either way covers everything the program
// passes; larger values are reduced with fmod.
inline double NormaliseLongitude(double lon)
{
    if (lon > 180.0)
        lon -= 360.0;
    if (lon < -180.0)
        lon += 360.0;
    if (lon > 180.0 || lon < -180.0)
    {
        lon = std::fmod(lon, 360.0);
        if (lon > 180.0)
            lon -= 360.0;
        else if (lon < -180.0)
            lon += 360.0;
    }
    return lon;
}

void SwapToHostOrder(int16_t* values, size_t count)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    for (size_t i = 0; i < count; ++i)
    {
        uint16_t u = static_cast<uint16_t>(values[i]);
        values[i] = static_cast<int16_t>(static_cast<uint16_t>((u >> 8) | (u << 8)));
    }
#else
    (void)values;
    (void)count;
#endif
}
} // namespace

bool ITURTopo::LoadTopo()
{
    return LoadTopo(wxFileName(ProgramFolder(), ITUR_TOPO_FILE_NAME).GetFullPath());
}

bool ITURTopo::LoadTopo(const wxString& path)
{
    if (!wxFileName::FileExists(path))
    {
        vmFileCommon::FileNotFoundMessage(path);
        loaded = false;
        return false;
    }
    FILE* file = std::fopen(path.fn_str(), "rb");
    if (!file)
    {
        vmFileCommon::OpenFailedMessage(path);
        loaded = false;
        return false;
    }
    size_t got = std::fread(&heights[0][0], 1, ITUR_TOPO_FILE_BYTES, file);
    if (got == ITUR_TOPO_FILE_BYTES)
    {
        SwapToHostOrder(&heights[0][0], static_cast<size_t>(ITUR_TOPO_ROWS) * ITUR_TOPO_COLS);
        loaded = true;
    }
    else
    {
        LOG_ERROR("ITURTopo::LoadTopo", "Error: incompatible file size\n%s\n", path);
        loaded = false;
    }
    std::fclose(file);
    return loaded;
}

double ITURTopo::GetAltitudeKm(double lat, double lon) const
{
    if (!loaded || !std::isfinite(lat) || !std::isfinite(lon))
        return 0.0;
    if (lat > 90.0)
        lat = 90.0;
    else if (lat < -90.0)
        lat = -90.0;
    lon = NormaliseLongitude(lon);

    // Fractional grid position; with lat in [-90, 90] and lon in
    // [-180, 180] the window rows r0 - 1 .. r0 + 2 lie in 0 .. 2163 and the
    // window columns c0 - 1 .. c0 + 2 in 0 .. 4323.
    double r = 1081.5 - 12.0 * lat;
    double c = 12.0 * lon + 2161.5;
    double rFloor = std::floor(r);
    double cFloor = std::floor(c);
    int r0 = static_cast<int>(rFloor);
    int c0 = static_cast<int>(cFloor);
    Weights4 across(c - cFloor + 1.0);
    Weights4 down(r - rFloor + 1.0);

    double q[4];
    for (int i = 0; i < 4; ++i)
    {
        const int16_t* row = &heights[r0 - 1 + i][c0 - 1];
        q[i] = across.Apply(row[0] / 1000.0, row[1] / 1000.0, row[2] / 1000.0, row[3] / 1000.0);
    }
    double v = down.Apply(q[0], q[1], q[2], q[3]);
    // Whole metres, halves upwards.
    return RoundTo(v, 3);
}

double ITURClimate::GetDeltaN(double /*lat*/, double /*lon*/) const
{
    return 50.0;
}
