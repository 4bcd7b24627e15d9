// The horizon job on its own thread, reporting to a real main window: the
// input checks, sources that cannot answer, obstructions raising a DEM
// horizon, the GIS walk, cancels, files that cannot be written, SRTM voids
// taken as sea level, the step timings with a clock the test moves, and the
// date of a user locale.
#include "HorizonRunTestSupport.h"
#include "ITURTopo.h"
#include "LogHelper.h"
#include "MagneticDeclination.h"
#include "NumericRoutines.h"
#include "ShellTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <thread>
#include <wx/datetime.h>
#include <wx/filefn.h>

using namespace horizontest;

namespace
{
// A clock that stands still except when the job starts reporting a status
// that the test has given a duration: the first reading under that status
// moves it on by that many seconds.
WorkerThread::Clock StatusClock(WorkerThread* job, std::map<wxString, double> seconds)
{
    auto charged = std::make_shared<std::set<wxString>>();
    auto now = std::make_shared<double>(0.0);
    return [job, seconds, charged, now]() {
        if (charged->insert(job->message).second)
        {
            auto it = seconds.find(job->message);
            if (it != seconds.end())
                *now += it->second;
        }
        return std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(*now)));
    };
}

MapPoint Point(double azimuth, double km, double alt, const wxString& name = "",
               MapPointType type = MP_WAYPOINT, AltitudeRef ref = ALTREF_AMSL)
{
    MapPoint p;
    double back;
    CWorld::VincentyDirect(kLat, kLon, azimuth, km, p.lat, p.lon, back);
    p.alt = alt;
    p.name = name;
    p.type = type;
    p.altitudeRef = ref;
    return p;
}

MapPoint Break()
{
    MapPoint p;
    p.lat = p.lon = BREAK_COORD;
    p.type = MP_BREAK;
    return p;
}

const HorizonPoint* At(const HorizonList& horizon, double azimuth)
{
    for (const HorizonPoint& p : horizon)
        if (p.azimuth == azimuth)
            return &p;
    return nullptr;
}

const char* const kErrorsHead = "Errors occurred during processing.\n\n";
} // namespace

class WorkerThreadTest : public LogTest
{
protected:
    void SetUp() override
    {
        UseStandardTopoGrid();
        LogTest::SetUp();
        frame = new MainFrame;
        WriteFlatTile(tiles);
        TestLog().Clear();
    }
    void TearDown() override
    {
        if (frame->IsWorkerRunning())
        {
            RequestCancel(frame);
            WaitUntil([this] { return !frame->IsWorkerRunning(); });
        }
        frame->Destroy();
        Pump(20);
    }

    // A job on the flat SRTM tiles around the test site, writing out.csv.
    WorkerThread* NewJob()
    {
        frame->pathProfile.SetHGTPath(tiles.Path());
        return NewSiteJob(frame, DEM_SRTM, CsvPath());
    }
    wxString CsvPath() const { return out.File("out.csv"); }

    // A job that is not run, seeing from the test site as a run would.
    void AtTheSite(WorkerThread& job)
    {
        job.pathProfile = &frame->pathProfile;
        job.lat = kLat;
        job.lon = kLon;
        job.siteAlt = kGround;
        job.observerHeight = kGround + kAntenna;
    }

    // Starts the job as the run control does.
    void Start(WorkerThread* job)
    {
        frame->SetWorkerRunning(true);
        ASSERT_EQ(job->Create(), wxTHREAD_NO_ERROR);
        ASSERT_EQ(job->Run(), wxTHREAD_NO_ERROR);
    }
    // Waits for the end of the job and returns its closing message.
    wxString Finish()
    {
        EXPECT_TRUE(WaitUntil([this] { return !frame->IsWorkerRunning(); })) << "the job did not end";
        wxCriticalSectionLocker lock(frame->messageLock);
        EXPECT_EQ(frame->progressPercent, 100);
        return frame->workerMessage;
    }
    wxString Run(WorkerThread* job)
    {
        Start(job);
        return Finish();
    }

    MainFrame* frame = nullptr;
    TempDir tiles;
    TempDir out;
};

