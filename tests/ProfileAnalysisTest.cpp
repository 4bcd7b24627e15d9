// Terrain profiles and their horizon: where the samples lie and what they
// hold, the end altitudes, the trim at the scan start, sources that are not
// (or stop being) ready, the strict and non-strict comparisons of the
// analysis, and the sea horizon seen from 10 m, which has a closed form.
#include "ITURTopo.h"
#include "PathProfile.h"
#include "PathProfileTestSupport.h"
#include "World.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <vector>
#include <wx/filename.h>

namespace
{
const double kSiteLat = -33.5;
const double kSiteLon = 151.5;
const double kStep = 0.02;
const double kEarthRadius = 9348.102803738318;

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void FarPoint(double azimuth, double km, double& lat, double& lon)
{
    double back;
    CWorld::VincentyDirect(kSiteLat, kSiteLon, azimuth, km, lat, lon, back);
}

std::vector<PathPoint> Points(const PathProfile& p)
{
    return std::vector<PathPoint>(p.begin(), p.end());
}

class ProfileAnalysisTest : public LogTest
{
protected:
    void SetUp() override
    {
        UseStandardTopoGrid();
        LogTest::SetUp();
    }

    // A profile in the current source from the site to `km` along
    // `azimuth`, with the site altitude given and the far one looked up.
    void Build(PathProfile& p, int type, double azimuth, double km, double alt1 = 120.5,
               double alt2 = ALT_NO_DATA)
    {
        double lat, lon;
        FarPoint(azimuth, km, lat, lon);
        p.stepOverride = kStep;
        p.BuildProfile(kSiteLat, kSiteLon, type, lat, lon, alt1, alt2);
    }

    float ITURAt(double lat, double lon) { return static_cast<float>(TopoGrid.GetAltitudeKm(lat, lon) * 1000.0); }
};

// A made profile of (distance, height) points; the last one is the far point.
void Fill(PathProfile& p, const std::vector<std::pair<double, float>>& points)
{
    p.clear();
    for (const auto& pt : points)
        p.push_back(PathPoint{0.0, 0.0, pt.first, pt.second});
    p.pathLength = points.empty() ? 0.0 : points.back().first;
}
} // namespace

