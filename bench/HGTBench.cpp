// Lookup speed of the SRTM tile cache for one horizon job: 361 azimuths,
// a sample every 20 m out to 100 km, about 1.8 million altitudes around a
// site near 33.87 S 151.21 E (nine tiles).
//
// Writes nine synthetic tiles to a temporary folder, then times
// HGTList::GetAltitude against a plain lookup that checks the folder, formats
// the tile name and searches a map by name on every call. Both must give the
// same heights.
//
//   HGTBench          3 arc-second tiles (1201 x 1201)
//   HGTBench 3601     1 arc-second tiles (3601 x 3601, 26 MB each)
#include "BenchSupport.h"
#include "HGTList.h"
#include "wxHGTFile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

namespace
{
const double kPi = 3.14159265358979323846;

bool WriteTile(const wxString& path, int n, int offset)
{
    std::vector<unsigned char> bytes(static_cast<size_t>(n) * n * 2);
    size_t i = 0;
    for (int row = 0; row < n; ++row)
        for (int col = 0; col < n; ++col)
        {
            int h = offset + static_cast<int>(400.0 + 300.0 * std::sin(row * 0.013) * std::cos(col * 0.021) +
                                              50.0 * std::sin((row + col) * 0.11));
            if ((row * 31 + col * 17) % 9973 == 0)
                h = HGT_NO_DATA;
            bench::PutBigEndian16(&bytes[i], h);
            i += 2;
        }
    return bench::WriteAll(path, bytes.data(), bytes.size());
}

// A plain lookup: folder check, tile name and map search on every call.
class ByNameLookup
{
public:
    explicit ByNameLookup(const wxString& f) : folder(f) {}

    short GetAltitude(double lat, double lon)
    {
        if (folder.empty() || !wxFileName::DirExists(folder))
            return HGT_NO_DATA;
        if (lon > 180.0)
            lon -= 360.0;
        const wxString name = HGTList::GetTileName(lat, lon);
        auto it = tiles.find(name);
        if (it == tiles.end())
        {
            auto tile = std::make_unique<wxHGTFile>();
            if (!tile->LoadFromFile(wxFileName(folder, name, "hgt")))
                tile.reset();
            it = tiles.emplace(name, std::move(tile)).first;
        }
        return it->second ? it->second->GetAltitude(lat, lon) : HGT_MISSING_TILE;
    }

private:
    wxString folder;
    std::map<wxString, std::unique_ptr<wxHGTFile>> tiles;
};

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}
} // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    if (!init.IsOk())
        return 1;
    wxLog::SetActiveTarget(new wxLogStderr);

    const int n = (argc > 1 && std::string(argv[1]) == "3601") ? 3601 : 1201;
    const wxString folder = bench::MakeTempFolder("hgtbench");
    if (folder.empty())
    {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }

    const double siteLat = -33.87, siteLon = 151.21;
    int k = 0;
    for (int lat = -35; lat <= -33; ++lat)
        for (int lon = 150; lon <= 152; ++lon)
        {
            const wxString name = HGTList::GetTileName(lat + 0.5, lon + 0.5) + ".hgt";
            if (!WriteTile(wxFileName(folder, name).GetFullPath(), n, 100 * k++))
            {
                std::fprintf(stderr, "cannot write the tiles\n");
                return 1;
            }
        }

    // Positions along the radials (a sphere is good enough here).
    std::vector<double> lats, lons;
    const double earth = 6371.0;
    for (int az = 0; az <= 360; ++az)
    {
        const double a = az * kPi / 180.0;
        const double p1 = siteLat * kPi / 180.0;
        for (double d = 0.02; d <= 100.0 + 1e-9; d += 0.02)
        {
            const double delta = d / earth;
            const double p2 = std::asin(std::sin(p1) * std::cos(delta) + std::cos(p1) * std::sin(delta) * std::cos(a));
            const double l2 = std::atan2(std::sin(a) * std::sin(delta) * std::cos(p1),
                                         std::cos(delta) - std::sin(p1) * std::sin(p2));
            lats.push_back(p2 * 180.0 / kPi);
            lons.push_back(siteLon + l2 * 180.0 / kPi);
        }
    }
    const size_t count = lats.size();
    std::vector<short> fast(count), plain(count);

    HGTList list;
    list.folder = folder;
    // First pass loads the tiles; the timed passes run on the warm cache.
    for (size_t i = 0; i < count; ++i)
        fast[i] = list.GetAltitude(lats[i], lons[i]);
    // The best of several passes (the least disturbed by other work).
    long long sum = 0;
    double fastSeconds = 1e9;
    for (int p = 0; p < 9; ++p)
    {
        const auto start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < count; ++i)
            sum += fast[i] = list.GetAltitude(lats[i], lons[i]);
        fastSeconds = std::min(fastSeconds, Seconds(std::chrono::steady_clock::now() - start));
    }

    ByNameLookup byName(folder);
    for (size_t i = 0; i < count; ++i)
        plain[i] = byName.GetAltitude(lats[i], lons[i]);
    const auto t0 = std::chrono::steady_clock::now();
    for (size_t i = 0; i < count; ++i)
        sum += plain[i] = byName.GetAltitude(lats[i], lons[i]);
    const double plainSeconds = Seconds(std::chrono::steady_clock::now() - t0);

    size_t differ = 0, voids = 0;
    for (size_t i = 0; i < count; ++i)
    {
        differ += fast[i] != plain[i];
        voids += fast[i] == HGT_NO_DATA;
    }

    std::printf("%d x %d tiles, %zu lookups per job (%zu void), checksum %lld\n", n, n, count, voids, sum);
    std::printf("tile cache:   %8.2f ms per job, %6.1f ns per lookup\n", fastSeconds * 1e3, fastSeconds * 1e9 / count);
    std::printf("by name:      %8.2f ms per job, %6.1f ns per lookup\n", plainSeconds * 1e3, plainSeconds * 1e9 / count);
    std::printf("heights that differ: %zu\n", differ);

    list.Clear();
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    return differ == 0 ? 0 : 2;
}
