#include "WorkerThread.h"

#include "CNumber.h"
#include "ITURTopo.h"
#include "LogHelper.h"
#include "MagneticDeclination.h"
#include "MainApp.h"
#include "MainFrame.h"
#include "NumericRoutines.h"
#include "Platform.h"
#include "World.h"
#include "vmxFileCommon.h"

#include <algorithm>
#include <cmath>
#include <locale.h>
#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/icon.h>

namespace
{
// A step that takes longer is announced by a desktop notification.
const double SLOW_STEP_SECONDS = 5.0;
const int NOTIFY_SECONDS = 5;
const double DEGREES_PER_RADIAN = 57.29577951308238;
// Degrees of azimuth per percent of progress.
const double AZIMUTH_PER_PERCENT = 3.6;
// The magnetic model is asked for no later year.
const double LATEST_MAGNETIC_YEAR = 2025.0;
// Azimuths of a horizon from a grid source: 0 to 360, both included.
const int HORIZON_POINTS = 361;
// A GIS point nearer to the site than this (the site's own mast) has no
// direction or elevation worth the name.
const double NEAREST_GIS_POINT_KM = 0.001;

// The time of the run and of its current step.
class StepTimes
{
public:
    explicit StepTimes(const WorkerThread::Clock& clock) : clock(clock), start(clock()), mark(start) {}

    // Seconds since the last mark, which is renewed.
    double Lap()
    {
        const auto now = clock();
        const double seconds = Seconds(now - mark);
        mark = now;
        return seconds;
    }
    void Renew() { mark = clock(); }
    double Total() { return Seconds(clock() - start); }

private:
    static double Seconds(std::chrono::steady_clock::duration d)
    {
        return std::chrono::duration<double>(d).count();
    }

    const WorkerThread::Clock& clock;
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point mark;
};

// The local date and time as "%c" writes it in the user's locale (the one
// that the environment names). The locale is set on this thread only, for
// this text only: the process locale, which the window and every number
// the program writes rely on, never changes.
wxString LocalDateText(const wxDateTime& when)
{
    const locale_t user = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    if (!user)
        return when.Format("%c");
    const locale_t previous = uselocale(user);
    const wxString text = when.Format("%c");
    uselocale(previous);
    freelocale(user);
    return text;
}

// The program's version text (empty outside the program, as in a benchmark).
wxString VersionText()
{
    const MainApp* app = dynamic_cast<const MainApp*>(wxApp::GetInstance());
    return app ? app->versionText : wxString();
}

// A position with an altitude: the only kind of map point that can be seen
// from the site, and the only kind that joins a line to the next point.
bool HasAltitudeAt(const MapPoint& point)
{
    return point.type != MP_BREAK && point.lat >= -90.0 && point.alt > ALT_NO_DATA;
}

// "1 azimuth", "5 azimuths".
wxString AzimuthCount(int count)
{
    return wxFormatC("%d", count) + (count == 1 ? " azimuth" : " azimuths");
}

bool Usable(const MapPoint& point)
{
    return point.type == MP_CIRCLE || HasAltitudeAt(point);
}

// Whether a profile from the site to endKm, trimmed at startKm (0 < startKm
// < endKm, both finite), can give a horizon: its samples lie every
// PROFILE_STEP_KM, the observer stands on the first one at or beyond the
// start, and another must come before the far end. (A geodesic that comes
// out a hair short of endKm can still leave no room; the loop finds that.)
bool ScanHasRoom(double startKm, double endKm)
{
    double first = std::max(1.0, std::ceil(startKm / PROFILE_STEP_KM));
    while (first * PROFILE_STEP_KM < startKm)
        first += 1.0;
    while (first > 1.0 && (first - 1.0) * PROFILE_STEP_KM >= startKm)
        first -= 1.0;
    return first <= std::floor(endKm / PROFILE_STEP_KM) - 1.0;
}
} // namespace