TEST_F(ProfileAnalysisTest, SamplesLieAtWholeStepsAlongTheGeodesic)
{
    struct Case
    {
        double azimuth, km;
        size_t points; // site, samples 1 .. n - 1, far point
    };
    const Case cases[] = {
        {37.0, 0.0301, 2},   // n = 1: no sample
        {37.0, 0.05, 3},     // n = 2
        {200.0, 0.1001, 6},  // n = 5
        {359.0, 10.0101, 501},
        {90.0, 49.9999, 2500}, // n = 2499: the last sample at 49.96 km
    };
    PathProfile profile;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.km);
        double lat2, lon2;
        FarPoint(c.azimuth, c.km, lat2, lon2);
        profile.earthRadius = 1.0;
        profile.horizonAngle = 5.0;
        profile.stepOverride = kStep;
        profile.BuildProfile(kSiteLat, kSiteLon, DEM_ITUR, lat2, lon2, 120.5, ALT_NO_DATA);

        double azimuth, back, length;
        CWorld::VincentyInverse(kSiteLat, kSiteLon, lat2, lon2, azimuth, back, length);
        EXPECT_EQ(profile.azimuth, azimuth);
        EXPECT_EQ(profile.pathLength, length);
        EXPECT_EQ(profile.step, kStep);
        EXPECT_EQ(profile.earthRadius, kEarthRadius);
        EXPECT_EQ(profile.horizonAngle, 0.0);

        const std::vector<PathPoint> points = Points(profile);
        ASSERT_EQ(points.size(), c.points);
        EXPECT_EQ(points.front().lat, kSiteLat);
        EXPECT_EQ(points.front().lon, kSiteLon);
        EXPECT_EQ(points.front().dist, 0.0);
        EXPECT_EQ(points.front().alt, 120.5f);
        for (size_t i = 1; i + 1 < points.size(); ++i)
        {
            // From the index, not accumulated, and the point of the direct
            // formula to the last bit.
            const double d = static_cast<double>(i) * kStep;
            double lat, lon, b;
            CWorld::VincentyDirect(kSiteLat, kSiteLon, azimuth, d, lat, lon, b);
            ASSERT_TRUE(SameBits(points[i].dist, d)) << i;
            ASSERT_TRUE(SameBits(points[i].lat, lat)) << i;
            ASSERT_TRUE(SameBits(points[i].lon, lon)) << i;
            ASSERT_EQ(points[i].alt, ITURAt(lat, lon)) << i;
        }
        EXPECT_EQ(points.back().lat, lat2);
        EXPECT_EQ(points.back().lon, lon2);
        EXPECT_EQ(points.back().dist, length);
        EXPECT_EQ(points.back().alt, ITURAt(lat2, lon2));
    }
    // The last sample of the longest case.
    ASSERT_EQ(profile.size(), 2500u);
    EXPECT_EQ(std::prev(profile.end(), 2)->dist, 2498 * kStep);
    EXPECT_NEAR(std::prev(profile.end(), 2)->dist, 49.96, 1e-12);
    // Samples from the index: the 6th lies at 6 x 0.02 = 0.12, where six
    // steps added up give 0.12000000000000001.
    double added = 0.0;
    for (int i = 0; i < 6; ++i)
        added += kStep;
    EXPECT_NE(added, 6 * kStep);
    EXPECT_EQ(std::next(profile.begin(), 6)->dist, 0.12);
}

TEST_F(ProfileAnalysisTest, EndAltitudesFromMinus900UpAreTakenAsGiven)
{
    double lat2, lon2;
    FarPoint(120.0, 1.0101, lat2, lon2);
    const float siteGround = ITURAt(kSiteLat, kSiteLon);
    const float farGround = ITURAt(lat2, lon2);
    struct Case
    {
        double given;
        float site, far;
    };
    const Case cases[] = {
        {250.25, 250.25f, 250.25f},
        {0.0, 0.0f, 0.0f},
        {-900.0, -900.0f, -900.0f},
        {-900.0001, siteGround, farGround},
        {ALT_NO_DATA, siteGround, farGround},
        {std::numeric_limits<double>::quiet_NaN(), siteGround, farGround},
    };
    PathProfile profile;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.given);
        profile.stepOverride = kStep;
        profile.BuildProfile(kSiteLat, kSiteLon, DEM_ITUR, lat2, lon2, c.given, c.given);
        ASSERT_EQ(profile.size(), 51u);
        EXPECT_EQ(profile.front().alt, c.site);
        EXPECT_EQ(profile.back().alt, c.far);
    }
}

TEST_F(ProfileAnalysisTest, MissingDataAnywhereCountsAsSeaLevel)
{
    // One tile, 300 m with a void patch; the cell to the north has no tile.
    TempDir tiles;
    tiles.Write("S34E151.hgt", TileBytes(1201, FlatWithAVoidPatch()));
    PathProfile profile;
    ASSERT_TRUE(profile.SetHGTPath(tiles.Path()));
    // North from 33.02 S: the void lies about 1.1 km on, the next cell
    // begins about 2.2 km on, the far point is in it.
    const double lat1 = -33.02, lon1 = 151.5;
    double lat2, lon2, back;
    CWorld::VincentyDirect(lat1, lon1, 0.0, 4.0101, lat2, lon2, back);
    profile.stepOverride = kStep;
    profile.BuildProfile(lat1, lon1, DEM_SRTM, lat2, lon2, 10.0, ALT_NO_DATA);
    ASSERT_EQ(profile.size(), 201u);
    int voids = 0, outside = 0;
    for (auto it = std::next(profile.begin()); it != profile.end(); ++it)
    {
        const double srtm = static_cast<double>(profile.GetAltitude(it->lat, it->lon, DEM_SRTM));
        if (srtm == ALT_NO_DATA)
            ++voids;
        else if (srtm == ALT_OUT_OF_MAP)
            ++outside;
        EXPECT_EQ(it->alt, srtm == 300.0 ? 300.0f : 0.0f) << it->dist;
    }
    EXPECT_GT(voids, 0);
    EXPECT_GT(outside, 0);
    EXPECT_EQ(profile.back().alt, 0.0f);
    EXPECT_TRUE(profile.IsDEMReady(DEM_SRTM));
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
}

