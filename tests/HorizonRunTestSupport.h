// Helpers of the horizon job and run-control tests: a flat SRTM landscape
// around the test site, GIS points placed from the site, the horizon CSV as
// lines, waiting for a job, holding a job at a chosen moment, and the
// threads of the process.
#pragma once
#include "CNumber.h"
#include "MainFrame.h"
#include "PathProfileTestSupport.h"
#include "TestSupport.h"
#include "World.h"
#include "WorkerThread.h"

#include <dirent.h>
#include <functional>
#include <string>
#include <vector>
#include <wx/stopwatch.h>
#include <wx/utils.h>

namespace horizontest
{
// The site of the tests: in the SRTM cell S34E151, on flat ground 100 m
// above sea level.
const double kLat = -33.5;
const double kLon = 151.5;
const double kGround = 100.0;
const double kAntenna = 10.0;
const double kEndKm = 5.0;
// The horizon of flat ground at kGround from kAntenna above it, scanned to
// kEndKm: the far end of every profile, a little below the horizontal.
const char* const kFlatElevation = "-0.13";

// A folder of SRTM tiles: S34E151.hgt (3 arc-seconds), flat at kGround.
inline void WriteFlatTile(const TempDir& dir, const wxString& name = "S34E151.hgt")
{
    dir.Write(name, TileBytes(1201, Flat(static_cast<int>(kGround))));
}

// The position `km` from the site along `azimuth`, as a maplist data line
// "lat,lon,alt,name".
inline std::string PointAt(double azimuth, double km, double alt, const std::string& name = "")
{
    double lat, lon, back;
    CWorld::VincentyDirect(kLat, kLon, azimuth, km, lat, lon, back);
    std::string line = FormatC("%.9f,%.9f,%g", lat, lon, alt);
    if (!name.empty())
        line += "," + name;
    return line + "\n";
}

// The horizon CSV file: its bytes and its lines (split at CR LF, the BOM
// removed).
struct CsvFile
{
    explicit CsvFile(const wxString& path) : bytes(ReadBytes(path))
    {
        std::string text = bytes.compare(0, 3, kBOM) == 0 ? bytes.substr(3) : bytes;
        size_t at = 0;
        while (at < text.size())
        {
            size_t end = text.find("\r\n", at);
            if (end == std::string::npos)
                end = text.size();
            lines.push_back(text.substr(at, end - at));
            at = end + 2;
        }
    }
    bool HasBOM() const { return bytes.compare(0, 3, kBOM) == 0; }
    // Every line feed follows a carriage return.
    bool OnlyCRLF() const
    {
        for (size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
                return false;
        return true;
    }
    // The header lines (those starting "//").
    std::vector<std::string> Header() const
    {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (l.compare(0, 2, "//") == 0)
                out.push_back(l);
        return out;
    }
    // The point lines "azimuth,elevation,label".
    std::vector<std::string> Points() const
    {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (!l.empty() && l.compare(0, 2, "//") != 0)
                out.push_back(l);
        return out;
    }
    // The elevation and label at a whole azimuth ("" when there is none).
    std::string At(int azimuth) const
    {
        const std::string key = FormatC("%d.00,", azimuth);
        for (const std::string& l : Points())
            if (l.compare(0, key.size(), key) == 0)
                return l.substr(key.size());
        return std::string();
    }

    std::string bytes;
    std::vector<std::string> lines;
};

// A job of `frame` that looks from the test site (kGround, kAntenna) over
// 0.05 to kEndKm into `csvFile`, with the frame's profile. The caller makes
// the source ready and fills in the rest.
inline WorkerThread* NewSiteJob(MainFrame* frame, int demType, const wxString& csvFile)
{
    WorkerThread* job = new WorkerThread(frame);
    job->demType = demType;
    job->pathProfile = &frame->pathProfile;
    job->lat = kLat;
    job->lon = kLon;
    job->siteAlt = kGround;
    job->antennaHeight = kAntenna;
    job->startKm = 0.05;
    job->endKm = kEndKm;
    job->csvFile = csvFile;
    return job;
}

// Waits (without handling events) until `done` holds, at most `ms`.
inline bool WaitUntil(const std::function<bool()>& done, long ms = 60000)
{
    return PollUntil(done, ms, [] { wxMilliSleep(2); });
}

// Waits until the job shows `status` with a percentage in min..max, then
// runs `action` while the job is held at its next report (the message lock
// is held meanwhile, so the job cannot get past that report). False when
// the job got beyond that point first.
inline bool AtProgress(MainFrame* frame, const wxString& status, int min, int max,
                       const std::function<void()>& action)
{
    wxStopWatch watch;
    while (watch.Time() < 60000)
    {
        {
            wxCriticalSectionLocker messageHeld(frame->messageLock);
            int percent;
            {
                wxCriticalSectionLocker progressHeld(frame->progressLock);
                percent = frame->progressPercent;
            }
            if (frame->workerMessage == status && percent >= min)
            {
                if (percent > max)
                    return false;
                action();
                return true;
            }
        }
        if (!frame->IsWorkerRunning())
            return false;
        wxMilliSleep(1);
    }
    return false;
}

// Sets the frame's cancel flag (the caller may hold the message lock).
inline void RequestCancel(MainFrame* frame)
{
    wxCriticalSectionLocker cancelHeld(frame->cancelLock);
    frame->cancelRequested = true;
}

// The threads of this process.
inline int ThreadCount()
{
    int n = 0;
    if (DIR* dir = opendir("/proc/self/task"))
    {
        while (struct dirent* entry = readdir(dir))
            n += entry->d_name[0] != '.';
        closedir(dir);
    }
    return n;
}

// Waits until the process has no more threads than `count` (a job thread
// that ended has gone).
inline bool ThreadsBackTo(int count)
{
    return WaitUntil([count] { return ThreadCount() <= count; }, 5000);
}
} // namespace horizontest