TEST_F(WorkerThreadTest, InputsThatCannotGiveAHorizonAreRefusedBeforeAnythingRuns)
{
    struct Case
    {
        const char* what;
        std::function<void(WorkerThread*)> setUp;
        const char* error;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const wxString noFolder = out.File("no such folder");
    const Case cases[] = {
        {"Taliska without a folder", [](WorkerThread* j) { j->demType = DEM_TALISKA; },
         "Path to TALISKA Digital Elevation Files was not provided."},
        {"contours without a file", [](WorkerThread* j) { j->demType = DEM_CONTOURS; },
         "Contour data file name was not provided."},
        {"SRTM not given to the profile", [this](WorkerThread*) { frame->pathProfile.Reset(); },
         "Path to SRTM .hgt Digital Elevation Files was not set up."},
        {"SRTM folder that does not exist", [&](WorkerThread*) { frame->pathProfile.SetHGTPath(noFolder); },
         "Path to SRTM .hgt Digital Elevation Files was not set up."},
        {"end of the scan at 0", [](WorkerThread* j) { j->endKm = 0.0; },
         "The DEM scan from 0.05 km to 0 km cannot give a horizon.\n"
         "The end must be a positive number beyond the start (which is at least 0.05 km), with room for a profile "
         "sample between them."},
        {"end of the scan negative", [](WorkerThread* j) { j->endKm = -5.0; },
         "The DEM scan from 0.05 km to -5 km cannot give a horizon."},
        {"end of the scan not a number", [&](WorkerThread* j) { j->endKm = nan; },
         "The DEM scan from 0.05 km to nan km cannot give a horizon."},
        {"end of the scan infinite", [&](WorkerThread* j) { j->endKm = inf; },
         "The DEM scan from 0.05 km to inf km cannot give a horizon."},
        {"start beyond the end", [](WorkerThread* j) { j->startKm = 10.0; },
         "The DEM scan from 10 km to 5 km cannot give a horizon."},
        {"start raised to the end", [](WorkerThread* j) { j->startKm = 0.0; j->endKm = 0.05; },
         "The DEM scan from 0.05 km to 0.05 km cannot give a horizon."},
        {"start not a number", [&](WorkerThread* j) { j->startKm = nan; },
         "The DEM scan from nan km to 5 km cannot give a horizon."},
        // The observer stands on the sample at 0.06 km: no sample after it
        // comes before the far end.
        {"no sample between the observer and the end", [](WorkerThread* j) { j->startKm = 0.0; j->endKm = 0.07; },
         "The DEM scan from 0.05 km to 0.07 km cannot give a horizon."},
        {"start just short of the end", [](WorkerThread* j) { j->startKm = 4.99; },
         "The DEM scan from 4.99 km to 5 km cannot give a horizon."},
    };
    for (const Case& c : cases)
    {
        WorkerThread* job = NewJob();
        // Nothing is loaded either.
        job->obstructionsFile = out.File("obstructions.txt");
        c.setUp(job);
        const wxString message = Run(job);
        EXPECT_TRUE(message.StartsWith(kErrorsHead)) << c.what << ": " << message;
        EXPECT_NE(message.find(wxString(": Error: ") + c.error), wxString::npos) << c.what << ": " << message;
        EXPECT_EQ(message.find("File not found"), wxString::npos) << c.what << ": " << message;
        EXPECT_FALSE(wxFileName::FileExists(CsvPath())) << c.what;
    }
}

TEST_F(WorkerThreadTest, AScanRangeThatCanGiveAHorizonRuns)
{
    struct Case
    {
        double startKm, endKm;
    };
    // The start is raised to 0.05 km; the observer stands on the first
    // sample at or beyond it, and one more sample comes before the far end.
    const Case cases[] = {{0.0, 0.1}, {-3.0, 0.5}, {4.9, 5.0}, {0.0, 0.12}};
    for (const Case& c : cases)
    {
        WorkerThread* job = NewJob();
        job->startKm = c.startKm;
        job->endKm = c.endKm;
        const wxString message = Run(job);
        EXPECT_TRUE(message.StartsWith("Calculations Completed.\n")) << c.endKm << ": " << message;
        const std::vector<std::string> points = CsvFile(CsvPath()).Points();
        EXPECT_EQ(points.size(), 361u) << c.endKm;
        // A horizon of the terrain, not of an empty profile (-57.30).
        for (const std::string& p : points)
            EXPECT_GT(std::atof(p.substr(p.find(',') + 1).c_str()), -10.0) << c.endKm << ": " << p;
    }
}

TEST_F(WorkerThreadTest, ARangeThatOnlyTheProfilesShowToBeTooShortIsRefusedToo)
{
    // To 0.08 km there would be a sample at 0.06 and the end, but the
    // geodesic comes out a hair short of 0.08 km: the profiles hold no
    // sample beyond the observer's.
    WorkerThread* job = NewJob();
    job->startKm = 0.0;
    job->endKm = 0.08;
    const wxString message = Run(job);
    EXPECT_TRUE(message.StartsWith(kErrorsHead)) << message;
    EXPECT_NE(message.find(": Error: The DEM scan from 0.05 km to 0.08 km cannot give a horizon."), wxString::npos)
        << message;
    EXPECT_EQ(message.find("stopped giving heights"), wxString::npos) << message;
    EXPECT_FALSE(wxFileName::FileExists(CsvPath()));
}

TEST_F(WorkerThreadTest, SourcesThatCannotAnswerAreNamedAndNothingIsSaved)
{
    TempDir noLibrary;
    TempDir taliska;
    taliska.Write("TALISKA.BIN", "0");
    struct Case
    {
        const char* what;
        int demType;
        std::function<std::shared_ptr<void>(WorkerThread*)> setUp; // keeps what the run needs
        const char* error;
    };
    const Case cases[] = {
        {"ITU-R grid not loaded", DEM_ITUR,
         [](WorkerThread*) { return std::shared_ptr<void>(std::make_shared<TopoGridUnloaded>()); },
         "The ITU-R topography file ITURTopo2019.dat is not loaded: the ITU-R Rec. P.1511-2 (2019) source gives "
         "no heights."},
        {"Taliska without the library", DEM_TALISKA,
         [&](WorkerThread* job) {
             auto profile = std::make_shared<PathProfile>(noLibrary.Path());
             job->pathProfile = profile.get();
             job->taliskaFolder = taliska.Path();
             return std::shared_ptr<void>(profile);
         },
         "The Dunrell Taliska source is unavailable: the Quildorn library is not linked."},
    };
    for (const Case& c : cases)
    {
        WorkerThread* job = NewJob();
        job->demType = c.demType;
        std::shared_ptr<void> keep = c.setUp(job);
        const wxString message = Run(job);
        EXPECT_TRUE(message.StartsWith(kErrorsHead)) << c.what << ": " << message;
        EXPECT_NE(message.find(wxString(": Error: ") + c.error), wxString::npos) << c.what << ": " << message;
        EXPECT_FALSE(wxFileName::FileExists(CsvPath())) << c.what;
    }
}

TEST_F(WorkerThreadTest, AHorizonCutShortBecauseTheSourceWentIsNotSaved)
{
    // A long scan, so that the folder goes while the loop runs; it is taken
    // away while the job waits at one of its progress reports, and the
    // tiles' folder check (every 100 ms) then finds it gone.
    WorkerThread* job = NewJob();
    job->endKm = 300.0;
    Start(job);
    const wxString moved = out.File("moved");
    ASSERT_TRUE(AtProgress(frame, "Calculating Horizon from DEM...", 3, 80, [&] {
        ASSERT_TRUE(wxRenameFile(tiles.Path(), moved));
        wxMilliSleep(150);
    })) << "the loop was over before the folder went";
    const wxString message = Finish();
    wxRenameFile(moved, tiles.Path());
    EXPECT_TRUE(message.StartsWith(kErrorsHead)) << message;
    EXPECT_NE(message.find(": Error: The SRTM .hgt DEM Files source stopped giving heights at azimuth "),
              wxString::npos)
        << message;
    EXPECT_NE(message.find("The horizon is incomplete and was not saved."), wxString::npos) << message;
    EXPECT_EQ(message.find("Calculated DEM OK"), wxString::npos) << message;
    EXPECT_FALSE(wxFileName::FileExists(CsvPath()));
}

TEST_F(WorkerThreadTest, ObstructionsRaiseTheDEMHorizon)
{
    const wxString obstructions = out.Write(
        "obstructions.txt",
        "// Things that stand above the flat ground\n"
        "P\n" + PointAt(90, 1.0, 200, "Tower") + "\n"
        // 60 m above the ground, which is taken at the site's altitude
        "H\n" + PointAt(45, 2.0, 60, "Mast") + "\n"
        "A\nW\n" + PointAt(120, 1.0, 150, "Wall") + PointAt(130, 1.0, 150, "Wall end") + "\n"
        "R,0.2\n" + PointAt(300, 3.0, 400, "Dome") + "P\n\n"
        // the site's own mast and a point nearer than a metre are not seen
        + PointAt(0, 0.0, 500, "Own mast") + "\n" + PointAt(180, 0.0005, 500, "Too near") + "\n"
        // below the observer's horizontal plane
        + PointAt(200, 1.0, 90, "Low") + "\n");
    WorkerThread* job = NewJob();
    job->obstructionsFile = obstructions;
    const wxString message = Run(job);
    ASSERT_TRUE(message.StartsWith("Calculations Completed.\n")) << message;
    EXPECT_NE(message.find("Calculated Obstructions OK: "), wxString::npos) << message;

    const CsvFile csv(CsvPath());
    EXPECT_EQ(csv.Points().size(), 361u);
    EXPECT_EQ(csv.At(90), "5.14,Tower");
    EXPECT_EQ(csv.At(45), "1.43,Mast");
    for (int az : {120, 125, 130})
        EXPECT_EQ(csv.At(az), "2.29,Wall") << az;
    for (int az : {297, 300, 303})
        EXPECT_NE(csv.At(az).find(",Dome"), std::string::npos) << az << ": " << csv.At(az);
    const double dome = std::atof(csv.At(300).c_str());
    EXPECT_GT(dome, 5.8);
    EXPECT_LT(dome, 5.95);
    // Unchanged elsewhere, and nothing stands at 90 degrees.
    for (int az : {0, 10, 180, 200, 360})
        EXPECT_EQ(csv.At(az), std::string(kFlatElevation) + ",") << az;
    for (const std::string& line : csv.Points())
        EXPECT_LT(std::atof(line.substr(line.find(',') + 1).c_str()), 10.0) << line;
    const std::vector<std::string> header = csv.Header();
    EXPECT_NE(std::find(header.begin(), header.end(), "//Obstructions file: obstructions.txt"), header.end());
    EXPECT_NE(std::find(header.begin(), header.end(),
                        "//Maximum horizon elevation: " + FormatC("%3.1f", dome) + "\xC2\xB0, at azimuth: 300.0\xC2\xB0"),
              header.end());
}

TEST_F(WorkerThreadTest, MakeHorizonPointSeesAPointFromTheObserver)
{
    WorkerThread job(frame);
    AtTheSite(job);
    const double R = frame->pathProfile.earthRadius;
    struct Case
    {
        const char* what;
        MapPoint point;
        double elevation; // -90: not seen
        double azimuth;
        double distance;
    };
    MapPoint southOfThePole = Point(90, 1.0, 200);
    southOfThePole.lat = -90.5;
    const Case cases[] = {
        {"above sea level", Point(90, 1.0, 200, "T"), std::atan(0.09 - 1.0 / (2 * R)) * 57.29577951308238, 90, 1.0},
        {"above ground", Point(45, 2.0, 30, "G", MP_WAYPOINT, ALTREF_GROUND),
         std::atan(20.0 / 2000.0 - 2.0 / (2 * R)) * 57.29577951308238, 45, 2.0},
        {"a vertex", Point(10, 3.0, 110, "V", MP_VERTEX), std::atan(-3.0 / (2 * R)) * 57.29577951308238, 10, 3.0},
        {"no altitude", Point(90, 1.0, ALT_NO_DATA, "N"), -90.0, 0, NO_DISTANCE},
        {"a break", Break(), -90.0, 0, NO_DISTANCE},
        {"south of the pole", southOfThePole, -90.0, 0, NO_DISTANCE},
        {"on the site", Point(0, 0.0, 500, "Own mast"), -90.0, 0, NO_DISTANCE},
        {"half a metre away", Point(0, 0.0005, 500, "Near"), -90.0, 0, NO_DISTANCE},
    };
    for (const Case& c : cases)
    {
        const HorizonPoint p = job.MakeHorizonPoint(c.point);
        // (The geodesic there and back agrees to some millimetres.)
        EXPECT_NEAR(p.elevation, c.elevation, 1e-4) << c.what;
        EXPECT_NEAR(p.azimuth, c.azimuth, 1e-6) << c.what;
        EXPECT_NEAR(p.distance, c.distance, 1e-5) << c.what;
        EXPECT_EQ(p.text, c.point.name) << c.what;
    }
}

TEST_F(WorkerThreadTest, TheGISWalkAddsLoneLastAndCircleRecordsAndStopsOnACancel)
{
    WorkerThread job(frame);
    AtTheSite(job);

    MapList circle;
    circle.AddCircle(Point(0, 3.0, 400).lat, Point(0, 3.0, 400).lon, 0.2, ColourRed, "Dome", 400, ALTREF_AMSL);
    struct Case
    {
        const char* what;
        std::vector<MapPoint> records;
        double azimuth;
        const char* label; // "" = nothing raised anywhere
    };
    const Case cases[] = {
        {"a lone point as the last record", {Break(), Point(90, 1.0, 200, "Tower")}, 90, "Tower"},
        {"a lone point before a break", {Point(90, 1.0, 200, "Tower"), Break()}, 90, "Tower"},
        {"a line whose last vertex ends the list",
         {Point(100, 1.0, 200, "Wall", MP_VERTEX), Point(110, 1.0, 300, "Wall end", MP_VERTEX)}, 110, "Wall"},
        {"a circle", {circle.begin(), circle.end()}, 0, "Dome"},
        {"a point on the site", {Point(0, 0.0, 500, "Own mast")}, 0, ""},
        {"a point below the observer", {Point(90, 1.0, 100, "Low")}, 90, ""},
    };
    for (const Case& c : cases)
    {
        MapList gis;
        gis.insert(gis.end(), c.records.begin(), c.records.end());
        HorizonList horizon;
        ASSERT_TRUE(job.AddGISHorizon(&gis, &horizon)) << c.what;
        ASSERT_EQ(horizon.size(), 361u) << c.what;
        int raised = 0;
        for (const HorizonPoint& p : horizon)
            raised += p.elevation > 0.0;
        const HorizonPoint* at = At(horizon, c.azimuth);
        ASSERT_NE(at, nullptr) << c.what;
        if (*c.label)
        {
            EXPECT_GT(at->elevation, 1.0) << c.what;
            EXPECT_EQ(at->text, c.label) << c.what;
        }
        else
            EXPECT_EQ(raised, 0) << c.what;
    }

    // A cancel stops the walk before the next record: the horizon stays flat,
    // and the walk still counts as done.
    RequestCancel(frame);
    MapList gis;
    gis.push_back(Point(90, 1.0, 200, "Tower"));
    HorizonList horizon;
    EXPECT_TRUE(job.AddGISHorizon(&gis, &horizon));
    ASSERT_EQ(horizon.size(), 361u);
    EXPECT_EQ(At(horizon, 90)->elevation, 0.0);

    // Nothing to walk.
    MapList empty;
    EXPECT_FALSE(job.AddGISHorizon(&empty, &horizon));
    EXPECT_FALSE(job.AddGISHorizon(nullptr, &horizon));
    EXPECT_FALSE(job.AddGISHorizon(&gis, nullptr));
}

TEST_F(WorkerThreadTest, GISFilesThatCannotBeUsedStopTheRun)
{
    struct Case
    {
        const char* what;
        std::string content; // empty: no file
        const char* error;
    };
    const Case cases[] = {
        {"missing", "", "Error - File not found:"},
        {"no records", "// nothing\n", "Failed to load File:"},
        {"no altitudes", "P\n-33.49,151.5,Tower\n", "File contains no altitude information:"},
    };
    for (const Case& c : cases)
    {
        const wxString path = out.File("obstructions.txt");
        wxRemoveFile(path);
        if (!c.content.empty())
            out.Write("obstructions.txt", c.content);
        WorkerThread* job = NewJob();
        job->obstructionsFile = path;
        const wxString message = Run(job);
        EXPECT_TRUE(message.StartsWith(kErrorsHead)) << c.what << ": " << message;
        EXPECT_NE(message.find(wxString(": Error: ") + c.error + "\n" + path + "\n"), wxString::npos)
            << c.what << ": " << message;
        EXPECT_FALSE(wxFileName::FileExists(CsvPath())) << c.what;
    }
}

TEST_F(WorkerThreadTest, ACancelStopsTheStepItCutShortWithoutItsTimingLine)
{
    // Many lone points above the observer: a long walk.
    std::string many = "L\n";
    for (int i = 0; i < 40000; ++i)
        many += PointAt((i * 7) % 360, 1.0 + (i % 13) * 0.1, 130 + i % 50);
    const wxString manyFile = out.Write("many.txt", many);
    const wxString small = out.Write("small.txt", "P\n" + PointAt(90, 1.0, 200, "Tower"));

    struct Case
    {
        const char* what;
        std::function<void(WorkerThread*)> setUp;
        const char* status;
        const char* message;
    };
    const Case cases[] = {
        {"the DEM loop",
         [&](WorkerThread* j) {
             j->demType = DEM_ITUR;
             j->endKm = 300.0;
             j->obstructionsFile = small;
         },
         "Calculating Horizon from DEM...",
         "Calculation terminated before completion.\nLoad and Parse Obstructions OK:  0.0 seconds.\n"},
        {"the obstruction walk", [&](WorkerThread* j) { j->obstructionsFile = manyFile; },
         "Calculating Obstructions...",
         "Calculation terminated before completion.\nLoad and Parse Obstructions OK:  0.0 seconds.\n"
         "Calculated DEM OK:  0.0 seconds.\n"},
        {"the contour walk",
         [&](WorkerThread* j) {
             j->demType = DEM_CONTOURS;
             j->contourFile = manyFile;
         },
         "Calculating Horizon from Contours...",
         "Calculation terminated before completion.\nLoad and Parse Contours OK:  0.0 seconds.\n"},
    };
    for (const Case& c : cases)
    {
        {
            wxCriticalSectionLocker lock(frame->cancelLock);
            frame->cancelRequested = false;
        }
        WorkerThread* job = NewJob();
        c.setUp(job);
        job->clock = StatusClock(job, {});
        Start(job);
        EXPECT_TRUE(AtProgress(frame, c.status, 3, 80, [this] { RequestCancel(frame); }))
            << c.what << ": the step was over before the cancel";
        EXPECT_EQ(Finish(), c.message) << c.what;
        EXPECT_FALSE(wxFileName::FileExists(CsvPath())) << c.what;
    }
}

TEST_F(WorkerThreadTest, AFileThatCannotBeWrittenIsNamedFirst)
{
    const wxString noFolder = out.File("no such folder");
    struct Case
    {
        const char* what;
        wxString csv, peaks;
        wxString firstLine; // of the closing message
        const char* writerMessage;
    };
    const Case cases[] = {
        {"the CSV", noFolder + "/out.csv", out.File("peaks.maplist"),
         "Horizon CSV file not saved: " + noFolder + "/out.csv", "Error - Failed to open file:\n"},
        {"the peaks map as maplist text", CsvPath(), noFolder + "/peaks.maplist",
         "Horizon peaks map not saved: " + noFolder + "/peaks.maplist", ": Error: "},
        {"the peaks map as KML", CsvPath(), noFolder + "/peaks.kml",
         "Horizon peaks map not saved: " + noFolder + "/peaks.kml", ": Error: "},
        {"the peaks map as GeoJSON", CsvPath(), noFolder + "/peaks.geojson",
         "Horizon peaks map not saved: " + noFolder + "/peaks.geojson", ": Error: "},
    };
    for (const Case& c : cases)
    {
        WorkerThread* job = NewJob();
        job->csvFile = c.csv;
        job->peaksFile = c.peaks;
        const wxString message = Run(job);
        EXPECT_FALSE(message.StartsWith("Calculations Completed.")) << c.what << ": " << message;
        EXPECT_EQ(message.BeforeFirst('\n'), c.firstLine) << c.what << ": " << message;
        const size_t errors = message.find("\n\n");
        ASSERT_NE(errors, wxString::npos) << c.what << ": " << message;
        EXPECT_NE(message.find(c.writerMessage, errors), wxString::npos) << c.what << ": " << message;
        // The other file was written.
        EXPECT_TRUE(wxFileName::FileExists(c.csv == CsvPath() ? c.csv : c.peaks)) << c.what;
        wxRemoveFile(CsvPath());
        wxRemoveFile(out.File("peaks.maplist"));
    }
}

TEST_F(WorkerThreadTest, APeaksMapThatTurnsOutToBeTheCSVIsNotWrittenOverIt)
{
    // Two names that are one file only once the CSV exists, as "Site.csv"
    // and "site.csv" are on a disk that ignores letter case: here a link
    // that points at the CSV before it is written.
    const wxString peaks = out.File("peaks.kml");
    ASSERT_EQ(symlink("out.csv", peaks.fn_str().data()), 0);
    WorkerThread* job = NewJob();
    job->peaksFile = peaks;
    const wxString message = Run(job);

    EXPECT_EQ(message.BeforeFirst('\n'), "Horizon peaks map not saved: " + peaks) << message;
    const size_t errors = message.find("\n\n");
    ASSERT_NE(errors, wxString::npos) << message;
    EXPECT_NE(message.find("The horizon peaks map cannot be saved in the horizon CSV file:\n" + peaks + "\n", errors),
              wxString::npos)
        << message;
    // The CSV is whole.
    const CsvFile csv(CsvPath());
    EXPECT_TRUE(csv.HasBOM());
    EXPECT_EQ(csv.Points().size(), 361u) << csv.bytes.substr(0, 200);
    EXPECT_EQ(csv.bytes.find("<kml"), std::string::npos);
}

TEST_F(WorkerThreadTest, AWarningOfTheWriterLeavesTheRunCompletedAndAFailureStillCounts)
{
    const wxString noFolder = out.File("no such folder");
    const char* const warning =
        ": Warning: GeoJSON cannot differentiate altitude above sea level (AMSL) versus altitude above ground.";
    struct Case
    {
        const char* what;
        wxString csv, peaks;
        bool completed;  // the head is "Calculations Completed."
        bool warned;     // the writer's warning is among the lines
        bool onlyWarned; // and the lines are warnings only
    };
    const Case cases[] = {
        {"maplist peaks", CsvPath(), out.File("peaks.maplist"), true, false, true},
        {"GeoJSON peaks", CsvPath(), out.File("peaks.geojson"), true, true, true},
        {"GeoJSON peaks, CSV not written", noFolder + "/out.csv", out.File("peaks.json"), false, true, false},
    };
    for (const Case& c : cases)
    {
        WorkerThread* job = NewJob();
        job->csvFile = c.csv;
        job->peaksFile = c.peaks;
        const wxString message = Run(job);
        EXPECT_EQ(message.StartsWith("Calculations Completed.\n"), c.completed) << c.what << ": " << message;
        EXPECT_EQ(message.find(warning) != wxString::npos, c.warned) << c.what << ": " << message;
        EXPECT_EQ(message.find("Error: Warning:"), wxString::npos) << c.what << ": " << message;
        wxCriticalSectionLocker lock(frame->messageLock);
        EXPECT_EQ(frame->workerWarningsOnly, c.onlyWarned) << c.what;
    }
}

TEST_F(WorkerThreadTest, ATileFoundUnreadableDuringTheRunIsNamedInItsClosingMessage)
{
    // Nobody looked at the folder before the run (as after a tile changed
    // since the question): the run reports the tile and why.
    tiles.Write("S34E151.hgt", std::string(1000000, '\0'));
    WorkerThread* job = NewJob();
    const wxString message = Run(job);
    EXPECT_TRUE(message.StartsWith("Calculations Completed.\n"
                                   "SRTM tiles taken as sea level because they cannot be read:\n"
                                   "S34E151.hgt: 1000000 bytes, which is neither a 3\" tile (2884802 bytes) nor a 1\" "
                                   "tile (25934402 bytes)\nTotal elapsed time: "))
        << message;
    const size_t lines = message.find("\n\n");
    ASSERT_NE(lines, wxString::npos) << message;
    EXPECT_NE(message.find("Error: Unsupported HGT file size: " + tiles.File("S34E151.hgt"), lines), wxString::npos)
        << message;
    wxCriticalSectionLocker lock(frame->messageLock);
    EXPECT_FALSE(frame->workerWarningsOnly);
}

TEST_F(WorkerThreadTest, VoidsTakenAsSeaLevelAreNamedWithTheAzimuthsThatMetThem)
{
    // Flat ground at kGround with voids. The site is on row 600, column 600
    // of S34E151.hgt; rows are about 92 m apart there and columns about
    // 77 m, and a point reads as a void when one of the four samples around
    // it is one.
    using VoidAt = std::function<bool(int row, int col)>;
    const auto tile = [](const VoidAt& isVoid) {
        return TileBytes(1201, [&](int row, int col) {
            return isVoid(row, col) ? HGT_NO_DATA : static_cast<int>(kGround);
        });
    };
    const VoidAt none = [](int, int) { return false; };
    const VoidAt aroundTheSite = [](int row, int col) {
        return std::abs(row - 600) <= 2 && std::abs(col - 600) <= 2;
    };
    const wxString voidsHead = "SRTM voids taken as sea level because the tiles hold no height there:\n";
    struct Case
    {
        const char* what;
        double siteLat;
        double startKm;
        VoidAt s34; // the voids of S34E151.hgt
        VoidAt s33; // those of S33E151.hgt, the cell to the north
        bool seaLevelObserver;
        wxString note;
    };
    const Case cases[] = {
        {"no void", kLat, 0.05, none, none, false, ""},
        // Out to about 0.25 km: the observer's sample at 0.06 km is a void.
        {"voids around the site", kLat, 0.05, aroundTheSite, none, true,
         voidsHead + "S34E151.hgt: voids on 361 azimuths\n"
                "The observer's ground was a void on 361 azimuths, so on those the observer stood at sea level "
                "plus the antenna height.\n"},
        // 2.01 km east: the points within a sample of it are on azimuths 88
        // to 92.
        {"one void 2 km east", kLat, 0.05, [](int row, int col) { return row == 600 && col == 626; }, none, false,
         voidsHead + "S34E151.hgt: voids on 5 azimuths\n"},
        // From 33.01 S: 2.03 km south on S34E151 (azimuths 178 to 182) and
        // 2.03 km north on S33E151 (358 to 2, and 360, which the horizon
        // holds beside 0).
        {"one void 2 km south and one 2 km north, in two tiles", -33.01, 0.05,
         [](int row, int col) { return row == 34 && col == 600; },
         [](int row, int col) { return row == 1190 && col == 600; }, false,
         voidsHead + "S33E151.hgt: voids on 6 azimuths\nS34E151.hgt: voids on 5 azimuths\n"},
        // Every point that reads it lies within 0.13 km of the site, and the
        // scan starts at 0.2 km.
        {"a void nearer than the scan start", kLat, 0.2, [](int row, int col) { return row == 600 && col == 600; },
         none, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir voids;
        voids.Write("S34E151.hgt", tile(c.s34));
        voids.Write("S33E151.hgt", tile(c.s33));
        frame->pathProfile.SetHGTPath(voids.Path());
        WorkerThread* job = NewSiteJob(frame, DEM_SRTM, CsvPath());
        job->lat = c.siteLat;
        job->startKm = c.startKm;
        const wxString message = Run(job);
        const wxString head = "Calculations Completed.\n" + c.note;
        EXPECT_TRUE(message.StartsWith(head + "Total elapsed time: ")) << message;
        EXPECT_EQ(message.find("void", head.length()), wxString::npos) << message;

        // The horizon is that of voids at sea level, as ever.
        const CsvFile csv(CsvPath());
        ASSERT_EQ(csv.Points().size(), 361u);
        if (c.seaLevelObserver)
        {
            // Seen from the antenna above sea level, the horizon is the
            // first sample at kGround: the first beyond 3 rows or columns
            // from the site, as every point nearer reads a void.
            const struct
            {
                int azimuth;
                double lat, lon;
            } edges[] = {{0, kLat + 0.0025, kLon}, {90, kLat, kLon + 0.0025}, {180, kLat - 0.0025, kLon},
                         {270, kLat, kLon - 0.0025}};
            for (const auto& edge : edges)
            {
                double km, azimuth, back;
                CWorld::VincentyInverse(kLat, kLon, edge.lat, edge.lon, azimuth, back, km);
                const double first = std::ceil(km / PROFILE_STEP_KM) * PROFILE_STEP_KM;
                const double observer = 0.0 + kAntenna;
                const double radius = frame->pathProfile.earthRadius;
                const double elevation = std::atan((kGround - observer) / (1000.0 * first) - first / (2.0 * radius));
                EXPECT_EQ(csv.At(edge.azimuth), FormatC("%.2f,", elevation * 180.0 / M_PI)) << edge.azimuth;
            }
        }
        else
            for (int az = 0; az <= 360; ++az)
                EXPECT_EQ(csv.At(az), std::string(kFlatElevation) + ",") << az;
    }
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
}

TEST_F(WorkerThreadTest, ARunAtMinus180DegreesLooksNorthAlongTheWesternEdgeOfTheW180Tile)
{
    // 180 E and 180 W are one meridian: from a site at -180 the profile of
    // azimuth 0 runs along it, on the western column of S17W180.hgt, where
    // a block of 500 m stands from 2 to 3 km north of the site (row 0 of
    // the tile is at 16 S, 1200 rows to a degree). The ground is at sea
    // level elsewhere.
    const double siteLat = -16.5, siteLon = -180.0;
    double nearLat, farLat, lon2, back;
    CWorld::VincentyDirect(siteLat, siteLon, 0.0, 2.0, nearLat, lon2, back);
    CWorld::VincentyDirect(siteLat, siteLon, 0.0, 3.0, farLat, lon2, back);
    const int northRow = static_cast<int>(std::ceil((-16.0 - farLat) * 1200.0));
    const int southRow = static_cast<int>(std::floor((-16.0 - nearLat) * 1200.0));
    TempDir block;
    block.Write("S17W180.hgt", TileBytes(1201, [&](int row, int col) {
                    return row >= northRow && row <= southRow && col <= 20 ? 500 : 0;
                }));
    const auto atTheSite = [&](WorkerThread& job) {
        job.demType = DEM_SRTM;
        job.pathProfile = &frame->pathProfile;
        job.lat = siteLat;
        job.lon = siteLon;
        job.siteAlt = 0.0;
        job.antennaHeight = kAntenna;
        job.startKm = 0.05;
        job.endKm = kEndKm;
    };

    frame->pathProfile.SetHGTPath(block.Path());
    WorkerThread* job = new WorkerThread(frame);
    atTheSite(*job);
    job->csvFile = CsvPath();
    const wxString message = Run(job);
    EXPECT_TRUE(message.StartsWith("Calculations Completed.\nTotal elapsed time: ")) << message;
    const std::string north = CsvFile(CsvPath()).At(0);
    EXPECT_GT(std::atof(north.c_str()), 5.0) << north;

    // Where that horizon stands: on the block.
    WorkerThread same(frame);
    atTheSite(same);
    HorizonList horizon;
    ASSERT_EQ(same.AddDEMHorizon(&horizon), 361);
    const HorizonPoint* ahead = At(horizon, 0);
    ASSERT_NE(ahead, nullptr);
    EXPECT_GT(ahead->elevation, 5.0);
    EXPECT_GE(ahead->distance, 2.0);
    EXPECT_LE(ahead->distance, 3.0);
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
}

TEST_F(WorkerThreadTest, SlowStepsAreNotifiedAndEveryStepIsTimed)
{
    const wxString obstructions = out.Write("obstructions.txt", "P\n" + PointAt(90, 1.0, 200, "Tower"));
    WorkerThread* job = NewJob();
    job->obstructionsFile = obstructions;
    job->clock = StatusClock(job, {{"Loading Obstructions file...", 6.0},
                                   {"Calculating Horizon from DEM...", 5.0}, // not more than 5 s: not slow
                                   {"Calculating Obstructions...", 7.5},
                                   {"Saving...", 1.0}});
    std::vector<wxString> notified;
    job->notifySlowStep = [&notified](const wxString& line) { notified.push_back(line); };
    EXPECT_EQ(Run(job), "Calculations Completed.\nTotal elapsed time: 19.5 seconds.\n"
                        "Load and Parse Obstructions OK:  6.0 seconds.\n"
                        "Calculated DEM OK:  5.0 seconds.\n"
                        "Calculated Obstructions OK:  7.5 seconds.");
    EXPECT_EQ(notified, (std::vector<wxString>{"Load and Parse Obstructions OK:  6.0 seconds.\n",
                                               "Calculated Obstructions OK:  7.5 seconds."}));
}

TEST_F(WorkerThreadTest, ANotificationAskedForOnTheJobThreadIsShownOnTheWindowsThread)
{
    // Without a notification object a warning reaches the log: on the
    // window's thread, once its events run.
    delete frame->notification;
    frame->notification = nullptr;
    std::thread job([this] { frame->DoNotify("slow", wxICON_WARNING, 5); });
    job.join();
    EXPECT_TRUE(TestLog().Texts(wxLOG_Warning).empty());
    Pump(20);
    EXPECT_EQ(TestLog().Texts(wxLOG_Warning), std::vector<wxString>{"slow"});
}

TEST_F(WorkerThreadTest, TheDateFollowsTheUserLocaleWhileEveryNumberKeepsAFullStop)
{
    {
        ThreadLocale probe("de_DE.UTF-8");
        if (!probe.Active())
            GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    }
    const wxString obstructions = out.Write("obstructions.txt", "P\n" + PointAt(90, 1.0, 200, "Tower"));
    WorkerThread* job = NewJob();
    job->obstructionsFile = obstructions;
    job->siteAlt = 100.25;
    job->peaksFile = out.File("peaks.maplist");

    wxString savedLcAll;
    const bool hadLcAll = wxGetEnv("LC_ALL", &savedLcAll);
    wxSetEnv("LC_ALL", "de_DE.UTF-8");
    const std::string processLocale = setlocale(LC_ALL, nullptr);
    const time_t before = time(nullptr);
    const wxString message = Run(job);
    const time_t after = time(nullptr);
    if (hadLcAll)
        wxSetEnv("LC_ALL", savedLcAll);
    else
        wxUnsetEnv("LC_ALL");
    ASSERT_TRUE(message.StartsWith("Calculations Completed.\n")) << message;
    EXPECT_EQ(setlocale(LC_ALL, nullptr), processLocale) << "the process locale never changes";
    EXPECT_EQ(wxString::Format("%.1f", 0.5), "0.5");

    const CsvFile csv(CsvPath());
    ASSERT_FALSE(csv.Header().empty());
    const std::string first = csv.Header()[0];
    bool found = false;
    wxString german, plain;
    for (time_t t = before; t <= after && !found; ++t)
    {
        {
            ThreadLocale de("de_DE.UTF-8");
            german = wxDateTime(t).Format("%c");
        }
        plain = wxDateTime(t).Format("%c");
        found = first == "//File Created by Ostrabel version 2.0, " + std::string(german.utf8_str());
    }
    EXPECT_TRUE(found) << first << " / " << german;
    EXPECT_NE(german, plain);

    EXPECT_EQ(csv.Header()[1], "//Site Lat: -33.5, Long: 151.5, Alt: 100.25 m, Antenna height: 10 m");
    EXPECT_EQ(csv.At(90), "5.13,Tower");
    const std::regex point("-?[0-9]+\\.[0-9]{2},-?[0-9]+\\.[0-9]{2},.*");
    for (const std::string& line : csv.Points())
        EXPECT_TRUE(std::regex_match(line, point)) << line;
    const std::regex decimalComma(".*[0-9],[0-9].*");
    for (size_t i = 1; i < csv.Header().size(); ++i)
        EXPECT_FALSE(std::regex_match(csv.Header()[i], decimalComma)) << csv.Header()[i];
    const std::string peaks = ReadBytes(out.File("peaks.maplist"));
    EXPECT_NE(peaks.find("-33.5,151.5,100.25"), std::string::npos) << peaks;
}

TEST_F(WorkerThreadTest, TheMapsLetGoOfTheSharedColoursBeforeTheWindowIsTold)
{
    // The colour data of map lists and records is shared with the program's
    // colour constants, and its count takes no lock. Once a job has told the
    // window that it is done, the window goes on at once while the job's
    // thread deletes the job object: by then the maps must share nothing.
    const wxColour* constants[] = {&ColourBlack, &ColourRed, &ColourBlue, &ColourWhite, &ColourGrey};
    const auto counts = [&] {
        std::vector<int> n;
        for (const wxColour* c : constants)
            n.push_back(c->GetRefData()->GetRefCount());
        return n;
    };
    const wxString gpx = out.Write("obstructions.gpx",
                                   "<gpx><wpt lat=\"-33.49\" lon=\"151.5\"><ele>200</ele></wpt>"
                                   "<rte><rtept lat=\"-33.48\" lon=\"151.5\"><ele>200</ele></rtept>"
                                   "<rtept lat=\"-33.48\" lon=\"151.51\"><ele>200</ele></rtept></rte></gpx>");
    const wxString text = out.Write("contours.txt", "W\n" + PointAt(80, 2.0, 300) + PointAt(90, 2.0, 300));
    const std::vector<int> before = counts();
    {
        WorkerThread job(frame);
        EXPECT_TRUE(WorkerThread::LoadGISFile(&job.obstructions, gpx));
        EXPECT_TRUE(WorkerThread::LoadGISFile(&job.contours, text));
        EXPECT_NE(counts(), before) << "the loaded maps share colour data";
        job.ReleaseMaps();
        EXPECT_EQ(counts(), before);
        EXPECT_TRUE(job.obstructions.empty());
        EXPECT_TRUE(job.contours.empty());
    }
    EXPECT_EQ(counts(), before) << "deleting the job touches no shared colour";

    // A whole run gives every share back.
    WorkerThread* job = NewJob();
    job->obstructionsFile = gpx;
    job->peaksFile = out.File("peaks.kml");
    EXPECT_TRUE(Run(job).StartsWith("Calculations Completed."));
    EXPECT_TRUE(WaitUntil([&] { return counts() == before; }, 5000));
}