TEST_F(ProfileAnalysisTest, TaliskaProfileLooksUpEachSampleOnce)
{
    FakeProgramFolder program("PathProfileFakeQuildorn");
    TempDir data;
    data.Write("TALISKA.BIN", "1");
    PathProfile profile(program.Path());
    ASSERT_TRUE(profile.LoadDEM(data.Path()));
    const size_t before = program.Calls().size();
    Build(profile, DEM_TALISKA, 45.0, 1.0101);
    ASSERT_EQ(profile.size(), 51u);
    // 49 samples and the far point; the site altitude was given.
    EXPECT_EQ(program.Calls().size() - before, 50u);
    for (auto it = std::next(profile.begin()); it != profile.end(); ++it)
        EXPECT_EQ(it->alt, static_cast<float>(1000.0 + it->lon + 10.0 * it->lat)) << it->dist;
}

TEST_F(ProfileAnalysisTest, ASourceThatIsNotReadyLeavesTheListEmpty)
{
    PathProfile profile;
    Build(profile, DEM_ITUR, 10.0, 1.0);
    ASSERT_FALSE(profile.empty());
    profile.horizonAngle = 5.0;
    profile.horizonDistance = 6.0;
    const double azimuth = profile.azimuth;

    for (int type : {DEM_TALISKA, DEM_SRTM, DEM_CONTOURS})
    {
        SCOPED_TRACE(type);
        Build(profile, type, 80.0, 2.0);
        EXPECT_TRUE(profile.empty());
        EXPECT_EQ(profile.demType, DEM_ITUR);
        EXPECT_EQ(profile.horizonAngle, 5.0);
        EXPECT_EQ(profile.azimuth, azimuth);
    }
    profile.AnalyseProfile();
    EXPECT_EQ(profile.horizonAngle, -999.0);
    EXPECT_EQ(profile.horizonDistance, 0.0);
}