void JobLog::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info)
{
    wxString warning;
    if (level <= wxLOG_Error && msg.StartsWith("Warning:", &warning))
    {
        // The buffer writes the level in front: "Warning: " once.
        warning.Trim(false);
        wxLogBuffer::DoLogRecord(wxLOG_Warning, warning, info);
        return;
    }
    if (level <= wxLOG_Error)
        ++failures;
    wxLogBuffer::DoLogRecord(level, msg, info);
}

wxThreadError (*WorkerThread::runThread)(WorkerThread* thread) = [](WorkerThread* thread) {
    return thread->Run();
};

WorkerThread::WorkerThread(MainFrame* frame)
    : wxThread(wxTHREAD_DETACHED), frame(frame), demType(DEM_ITUR), pathProfile(nullptr), lat(-34.0),
      lon(151.0), startKm(0.05), endKm(50.0), siteAlt(0.0), antennaHeight(0.0), observerHeight(0.0),
      minStartKm(0.05), clock(&std::chrono::steady_clock::now)
{
    notifySlowStep = [this](const wxString& line) {
        if (this->frame)
            this->frame->DoNotify(line, wxICON_INFORMATION, NOTIFY_SECONDS);
    };
}

WorkerThread::~WorkerThread() = default;

void* WorkerThread::Entry()
{
    // Everything logged on this thread during the run is collected and
    // reaches the user through the closing message.
    wxLog* const previousLog = wxLog::SetThreadActiveTarget(&runLog);

    if (pathProfile && !csvFile.empty())
        DoHorizonCalcs();
    else
        LOG_ERROR("WorkerThread::Entry", "Error - no path or filename?\n");

    // A run that ended with a message of its own and reported no failure
    // has only warnings, if anything, to add to it.
    const bool warningsOnly = !message.empty() && runLog.failures == 0;
    const wxString logged = runLog.GetBuffer();
    if (!logged.empty())
    {
        if (message.empty())
            message = "Errors occurred during processing.";
        message = message + "\n\n" + logged;
    }

    ReleaseMaps();
    if (frame)
    {
        {
            wxCriticalSectionLocker messageHeld(frame->messageLock);
            frame->workerMessage = message;
            frame->workerWarningsOnly = warningsOnly;
            wxCriticalSectionLocker progressHeld(frame->progressLock);
            frame->progressPercent = 100;
        }
        wxThreadEvent finished(wxEVT_THREAD, MainFrame::ID_WORKER_EVENT);
        finished.SetInt(-1);
        wxQueueEvent(frame, finished.Clone());
        // The last thing done with the frame: from here on it may go.
        frame->SetWorkerRunning(false);
    }

    wxLog::SetThreadActiveTarget(previousLog);
    return nullptr;
}

void WorkerThread::ReleaseMaps()
{
    for (MapList* map : {&obstructions, &contours})
    {
        map->clear();
        map->styles.clear();
        map->hub = MapPoint();
        map->defaultColour = map->lineColour = map->labelColour = map->polyColour = wxColour();
    }
}

bool WorkerThread::Cancelled()
{
    if (frame)
    {
        wxCriticalSectionLocker lock(frame->cancelLock);
        if (frame->cancelRequested)
            return true;
    }
    return wxThread::This() == this && TestDestroy();
}

void WorkerThread::SetProgress(int percent)
{
    if (percent >= 100)
        percent = 99;
    else if (percent <= 0)
        percent = 1;
    if (!frame)
        return;
    const wxString text = message;
    wxCriticalSectionLocker messageHeld(frame->messageLock);
    frame->workerMessage = text;
    wxCriticalSectionLocker progressHeld(frame->progressLock);
    frame->progressPercent = percent;
}

