// Time of the horizon loop of one job for each grid source: for azimuths 0 to
// 360 the far point, the profile every 20 m, the trim at 0.05 km and the
// analysis. The loop timed is the horizon job's own
// (WorkerThread::AddDEMHorizon), run on a job that reports to no window.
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
#include "BenchLandscape.h"
#include "ITURTopo.h"
#include "PathProfile.h"
#include "WorkerThread.h"
#include "wxHGTFile.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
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
using namespace bench;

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

// The grid-source loop of the horizon job, on a job that reports to no
// window.
JobRun RunJob(PathProfile& profile, int type, double endKm)
{
    JobRun run;
    WorkerThread job(nullptr);
    SetUpJob(job, &profile, type, endKm);
    HorizonList horizon;
    const long long allocationsBefore = allocations.load();
    const auto start = std::chrono::steady_clock::now();
    const int points = job.AddDEMHorizon(&horizon);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.allocations = allocations.load() - allocationsBefore;
    // Each profile: its first point, one every step short of the far point
    // (the geodesic comes out a hair shorter than endKm), and the far point.
    run.samples = static_cast<long long>(points) *
                  (static_cast<long long>(std::floor(endKm / PROFILE_STEP_KM - 1e-9)) + 1);
    for (const HorizonPoint& p : horizon)
        run.horizon.push_back({p.azimuth, p.elevation, p.distance});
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
                    kSiteLat, kSiteLon, kAntennaHeight, PROFILE_STEP_KM, kStartKm, runs);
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