TEST_F(ProfileAnalysisTest, ATileFolderThatGoesDuringTheSamplesEndsThem)
{
    // The tile of the first 2.2 km is in the cache; the folder goes; the
    // first sample in the next cell finds it gone. Everything must happen
    // within the 100 ms in which a folder check is trusted, so a run that
    // took longer (a busy machine) is tried again.
    bool done = false;
    for (int attempt = 0; attempt < 5 && !done; ++attempt)
    {
        TestLog().Clear();
        TempDir root;
        const wxString folder = root.File("tiles");
        ASSERT_TRUE(wxFileName::Mkdir(folder));
        ASSERT_TRUE(WriteBytes(folder + "/S34E151.hgt", TileBytes(1201, Flat(300))));
        const double lat1 = -33.02, lon1 = 151.5;
        double lat2, lon2, back;
        CWorld::VincentyDirect(lat1, lon1, 0.0, 4.0, lat2, lon2, back);

        PathProfile profile;
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(profile.SetHGTPath(folder));
        ASSERT_EQ(profile.GetAltitude(lat1, lon1, DEM_SRTM), 300.0);
        ASSERT_TRUE(wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE));
        profile.stepOverride = kStep;
        profile.BuildProfile(lat1, lon1, DEM_SRTM, lat2, lon2, 10.0, ALT_NO_DATA);
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(80))
            continue;
        done = true;

        const std::vector<PathPoint> points = Points(profile);
        ASSERT_GE(points.size(), 3u);
        // Every sample before the next cell has its height, the one that
        // found the folder gone has 0 m, then only the far point follows.
        const PathPoint& last = points[points.size() - 2];
        EXPECT_GE(last.lat, -33.0);
        EXPECT_EQ(last.alt, 0.0f);
        for (size_t i = 1; i + 2 < points.size(); ++i)
        {
            EXPECT_LT(points[i].lat, -33.0) << i;
            EXPECT_EQ(points[i].alt, 300.0f) << i;
        }
        EXPECT_LT(points.size(), 201u);
        EXPECT_EQ(points.back().dist, profile.pathLength);
        EXPECT_EQ(points.back().lat, lat2);
        EXPECT_EQ(points.back().alt, 0.0f);
        EXPECT_TRUE(profile.hgtList.folderError);
        EXPECT_FALSE(profile.IsDEMReady(DEM_SRTM));
        const std::vector<wxString> expected = {"Error: Invalid Path to SRTM HGT Files: " + folder};
        EXPECT_EQ(TestLog().Errors(), expected);

        // The next profile starts by clearing the flag, and stops at once.
        Build(profile, DEM_SRTM, 0.0, 1.0);
        EXPECT_TRUE(profile.empty());
    }
    if (!done)
        GTEST_SKIP() << "the machine was too busy to remove the folder within 80 ms";
}

TEST_F(ProfileAnalysisTest, TrimStartKeepsPointsFromTheGivenDistanceOn)
{
    PathProfile profile;
    struct Case
    {
        double minKm;
        size_t removed;
    };
    const Case cases[] = {
        {0.05, 3},          // the site, 0.02 and 0.04: the first left is 0.06
        {2 * kStep, 2},     // a point exactly at the distance stays
        {0.0, 0},
        {-1.0, 0},
        {1.0101, 51},       // beyond the far point: nothing is left
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.minKm);
        Build(profile, DEM_ITUR, 300.0, 1.0101);
        const std::vector<PathPoint> before = Points(profile);
        ASSERT_EQ(before.size(), 51u);
        profile.TrimStart(c.minKm);
        ASSERT_EQ(profile.size(), before.size() - c.removed);
        if (!profile.empty())
        {
            EXPECT_EQ(profile.front().dist, before[c.removed].dist);
        }
    }
    // The first point kept by the horizon job's trim.
    Build(profile, DEM_ITUR, 300.0, 1.0101);
    profile.TrimStart(0.05);
    EXPECT_EQ(profile.front().dist, 3 * kStep);
    profile.TrimStart(1.0101);
    EXPECT_TRUE(profile.empty());
    profile.AnalyseProfile();
    EXPECT_EQ(profile.horizonAngle, -999.0);
    EXPECT_EQ(profile.horizonDistance, 0.0);
}