void WorkerThread::DoHorizonCalcs()
{
    HorizonList horizon;
    wxString timings;
    bool ok = true;

    message = "Loading...";
    SetProgress(0);
    observerHeight = siteAlt + antennaHeight;
    startKm = std::max(startKm, minStartKm);
    StepTimes steps(clock);

    // A finished step: its timing line, also as a notification when slow.
    const auto timed = [&](const char* step, const char* end) {
        const double seconds = steps.Lap();
        const wxString line = wxString(step) + ": " + wxFormatC("%4.1f", seconds) + " seconds." + end;
        timings += line;
        if (seconds > SLOW_STEP_SECONDS && notifySlowStep)
            notifySlowStep(line);
    };

    // ---- the inputs ----
    if (demType < DEM_ITUR || demType > DEM_CONTOURS)
    {
        LOG_ERROR("WorkerThread::DoHorizonCalcs", "Unknown Digital Elevation Model %i.", demType);
        ok = false;
    }
    else if (demType == DEM_CONTOURS)
    {
        if (contourFile.empty())
        {
            LOG_ERROR("WorkerThread::DoHorizonCalcs", "Contour data file name was not provided.");
            ok = false;
        }
    }
    else
    {
        if (demType == DEM_TALISKA && taliskaFolder.empty())
        {
            LOG_ERROR("WorkerThread::DoHorizonCalcs", "Path to TALISKA Digital Elevation Files was not provided.");
            ok = false;
        }
        else if (demType == DEM_TALISKA && !pathProfile->libraryLinked)
        {
            LOG_ERROR("WorkerThread::DoHorizonCalcs",
                      "The %s source is unavailable: the Quildorn library is not linked.",
                      DEMTypeNames[DEM_TALISKA]);
            ok = false;
        }
        if (demType == DEM_SRTM && !pathProfile->IsDEMReady(DEM_SRTM))
        {
            LOG_ERROR("WorkerThread::DoHorizonCalcs", "Path to SRTM .hgt Digital Elevation Files was not set up.");
            ok = false;
        }
        if (demType == DEM_ITUR && !TopoGrid.loaded)
        {
            LOG_ERROR("WorkerThread::DoHorizonCalcs",
                      "The ITU-R topography file %s is not loaded: the %s source gives no heights.",
                      ITUR_TOPO_FILE_NAME, DEMTypeNames[DEM_ITUR]);
            ok = false;
        }
        // Every profile would be empty, or the horizon would be that of
        // nothing: refused before anything runs.
        if (!(std::isfinite(endKm) && endKm > 0.0 && startKm < endKm && ScanHasRoom(startKm, endKm)))
        {
            ScanRangeError();
            ok = false;
        }
    }
    steps.Renew();

    // ---- the GIS files ----
    const auto load = [&](MapList* list, const wxString& fileName, const char* status, int percent,
                          const char* step) {
        message = status;
        SetProgress(percent);
        ok = LoadGISFile(list, fileName);
        if (ok)
            timed(step, "\n");
        else
            steps.Renew();
    };
    if (ok && !obstructionsFile.empty())
        load(&obstructions, obstructionsFile, "Loading Obstructions file...", 5, "Load and Parse Obstructions OK");
    if (ok && demType == DEM_CONTOURS && !contourFile.empty())
        load(&contours, contourFile, "Loading Contours file...\nThis may take some time.\n", 10,
             "Load and Parse Contours OK");

    // ---- the horizon ----
    if (ok && !Cancelled())
    {
        if (demType == DEM_CONTOURS)
        {
            message = "Calculating Horizon from Contours...";
            SetProgress(0);
            if (!contours.empty())
                ok = AddGISHorizon(&contours, &horizon);
            if (ok && !Cancelled())
                timed("Calculated Contours OK", "\n");
        }
        else
        {
            if (demType == DEM_TALISKA)
                ok = pathProfile->LoadDEM(taliskaFolder);
            else if (demType == DEM_ITUR)
                pathProfile->Reset();
            if (ok)
            {
                message = "Calculating Horizon from DEM...";
                SetProgress(0);
                const int points = AddDEMHorizon(&horizon);
                if (!Cancelled())
                {
                    // A range too short to hold a sample beyond the observer's.
                    if (points < HORIZON_POINTS && pathProfile->IsDEMReady(demType) && pathProfile->size() < 2)
                    {
                        ScanRangeError();
                        ok = false;
                    }
                    else if (points < HORIZON_POINTS)
                    {
                        // Part of a horizon is no horizon: nothing is saved.
                        LOG_ERROR("WorkerThread::DoHorizonCalcs",
                                  "The %s source stopped giving heights at azimuth %i.\n"
                                  "The horizon is incomplete and was not saved.",
                                  DEMTypeNames[demType], points);
                        ok = false;
                    }
                    else
                        timed("Calculated DEM OK", "\n");
                }
            }
        }

        if (ok && !Cancelled() && !obstructions.empty())
        {
            message = "Calculating Obstructions...";
            SetProgress(0);
            ok = AddGISHorizon(&obstructions, &horizon);
            if (ok && !Cancelled())
                timed("Calculated Obstructions OK", "");
        }
    }

    // ---- the end ----
    message.clear();
    if (Cancelled())
    {
        message = "Calculation terminated before completion.\n" + timings;
        return;
    }
    if (!ok)
        return;

    steps.Renew();
    message = "Saving...";
    SetProgress(99);
    const wxString header = MakeHeader(horizon);
    // The writers report their failures; a file that logged one was not saved.
    wxString unsaved;
    int failuresBefore = runLog.failures;
    horizon.SaveFile(csvFile, header);
    if (runLog.failures != failuresBefore)
        unsaved += "Horizon CSV file not saved: " + csvFile + "\n";
    if (!peaksFile.empty())
    {
        failuresBefore = runLog.failures;
        // The chooser compares the two names before the CSV exists; on a
        // disk that ignores letter case ("Site.csv" and "site.csv"), or
        // through a link, they can still turn out to be one file now.
        if (wxFileName::FileExists(csvFile) && SameFile(csvFile, peaksFile))
            LOG_ERROR("WorkerThread::DoHorizonCalcs",
                      "The horizon peaks map cannot be saved in the horizon CSV file:\n%s\n"
                      "The horizon CSV file was kept and no peaks map was written.",
                      peaksFile);
        else
            horizon.MakePeaksMap(lat, lon, siteAlt).SaveData(peaksFile, header);
        if (runLog.failures != failuresBefore)
            unsaved += "Horizon peaks map not saved: " + peaksFile + "\n";
    }
    message = (unsaved.empty() ? wxString("Calculations Completed.\n") : unsaved) + SeaLevelTilesNote() +
              voidTally.Note() + "Total elapsed time: " + wxFormatC("%4.1f", steps.Total()) + " seconds.\n" +
              timings;
}

