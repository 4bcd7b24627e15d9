// The horizon job: one Execute from its settings to the horizon CSV and the
// peaks map, on a detached thread of its own, reporting its status, progress
// and closing message to the window that owns it.
#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <utility>
#include <vector>
#include <wx/log.h>
#include <wx/string.h>
#include <wx/thread.h>

#include "HorizonList.h"
#include "MapList.h"
#include "PathProfile.h"

class MainFrame;

// Sample step of the profiles of a horizon from a grid source, km.
const double PROFILE_STEP_KM = 0.02;

// The run's log target: every message logged on the job thread is kept as
// text (the closing message shows it), and the failures among them are
// counted, so that a step can tell whether it reported one. A failure is an
// error, except a warning that a writer reports as an error (its text begins
// "Warning:"): that file was written, and the record is kept as the warning
// it is.
class JobLog : public wxLogBuffer
{
public:
    int failures = 0;

    // Never shown by itself (the framework flushes a thread's log target
    // when it is replaced): the closing message carries the text.
    void Flush() override {}

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;
};

// The SRTM voids that a horizon from the tiles took as sea level, counted in
// azimuths: for each tile, the azimuths whose analysed profile met a void in
// it, and the azimuths on which the observer's own ground was a void.
class VoidTally
{
public:
    void Clear();
    // Counts the voids of one analysed profile, each tile once.
    void Add(const PathProfile& profile);
    // The lines of the closing message on the voids; empty when none was met.
    wxString Note() const;

private:
    std::map<wxString, int> tileAzimuths; // by tile file name (S34E151.hgt)
    int observerAzimuths = 0;
    std::vector<std::pair<int, int>> cells; // the tiles of the profile counted last
};

class WorkerThread : public wxThread
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // A detached thread for `frame` (may be null: the job then reports to
    // nobody and cannot be cancelled).
    explicit WorkerThread(MainFrame* frame);
    ~WorkerThread() override;

    void* Entry() override;
    void DoHorizonCalcs();
    // Publishes `message` and the percentage (clamped to 1..99) to the frame.
    void SetProgress(int percent);

    // ---- GIS horizons ----
    // Loads a GIS file that holds at least one record with an altitude.
    static bool LoadGISFile(MapList* list, wxString fileName);
    // The map point as seen from the site; elevation -90 and NO_DISTANCE
    // for a point that cannot be seen (a break, no altitude, not a
    // position, or less than 1 m from the site).
    HorizonPoint MakeHorizonPoint(MapPoint point);
    // Raises `horizon` with the points and lines of `gis`; false only for a
    // null pointer or an empty map, true also after a cancel.
    bool AddGISHorizon(MapList* gis, HorizonList* horizon);

    // ---- the horizon from a grid source ----
    // For azimuths 0 to 360 in whole degrees: the profile from the site to
    // `endKm` every 20 m, trimmed at `startKm`, analysed from `antennaHeight`
    // above its first point; one point per azimuth appended to `horizon`.
    // Stops before an azimuth when the source is not ready or the run is
    // cancelled, and at an azimuth whose profile the source stopped
    // answering for or that holds no sample beyond the observer's. Returns the number of points appended (361 when the
    // horizon is complete). The SRTM voids that the analysed profiles met
    // are counted in `voidTally`, from nothing.
    int AddDEMHorizon(HorizonList* horizon);

    // Empties the map lists and lets go of the colour data they share with
    // the program's colour constants (shared data whose count takes no
    // lock). Done while the window still waits for the job, so that deleting
    // the thread object afterwards, on the job's thread, touches nothing that
    // the window uses.
    void ReleaseMaps();

    // ---- settings, filled by the run control between construction and Run ----
    MainFrame* frame;
    int demType;
    wxString taliskaFolder;
    PathProfile* pathProfile;
    double lat, lon;        // degrees
    double startKm, endKm;  // scan range
    double siteAlt;         // m above mean sea level
    double antennaHeight;   // m above ground
    double observerHeight;  // siteAlt + antennaHeight, set when the run starts
    wxString obstructionsFile; // empty = none
    wxString contourFile;
    wxString csvFile;
    wxString peaksFile;     // empty = none
    wxString message;       // status text, and at the end the closing message
    double minStartKm;
    MapList obstructions;
    MapList contours;
    // The voids of the last horizon from a grid source.
    VoidTally voidTally;

    // ---- what the step timings read and where slow steps are told ----
    // The clock of the step timings (std::chrono::steady_clock::now).
    Clock clock;
    // The timing line of a step slower than 5 seconds: a desktop
    // notification through the frame (MainFrame::DoNotify, information
    // icon, 5 seconds).
    std::function<void(const wxString& line)> notifySlowStep;

    // How the run control starts a created job thread (wxThread::Run). A
    // test may put a start that fails in its place.
    static wxThreadError (*runThread)(WorkerThread* thread);

private:
    // The cancel poll: the frame's cancel flag, then whether the thread is
    // asked to end (asked only on the job's own thread).
    bool Cancelled();
    // Logs that the scan range cannot give a horizon.
    void ScanRangeError();
    // The header of the CSV and the peaks map.
    wxString MakeHeader(const HorizonList& horizon);
    // The lines of the closing message that name the SRTM tiles the run
    // took as sea level because their files cannot be read (empty if none).
    wxString SeaLevelTilesNote();
    // Adds the segment from a to b (a single point when they are the same)
    // when both ends can be seen above the horizontal.
    void AddGISSegment(HorizonList* horizon, const MapPoint& a, const MapPoint& b, const wxString& label);

    JobLog runLog;
};
