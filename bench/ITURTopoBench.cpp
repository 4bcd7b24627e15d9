// Time of the ITU-R grid lookups of one horizon job: 361 azimuths, one
// sample every 20 m out to 100 km (about 1.8 million lookups).
#include "ITURTopo.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

int main()
{
    auto grid = std::make_unique<ITURTopo>();
    for (int r = 0; r < ITUR_TOPO_ROWS; ++r)
        for (int c = 0; c < ITUR_TOPO_COLS; ++c)
            grid->heights[r][c] = static_cast<int16_t>((r * 31 + c * 17) % 4000 - 200);
    grid->loaded = true;

    const double siteLat = -33.87, siteLon = 151.21;
    const int samples = 5000; // 100 km / 20 m
    double sum = 0.0;
    long lookups = 0;
    auto start = std::chrono::steady_clock::now();
    for (int az = 0; az <= 360; ++az)
    {
        double dLat = std::cos(az * M_PI / 180.0) * 0.02 / 111.0;
        double dLon = std::sin(az * M_PI / 180.0) * 0.02 / 92.0;
        for (int i = 1; i <= samples; ++i)
        {
            sum += grid->GetAltitudeKm(siteLat + i * dLat, siteLon + i * dLon);
            ++lookups;
        }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%ld lookups in %.3f s (%.1f ns each), checksum %.3f\n", lookups, seconds,
                seconds * 1e9 / lookups, sum);
    return 0;
}