void VoidTally::Clear()
{
    tileAzimuths.clear();
    observerAzimuths = 0;
}

void VoidTally::Add(const PathProfile& profile)
{
    const std::vector<VoidSample>& voids = profile.Voids();
    if (voids.empty())
        return;
    cells.clear();
    for (const VoidSample& v : voids)
    {
        const std::pair<int, int> cell(v.cellLat, v.cellLon);
        if (std::find(cells.begin(), cells.end(), cell) == cells.end())
            cells.push_back(cell);
    }
    for (const std::pair<int, int>& cell : cells)
        ++tileAzimuths[HGTList::TileFileName(cell.first, cell.second)];
    if (profile.ObserverOnVoid())
        ++observerAzimuths;
}

wxString VoidTally::Note() const
{
    if (tileAzimuths.empty())
        return wxString();
    wxString note = "SRTM voids taken as sea level because the tiles hold no height there:\n";
    for (const auto& [tile, azimuths] : tileAzimuths)
        note += TileLine(tile, "voids on " + AzimuthCount(azimuths));
    if (observerAzimuths > 0)
        note += "The observer's ground was a void on " + AzimuthCount(observerAzimuths) +
                ", so on those the observer stood at sea level plus the antenna height.\n";
    return note;
}

wxString WorkerThread::SeaLevelTilesNote()
{
    if (demType != DEM_SRTM || !pathProfile)
        return wxString();
    const std::vector<UnreadableTile> tiles = pathProfile->hgtList.UnreadableTilesUsed();
    if (tiles.empty())
        return wxString();
    return "SRTM tiles taken as sea level because they cannot be read:\n" + UnreadableTileLines(tiles);
}

