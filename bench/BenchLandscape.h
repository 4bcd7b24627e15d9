// The synthetic landscape of the horizon benchmarks and the data files made
// from it: an ITU-R grid file, SRTM tiles and a sparse TALISKA.BIN around a
// site at 33.5 S 151.5 E, all sampled from one landscape with real relief
// (waves, ridges, a coast).
#pragma once
#include "BenchSupport.h"
#include "HGTList.h"
#include "ITURTopo.h"
#include "PathProfile.h"
#include "WorkerThread.h"

#include <cmath>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>
#include <vector>
#include <wx/filename.h>

namespace bench
{
const double kSiteLat = -33.5;
const double kSiteLon = 151.5;
const double kSiteAlt = 120.0;
const double kAntennaHeight = 10.0;
const double kStartKm = 0.05;

// ---------------------------------------------------------------------------
// The landscape, in metres, from terms of latitude and of longitude (so that
// whole tiles are quick to make).

struct LatTerms
{
    double y;        // km north of the site
    double cosWave;  // cos(y / 5.1)
    double cos2y;    // cos(2y / 1.7)
    double sin2y;    // sin(2y / 1.7)
    double ridgeX;   // km east of the site of the north-south ridge
};

struct LonTerms
{
    double x;        // km east of the site
    double sinWave;  // sin(x / 7.3)
    double sinX;     // sin(x / 1.7)
    double cosX;     // cos(x / 1.7)
};

inline LatTerms ForLat(double lat)
{
    LatTerms t;
    t.y = (lat - kSiteLat) * 111.0;
    t.cosWave = std::cos(t.y / 5.1);
    t.cos2y = std::cos(2.0 * t.y / 1.7);
    t.sin2y = std::sin(2.0 * t.y / 1.7);
    t.ridgeX = 25.0 + 6.0 * std::sin(t.y / 9.0);
    return t;
}

inline LonTerms ForLon(double lon)
{
    LonTerms t;
    t.x = (lon - kSiteLon) * 92.7;
    t.sinWave = std::sin(t.x / 7.3);
    t.sinX = std::sin(t.x / 1.7);
    t.cosX = std::cos(t.x / 1.7);
    return t;
}

inline int Height(const LatTerms& a, const LonTerms& b)
{
    double h = 350.0 + 220.0 * b.sinWave * a.cosWave + 90.0 * (b.sinX * a.cos2y + b.cosX * a.sin2y);
    // A ridge 8 km wide running north-south, 25 km east of the site.
    const double r1 = 1.0 - std::fabs(b.x - a.ridgeX) / 4.0;
    if (r1 > 0.0)
        h += 900.0 * r1 * r1;
    // A ridge 6 km wide running east-west, 40 km south of the site.
    const double r2 = 1.0 - std::fabs(a.y + 40.0) / 3.0;
    if (r2 > 0.0)
        h += 700.0 * r2;
    // A coast 60 km east of the site, the sea beyond it.
    if (b.x > 60.0)
        h -= (b.x - 60.0) * 40.0;
    if (h < 0.0)
        h = 0.0;
    return static_cast<int>(std::lround(h));
}

// ---------------------------------------------------------------------------
// Data files

// The ITU-R grid: the landscape within 3 degrees of the site, 0 elsewhere.
inline bool WriteITURGrid(const wxString& path)
{
    std::vector<unsigned char> bytes(ITUR_TOPO_FILE_BYTES, 0);
    for (int r = 0; r < ITUR_TOPO_ROWS; ++r)
    {
        const double lat = 90.125 - r / 12.0;
        if (std::fabs(lat - kSiteLat) > 3.0)
            continue;
        const LatTerms a = ForLat(lat);
        for (int c = 0; c < ITUR_TOPO_COLS; ++c)
        {
            const double lon = -180.125 + c / 12.0;
            if (std::fabs(lon - kSiteLon) > 3.0)
                continue;
            const unsigned v = static_cast<uint16_t>(static_cast<int16_t>(Height(a, ForLon(lon))));
            const size_t at = 2 * (static_cast<size_t>(r) * ITUR_TOPO_COLS + c);
            bytes[at] = static_cast<unsigned char>(v & 0xFF);
            bytes[at + 1] = static_cast<unsigned char>(v >> 8);
        }
    }
    return WriteAll(path, bytes.data(), bytes.size());
}

// The SRTM tiles of the 3 x 3 cells around the site (enough for 100 km).
inline bool WriteTiles(const wxString& folder, int n)
{
    std::vector<unsigned char> bytes(static_cast<size_t>(n) * n * 2);
    std::vector<LonTerms> cols(n);
    for (int cellLat = -35; cellLat <= -33; ++cellLat)
        for (int cellLon = 150; cellLon <= 152; ++cellLon)
        {
            for (int col = 0; col < n; ++col)
                cols[col] = ForLon(cellLon + static_cast<double>(col) / (n - 1));
            size_t at = 0;
            for (int row = 0; row < n; ++row)
            {
                const LatTerms a = ForLat(cellLat + 1.0 - static_cast<double>(row) / (n - 1));
                for (int col = 0; col < n; ++col, at += 2)
                    PutBigEndian16(&bytes[at], Height(a, cols[col]));
            }
            const wxString name = HGTList::GetTileName(cellLat + 0.5, cellLon + 0.5) + ".hgt";
            if (!WriteAll(wxFileName(folder, name).GetFullPath(), bytes.data(), bytes.size()))
                return false;
        }
    return true;
}

// A TALISKA.BIN of full length that holds samples only around the site (the
// rest is a hole in the file and reads as 0 m).
inline bool WriteTaliska(const wxString& path)
{
    const long rowBytes = 34724;
    const long rows = 13761;
    const int fd = open(path.fn_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    bool ok = ftruncate(fd, static_cast<off_t>(rowBytes * rows)) == 0;
    const long firstCol = static_cast<long>((kSiteLon - 1.5 - 111.8) / 0.0025);
    const long lastCol = static_cast<long>((kSiteLon + 1.5 - 111.8) / 0.0025);
    const long firstRow = static_cast<long>((-9.8 - (kSiteLat + 1.2)) / 0.0025);
    const long lastRow = static_cast<long>((-9.8 - (kSiteLat - 1.2)) / 0.0025);
    std::vector<LonTerms> cols;
    for (long c = firstCol; c <= lastCol; ++c)
        cols.push_back(ForLon(111.8 + c * 0.0025));
    std::vector<unsigned char> bytes(2 * cols.size());
    for (long r = firstRow; ok && r <= lastRow; ++r)
    {
        const LatTerms a = ForLat(-9.8 - r * 0.0025);
        for (size_t i = 0; i < cols.size(); ++i)
            PutBigEndian16(&bytes[2 * i], Height(a, cols[i]));
        ok = pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(r * rowBytes + 2 * firstCol)) ==
             static_cast<ssize_t>(bytes.size());
    }
    return close(fd) == 0 && ok;
}

// ---------------------------------------------------------------------------
// The horizon job at the site, on `profile`, scanning to endKm.

inline void SetUpJob(WorkerThread& job, PathProfile* profile, int type, double endKm)
{
    job.demType = type;
    job.pathProfile = profile;
    job.lat = kSiteLat;
    job.lon = kSiteLon;
    job.siteAlt = kSiteAlt;
    job.antennaHeight = kAntennaHeight;
    job.startKm = kStartKm;
    job.endKm = endKm;
}
} // namespace bench
