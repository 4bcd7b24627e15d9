// Time of the horizon loop of one job for each grid source: for azimuths 0 to
// 360 the far point, the profile every 20 m, the trim at 0.05 km and the
// analysis, exactly as the horizon job runs them.
//
// The data is made here, in a temporary folder: an ITU-R grid file, 1 and
// 3 arc-second SRTM tiles and a sparse TALISKA.BIN around a site at 33.5 S
// 151.5 E, all sampled from one synthetic landscape with real relief (waves,
// ridges, a coast). Every job runs once to fill the caches and is then timed
// several times; the median is reported. Each job's horizon is written as a
// CSV ("azimuth,angle,distance") so that runs can be compared, and a hash of
// the exact results is printed.
//
//   HorizonBench [csv-folder] [runs] [source]
//
// runs defaults to 5; source (ITU-R, SRTM-1, SRTM-3 or Taliska) times that
// source alone.
//
// The Taliska source needs libQUILDORN.so next to this program (the build
// puts it there).
#include "BenchSupport.h"
#include "ITURTopo.h"
#include "PathProfile.h"
#include "World.h"
#include "wxHGTFile.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

// Every allocation through operator new is counted, so that a job shows how
// many it makes.
namespace
{
std::atomic<long long> allocations{0};
}

// Kept out of line, so that the compiler does not pair a malloc inlined
// from here with a delete elsewhere.
__attribute__((noinline)) void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

__attribute__((noinline)) void operator delete(void* p) noexcept
{
    std::free(p);
}

__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace
{
const double kSiteLat = -33.5;
const double kSiteLon = 151.5;
const double kSiteAlt = 120.0;
const double kAntennaHeight = 10.0;
const double kStartKm = 0.05;
const double kStepKm = 0.02;
const double kDegPerRad = 57.29577951308238;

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

LatTerms ForLat(double lat)
{
    LatTerms t;
    t.y = (lat - kSiteLat) * 111.0;
    t.cosWave = std::cos(t.y / 5.1);
    t.cos2y = std::cos(2.0 * t.y / 1.7);
    t.sin2y = std::sin(2.0 * t.y / 1.7);
    t.ridgeX = 25.0 + 6.0 * std::sin(t.y / 9.0);
    return t;
}

LonTerms ForLon(double lon)
{
    LonTerms t;
    t.x = (lon - kSiteLon) * 92.7;
    t.sinWave = std::sin(t.x / 7.3);
    t.sinX = std::sin(t.x / 1.7);
    t.cosX = std::cos(t.x / 1.7);
    return t;
}

int Height(const LatTerms& a, const LonTerms& b)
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
bool WriteITURGrid(const wxString& path)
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
    return bench::WriteAll(path, bytes.data(), bytes.size());
}

// The SRTM tiles of the 3 x 3 cells around the site (enough for 100 km).
bool WriteTiles(const wxString& folder, int n)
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
                    bench::PutBigEndian16(&bytes[at], Height(a, cols[col]));
            }
            const wxString name = HGTList::GetTileName(cellLat + 0.5, cellLon + 0.5) + ".hgt";
            if (!bench::WriteAll(wxFileName(folder, name).GetFullPath(), bytes.data(), bytes.size()))
                return false;
        }
    return true;
}

// A TALISKA.BIN of full length that holds samples only around the site (the
// rest is a hole in the file and reads as 0 m).
bool WriteTaliska(const wxString& path)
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
            bench::PutBigEndian16(&bytes[2 * i], Height(a, cols[i]));
        ok = pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(r * rowBytes + 2 * firstCol)) ==
             static_cast<ssize_t>(bytes.size());
    }
    return close(fd) == 0 && ok;
}

// ---------------------------------------------------------------------------
// The job

struct HorizonResult
{
    double azimuth;
    double angle;    // degrees
    double distance; // km
};

struct JobRun
{
    double seconds = 0.0;
    long long samples = 0;     // points looked up (the profiles before the trim)
    long long allocations = 0; // operator new calls during the job
    std::vector<HorizonResult> horizon;
};