int WorkerThread::AddDEMHorizon(HorizonList* horizon)
{
    if (!pathProfile || !horizon)
        return 0;
    PathProfile& profile = *pathProfile;
    voidTally.Clear();
    int added = 0;
    for (int az = 0; az < HORIZON_POINTS; ++az)
    {
        if (!profile.IsDEMReady(demType) || Cancelled())
            break;
        double farLat, farLon, backAzimuth;
        CWorld::VincentyDirect(lat, lon, az, endKm, farLat, farLon, backAzimuth);
        profile.stepOverride = PROFILE_STEP_KM;
        profile.BuildProfile(lat, lon, demType, farLat, farLon, siteAlt, ALT_NO_DATA);
        // The source stopped answering part way along this profile.
        if (!profile.IsDEMReady(demType))
            break;
        profile.TrimStart(startKm);
        // The observer's sample and at least one more, or no horizon.
        if (profile.size() < 2)
            break;
        profile.txAntennaHeight = antennaHeight;
        profile.rxAntennaHeight = 0.0;
        profile.AnalyseProfile();
        voidTally.Add(profile);

        HorizonPoint point;
        point.azimuth = az;
        point.elevation = profile.horizonAngle / 1000.0 * DEGREES_PER_RADIAN;
        point.distance = profile.horizonDistance;
        horizon->push_back(point);
        ++added;
        SetProgress(static_cast<int>(std::floor(az / AZIMUTH_PER_PERCENT)));
    }
    return added;
}

void WorkerThread::ScanRangeError()
{
    LOG_ERROR("WorkerThread::DoHorizonCalcs",
              "The DEM scan from %s km to %s km cannot give a horizon.\n"
              "The end must be a positive number beyond the start (which is at least %s km), "
              "with room for a profile sample between them.",
              wxFormatC("%g", startKm), wxFormatC("%g", endKm), wxFormatC("%g", minStartKm));
}

wxString WorkerThread::MakeHeader(const HorizonList& horizon)
{
    const wxDateTime now = wxDateTime::Now();
    wxString header = "File Created by " + VersionText() + ", " + LocalDateText(now) + "\n";
    header += "Site Lat: " + NumToString(lat, 6) + ", Long: " + NumToString(lon, 6) + ", Alt: " +
              NumToString(siteAlt, 2) + " m, Antenna height: " + NumToString(antennaHeight, 2) + " m\n";
    header += "Note all azimuth values given are relative to True North.\n";

    CMagneticDeclination magnetic;
    magnetic.Initialise(WMM_MAX_DEGREE);
    const double year = std::min(LATEST_MAGNETIC_YEAR, static_cast<double>(now.GetYear()));
    const double declination = magnetic.GetDeclination(siteAlt / 1000.0, lat, lon, year);
    header += "Approximate local magnetic deviation relative to True North: " + wxFormatC("%3.1f", declination) +
              DegreeSign + " (" + magnetic.GetModelName() + ", Epoch: " + wxFormatC("%i", RoundToInt(year)) +
              ")\n";

    header += "DEM: " + DEMTypeNames[demType];
    if (demType == DEM_CONTOURS)
        header += "\nContours DEM file: " + vmFileCommon::GetFullName(contourFile) + "\n";
    else
        header += ", from distance: " + NumToString(startKm, 3) + " km to distance: " + NumToString(endKm, 3) +
                  " km\n";
    if (!obstructionsFile.empty())
        header += "Obstructions file: " + vmFileCommon::GetFullName(obstructionsFile) + "\n";

    const HorizonPoint top = horizon.GetMaxElevation();
    header += "Maximum horizon elevation: " + wxFormatC("%3.1f", top.elevation) + DegreeSign +
              ", at azimuth: " + wxFormatC("%3.1f", top.azimuth) + DegreeSign + "\n";
    return header;
}

// ---------------------------------------------------------------------------
// GIS horizons

