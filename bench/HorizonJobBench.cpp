// Time and memory of one whole horizon job, as Execute runs it: an SRTM run
// from 0.05 to 100 km on nine 1 arc-second tiles, the tiles read from their
// files during the run (a fresh elevation source each time), then the header
// with the magnetic declination and the CSV write. The job runs on a thread
// of its own and reports to no window.
//
// Reported per run: the whole job, the DEM loop (the tiles are read on their
// first use inside it) in ns per profile sample, the rest of the job, and
// the peak resident memory of the run beside the bytes of the tiles.
//
//   HorizonJobBench [runs] [tile-folder]
//
// runs defaults to 3. The tiles are made in a temporary folder, or in
// tile-folder, where they are kept (and used again when they are there). Each run is a process of its own (a fork), so that
// every run starts as Execute does in a freshly started program. Run it on
// one core: taskset -c 2 HorizonJobBench
#include "BenchLandscape.h"
#include "PathProfile.h"
#include "WorkerThread.h"
#include "wxHGTFile.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

using namespace bench;

namespace
{
const double kEndKm = 100.0;
const int kTiles = 9;

// A size in /proc/self/status ("VmHWM", the peak resident set since the
// last reset, or "VmRSS", the resident set), in bytes; 0 when the system
// does not tell.
long long StatusBytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, key.size() + 1, key + ":") == 0)
            return std::atoll(line.c_str() + key.size() + 1) * 1024;
    return 0;
}

// Starts a new peak: from now on the peak is the present resident set.
bool ResetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear);
}

// A log target that keeps nothing.
class Quiet : public wxLog
{
protected:
    void DoLogText(const wxString&) override {}
};

struct JobRun
{
    double seconds = 0.0;    // the whole job
    double demSeconds = 0.0; // its DEM loop
    long long peak = 0;      // peak resident bytes during the run
    long long base = 0;      // resident bytes before it
    size_t csvLines = 0;
    wxString message;
};

JobRun RunJob(const wxString& tiles, const wxString& csv)
{
    JobRun run;
    // A fresh source: every tile is read from its file during the run. (The
    // ITU-R grid is not in this program's folder; that is no concern here.)
    PathProfile* profile;
    {
        Quiet quiet;
        wxLog* const previous = wxLog::SetActiveTarget(&quiet);
        profile = new PathProfile();
        wxLog::SetActiveTarget(previous);
    }
    profile->SetHGTPath(tiles);

    WorkerThread* job = new WorkerThread(nullptr);
    SetUpJob(*job, profile, DEM_SRTM, kEndKm);
    job->csvFile = csv;
    // The job's own step clock, read here as well: each reading with the
    // status the job showed then.
    std::vector<std::pair<wxString, std::chrono::steady_clock::time_point>> readings;
    job->clock = [job, &readings]() {
        const auto now = std::chrono::steady_clock::now();
        readings.emplace_back(job->message, now);
        return now;
    };

    ResetPeak();
    run.base = StatusBytes("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    std::thread thread([job] { job->Entry(); });
    thread.join();
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peak = StatusBytes("VmHWM");
    run.message = job->message;
    for (size_t i = 1; i < readings.size(); ++i)
        if (readings[i].first == "Calculating Horizon from DEM...")
            run.demSeconds = std::chrono::duration<double>(readings[i].second - readings[i - 1].second).count();
    delete job;
    delete profile;

    std::ifstream in(csv.fn_str());
    for (std::string line; std::getline(in, line);)
        run.csvLines += !line.empty() && (std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '-');
    return run;
}
} // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    if (!init.IsOk())
        return 1;
    wxLog::SetActiveTarget(new wxLogStderr);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    const wxString temp = MakeTempFolder("horizonjobbench");
    if (temp.empty())
    {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    const bool keepTiles = argc > 2;
    const wxString tiles = keepTiles ? wxString(argv[2]) : wxFileName(temp, "srtm1").GetFullPath();
    wxFileName::Mkdir(tiles, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    bool haveTiles = keepTiles;
    for (int lat = -35; lat <= -33; ++lat)
        for (int lon = 150; lon <= 152; ++lon)
            haveTiles = haveTiles && wxFileName::GetSize(wxFileName(tiles, HGTList::GetTileName(lat + 0.5, lon + 0.5) +
                                                                            ".hgt")
                                                                   .GetFullPath()) == wxHGTFile::kOneSecondBytes;
    if (!haveTiles)
        std::printf("making nine 1 arc-second tiles in %s ...\n", static_cast<const char*>(tiles.utf8_str()));
    std::fflush(stdout);
    if (!haveTiles && !WriteTiles(tiles, wxHGTFile::kOneSecondSize))
    {
        std::fprintf(stderr, "cannot write the tiles\n");
        wxFileName::Rmdir(temp, wxPATH_RMDIR_RECURSIVE);
        return 1;
    }
    const long long tileBytes = static_cast<long long>(kTiles) * wxHGTFile::kOneSecondSize *
                                wxHGTFile::kOneSecondSize * 2;
    const long long samples = 361LL * (static_cast<long long>(std::floor(kEndKm / PROFILE_STEP_KM - 1e-9)) + 1);

    std::printf("SRTM 1\", site %.4f %.4f, %.2f to %.0f km, %lld profile samples, tiles %.1f MB\n", kSiteLat,
                kSiteLon, kStartKm, kEndKm, samples, tileBytes / 1e6);
    std::printf("%4s %9s %9s %8s %9s %10s %10s %11s %6s\n", "run", "job s", "DEM s", "ns/smp", "rest s", "base MB",
                "peak MB", "peak-tiles", "lines");
    int status = 0;
    const wxString csv = wxFileName(temp, "horizon.csv").GetFullPath();
    for (int r = 1; r <= runs; ++r)
    {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0)
        {
            const JobRun run = RunJob(tiles, csv);
            const bool complete = run.message.StartsWith("Calculations Completed.") && run.csvLines == 361;
            if (!complete)
                std::fprintf(stderr, "the job did not complete:\n%s\n",
                             static_cast<const char*>(run.message.utf8_str()));
            std::printf("%4d %9.3f %9.3f %8.1f %9.3f %10.1f %10.1f %11.1f %6zu\n", r, run.seconds, run.demSeconds,
                        run.demSeconds * 1e9 / static_cast<double>(samples), run.seconds - run.demSeconds,
                        run.base / 1e6, run.peak / 1e6, (run.peak - tileBytes) / 1e6, run.csvLines);
            std::fflush(stdout);
            _exit(complete ? 0 : 1);
        }
        int childStatus = 1;
        if (child < 0 || waitpid(child, &childStatus, 0) != child || !WIFEXITED(childStatus) ||
            WEXITSTATUS(childStatus) != 0)
            status = 1;
    }
    wxFileName::Rmdir(temp, wxPATH_RMDIR_RECURSIVE);
    return status;
}