// The grid-source loop of the horizon job.
JobRun RunJob(PathProfile& profile, int type, double endKm)
{
    JobRun run;
    run.horizon.reserve(361);
    const long long allocationsBefore = allocations.load();
    const auto start = std::chrono::steady_clock::now();
    for (int az = 0; az <= 360; ++az)
    {
        if (!profile.IsDEMReady(type))
            break;
        double farLat, farLon, back;
        CWorld::VincentyDirect(kSiteLat, kSiteLon, az, endKm, farLat, farLon, back);
        profile.stepOverride = kStepKm;
        profile.BuildProfile(kSiteLat, kSiteLon, type, farLat, farLon, kSiteAlt, ALT_NO_DATA);
        run.samples += static_cast<long long>(profile.size());
        profile.TrimStart(kStartKm);
        profile.txAntennaHeight = kAntennaHeight;
        profile.rxAntennaHeight = 0.0;
        profile.AnalyseProfile();
        run.horizon.push_back({static_cast<double>(az), profile.horizonAngle / 1000.0 * kDegPerRad,
                               profile.horizonDistance});
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.allocations = allocations.load() - allocationsBefore;
    return run;
}

// FNV-1a over the bits of the results.
uint64_t Hash(const std::vector<HorizonResult>& horizon)
{
    uint64_t h = 1469598103934665603ULL;
    for (const HorizonResult& p : horizon)
        for (double v : {p.azimuth, p.angle, p.distance})
        {
            uint64_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            for (int i = 0; i < 8; ++i)
            {
                h ^= (bits >> (8 * i)) & 0xFF;
                h *= 1099511628211ULL;
            }
        }
    return h;
}

bool WriteCSV(const wxString& path, const std::vector<HorizonResult>& horizon)
{
    FILE* out = std::fopen(path.fn_str(), "wb");
    if (!out)
        return false;
    for (const HorizonResult& p : horizon)
        std::fprintf(out, "%.2f,%.2f,%.2f\n", p.azimuth, p.angle, p.distance);
    return std::fclose(out) == 0;
}

struct Source
{
    const char* name;
    int type;
    wxString folder; // tile folder or Taliska folder
};

bool MakeCurrent(PathProfile& profile, const Source& source)
{
    switch (source.type)
    {
    case DEM_SRTM:
        return profile.SetHGTPath(source.folder);
    case DEM_TALISKA:
        profile.Reset();
        return profile.LoadDEM(source.folder);
    default:
        profile.Reset();
        return profile.IsDEMReady(DEM_ITUR);
    }
}
} // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    if (!init.IsOk())
        return 1;
    wxLog::SetActiveTarget(new wxLogStderr);

    const wxString temp = bench::MakeTempFolder("horizonbench");
    if (temp.empty())
    {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    const wxString csvFolder = argc > 1 ? wxString(argv[1]) : temp;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::string only = argc > 3 ? argv[3] : "";
    if (!wxFileName::DirExists(csvFolder) && !wxFileName::Mkdir(csvFolder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
    {
        std::fprintf(stderr, "cannot create %s\n", static_cast<const char*>(csvFolder.utf8_str()));
        return 1;
    }

    std::printf("making the data in %s ...\n", static_cast<const char*>(temp.utf8_str()));
    std::fflush(stdout);
    const wxString gridPath = wxFileName(temp, ITUR_TOPO_FILE_NAME).GetFullPath();
    const wxString srtm1 = wxFileName(temp, "srtm1").GetFullPath();
    const wxString srtm3 = wxFileName(temp, "srtm3").GetFullPath();
    const wxString taliska = wxFileName(temp, "taliska").GetFullPath();
    wxFileName::Mkdir(srtm1);
    wxFileName::Mkdir(srtm3);
    wxFileName::Mkdir(taliska);
    if (!WriteITURGrid(gridPath) || !WriteTiles(srtm1, wxHGTFile::kOneSecondSize) ||
        !WriteTiles(srtm3, wxHGTFile::kThreeSecondSize) ||
        !WriteTaliska(wxFileName(taliska, "TALISKA.BIN").GetFullPath()))
    {
        std::fprintf(stderr, "cannot write the data\n");
        wxFileName::Rmdir(temp, wxPATH_RMDIR_RECURSIVE);
        return 1;
    }
    if (!TopoGrid.LoadTopo(gridPath))
    {
        wxFileName::Rmdir(temp, wxPATH_RMDIR_RECURSIVE);
        return 1;
    }

    int status = 0;
    {
        PathProfile profile;
        const Source sources[] = {
            {"ITU-R", DEM_ITUR, wxString()},
            {"SRTM-1", DEM_SRTM, srtm1},
            {"SRTM-3", DEM_SRTM, srtm3},
            {"Taliska", DEM_TALISKA, taliska},
        };
        std::printf("site %.4f %.4f, antenna %.1f m, step %.2f km, from %.2f km, median of %d runs\n",
                    kSiteLat, kSiteLon, kAntennaHeight, kStepKm, kStartKm, runs);
        std::printf("%-8s %6s %10s %10s %8s %8s %12s  %s\n", "source", "km", "samples", "s/job", "ns/smp",
                    "min ns", "allocs/job", "hash");
        for (const Source& source : sources)
        {
            if (!only.empty() && only != source.name)
                continue;
            for (double endKm : {50.0, 100.0})
            {
                if (!MakeCurrent(profile, source))
                {
                    std::printf("%-8s %6.0f  (source not ready)\n", source.name, endKm);
                    status = 2;
                    continue;
                }
                RunJob(profile, source.type, endKm); // fills the caches
                std::vector<double> seconds;
                JobRun run;
                for (int r = 0; r < runs; ++r)
                {
                    run = RunJob(profile, source.type, endKm);
                    seconds.push_back(run.seconds);
                }
                std::sort(seconds.begin(), seconds.end());
                const double median = seconds[seconds.size() / 2];
                const wxString csv = wxFileName(csvFolder, wxString::Format("horizon-%s-%.0fkm.csv", source.name,
                                                                            endKm))
                                         .GetFullPath();
                if (!WriteCSV(csv, run.horizon))
                    status = 1;
                std::printf("%-8s %6.0f %10lld %10.4f %8.1f %8.1f %12lld  %016llx\n", source.name, endKm,
                            run.samples, median, median * 1e9 / static_cast<double>(run.samples),
                            seconds.front() * 1e9 / static_cast<double>(run.samples), run.allocations,
                            static_cast<unsigned long long>(Hash(run.horizon)));
                std::fflush(stdout);
            }
        }
        std::printf("horizons written to %s\n", static_cast<const char*>(csvFolder.utf8_str()));
    }

    // The data goes; the temporary folder stays when it holds the horizons.
    wxRemoveFile(gridPath);
    for (const wxString& folder : {srtm1, srtm3, taliska})
        wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    if (csvFolder != temp)
        wxFileName::Rmdir(temp);
    return status;
}