bool WorkerThread::LoadGISFile(MapList* list, wxString fileName)
{
    if (!list)
        return false;
    if (!wxFileName::FileExists(fileName))
    {
        vmFileCommon::FileNotFoundMessage(fileName);
        return false;
    }
    if (!list->LoadFile(fileName))
    {
        LOG_ERROR("WorkerThread::LoadGISFile", "Failed to load File:\n%s", fileName);
        return false;
    }
    if (list->empty())
    {
        LOG_ERROR("WorkerThread::LoadGISFile", "File contains no valid GIS data:\n%s", fileName);
        return false;
    }
    if (!list->HasAltitude())
    {
        LOG_ERROR("WorkerThread::LoadGISFile", "File contains no altitude information:\n%s", fileName);
        return false;
    }
    return true;
}

HorizonPoint WorkerThread::MakeHorizonPoint(MapPoint point)
{
    HorizonPoint result;
    result.azimuth = 0.0;
    result.elevation = -90.0;
    result.text = point.name;
    result.distance = NO_DISTANCE;
    if (!HasAltitudeAt(point) || !pathProfile)
        return result;

    double azimuth, backAzimuth, d;
    CWorld::VincentyInverse(lat, lon, point.lat, point.lon, azimuth, backAzimuth, d);
    if (!(d >= NEAREST_GIS_POINT_KM))
        return result;
    // Ground is taken at the site's entered altitude.
    const double h = point.altitudeRef == ALTREF_GROUND ? point.alt + siteAlt : point.alt;
    result.azimuth = azimuth;
    result.elevation =
        std::atan((h - observerHeight) / (1000.0 * d) - d / (2.0 * pathProfile->earthRadius)) * DEGREES_PER_RADIAN;
    result.distance = d;
    return result;
}

void WorkerThread::AddGISSegment(HorizonList* horizon, const MapPoint& a, const MapPoint& b,
                                 const wxString& label)
{
    HorizonPoint first = MakeHorizonPoint(a);
    HorizonPoint second = MakeHorizonPoint(b);
    // Below the observer's horizontal plane nothing closes the view.
    if (!(first.elevation >= 0.0 && second.elevation >= 0.0))
        return;
    first.azimuth = RoundToInt(first.azimuth);
    second.azimuth = RoundToInt(second.azimuth);
    horizon->AddSegment(first, second, label);
}

bool WorkerThread::AddGISHorizon(MapList* gis, HorizonList* horizon)
{
    if (!gis || !horizon || gis->empty())
        return false;
    // A horizon of GIS data alone never lies below the horizontal.
    if (horizon->empty())
        for (int i = 0; i < HORIZON_POINTS; ++i)
        {
            HorizonPoint flat;
            flat.azimuth = i;
            flat.elevation = 0.0;
            horizon->push_back(flat);
        }

    const double increment = 100.0 / static_cast<double>(gis->size());
    int counter = 0;
    MapPoint previous;
    previous.type = MP_BREAK;
    previous.lat = previous.lon = BREAK_COORD;
    wxString circleName;

    MapList::const_iterator next = gis->begin();
    const MapList::const_iterator end = gis->end();
    while (next != end)
    {
        if (Cancelled())
            return true;
        MapPoint current = *next++;
        ++counter;
        if (Usable(current))
        {
            if (HasAltitudeAt(previous))
            {
                AddGISSegment(horizon, previous, current, previous.name);
                // The rim of a circle carries the circle's name on to its
                // next segment.
                if (current.type == MP_CIRCLE)
                    current.name = circleName;
            }
            else if (current.type == MP_CIRCLE && next != end)
            {
                // The header record of a circle: its centre stands by itself.
                current = *next++;
                ++counter;
                circleName = current.name;
                if (current.type == MP_CIRCLE && HasAltitudeAt(current))
                    AddGISSegment(horizon, current, current, current.name);
                if (next != end)
                {
                    current = *next++;
                    ++counter;
                    if (current.type == MP_CIRCLE)
                        current.name = circleName;
                }
            }
        }
        else
        {
            // The end of a line, or a point on its own.
            if (HasAltitudeAt(previous))
                AddGISSegment(horizon, previous, previous, previous.name);
            circleName.clear();
        }
        previous = current;
        SetProgress(static_cast<int>(std::floor(counter * increment)));
    }
    // The last record ends the file as a break would.
    if (HasAltitudeAt(previous))
        AddGISSegment(horizon, previous, previous, previous.name);
    return true;
}