TEST_F(ProfileAnalysisTest, TheNearestOfEqualIntermediatesAndTheFarPointOnATieWin)
{
    // Without curvature (an infinite radius) the angles are plain slopes,
    // so ties are exact.
    const double inf = std::numeric_limits<double>::infinity();
    auto angle = [](double rise, double km) { return std::atan(rise / (1000.0 * km)) * 1000.0; };
    struct Case
    {
        const char* what;
        std::vector<std::pair<double, float>> points;
        double tx, rx;
        double angle, dist;
    };
    const Case cases[] = {
        {"no points", {}, 0, 0, -999.0, 0.0},
        {"one point", {{0.06, 100.0f}}, 10, 0, -999.0, 0.0},
        {"two points: the far point", {{0.06, 0.0f}, {2.0, 100.0f}}, 0, 0, angle(100, 2), 2.0},
        {"equal intermediates: the nearer",
         {{0.0, 0.0f}, {1.0, 100.0f}, {2.0, 200.0f}, {4.0, 0.0f}}, 0, 0, angle(100, 1), 1.0},
        {"far point equal to the best: the far point",
         {{0.0, 0.0f}, {1.0, 100.0f}, {2.0, 200.0f}}, 0, 0, angle(200, 2), 2.0},
        {"intermediate above the far point",
         {{0.0, 0.0f}, {1.0, 300.0f}, {3.0, 0.0f}}, 0, 0, angle(300, 1), 1.0},
        {"far antenna lifts the far point",
         {{0.0, 0.0f}, {1.0, 100.0f}, {2.0, 0.0f}}, 0, 300, angle(300, 2), 2.0},
        {"observer on the first point, distances from the site",
         {{0.06, 50.0f}, {1.0, 160.0f}, {2.0, 0.0f}}, 10, 0, angle(100, 1), 1.0},
        {"the first point is never a candidate",
         {{0.06, 500.0f}, {1.0, 0.0f}, {2.0, 0.0f}}, 0, 0, angle(-500, 2), 2.0},
        // -999 is where the search starts, so nothing steeper down is found.
        {"nothing above -999 milliradians",
         {{0.06, 5000.0f}, {1.0, 0.0f}, {2.0, 0.0f}}, 0, 0, -999.0, 0.0},
        {"everything below: the least negative",
         {{0.0, 500.0f}, {1.0, 0.0f}, {2.0, 0.0f}, {3.0, 400.0f}}, 0, 0, angle(-100, 3), 3.0},
    };
    PathProfile profile;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Fill(profile, c.points);
        profile.earthRadius = inf;
        profile.txAntennaHeight = c.tx;
        profile.rxAntennaHeight = c.rx;
        profile.horizonAngle = 1.0;
        profile.horizonDistance = 1.0;
        profile.AnalyseProfile();
        EXPECT_EQ(profile.horizonAngle, c.angle);
        EXPECT_EQ(profile.horizonDistance, c.dist);
    }
}

TEST_F(ProfileAnalysisTest, FlatSeaSeenFromTenMetresDipsToTheSeaHorizon)
{
    // Sea level all around the site (one tile covers 50 km there).
    TempDir tiles;
    tiles.Write("S34E151.hgt", TileBytes(1201, Flat(0)));
    PathProfile profile;
    ASSERT_TRUE(profile.SetHGTPath(tiles.Path()));

    // Height h above a sphere of radius R: the terrain at distance d is seen
    // at atan(-h / d - d / 2R), highest at d = sqrt(2 R h), where the dip is
    // atan(-2 sqrt(h / 2R)).
    const double h = 10.0 / 1000.0; // km
    const double horizonKm = std::sqrt(2.0 * kEarthRadius * h);
    const double dipMilliradians = std::atan(-2.0 * std::sqrt(h / (2.0 * kEarthRadius))) * 1000.0;
    EXPECT_NEAR(horizonKm, 13.6734, 1e-4);
    EXPECT_NEAR(dipMilliradians / 1000.0 * 57.29577951308238, -0.0838, 1e-4);

    for (double azimuth : {0.0, 45.0, 90.0, 180.0, 271.0, 360.0})
    {
        SCOPED_TRACE(azimuth);
        // Entered site altitude far from the ground: the observer stands on
        // the first kept sample all the same.
        Build(profile, DEM_SRTM, azimuth, 50.0, 500.0);
        profile.TrimStart(0.05);
        profile.txAntennaHeight = 10.0;
        profile.rxAntennaHeight = 0.0;
        profile.AnalyseProfile();
        EXPECT_NEAR(profile.horizonDistance, horizonKm, kStep / 2);
        EXPECT_NEAR(profile.horizonAngle, dipMilliradians, 1e-6);
        EXPECT_LE(profile.horizonAngle, dipMilliradians);
    }
}
