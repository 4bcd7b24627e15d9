// The ITU-R topography grid: the grid file (made here at full size), the
// bicubic lookup against patterns whose interpolation is known exactly,
// halves rounding upwards, the poles and the antimeridian, the file errors,
// and the refractivity behind the effective earth radius.
#include "ITURTopo.h"
#include "PathProfileTestSupport.h"
#include "Platform.h"
#include "TestSupport.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <unistd.h>
#include <wx/filename.h>

namespace
{
class ITURTopoTest : public LogTest
{
protected:
    // A grid object of its own (the program's TopoGrid is left alone).
    std::unique_ptr<ITURTopo> Load(const GridPattern& height)
    {
        auto grid = std::make_unique<ITURTopo>();
        EXPECT_TRUE(grid->LoadTopo(dir.Write("ITURTopo2019.dat", GridBytes(height))));
        EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
        return grid;
    }
    TempDir dir;
};

// Latitude and longitude of a fractional grid position; checks that the
// lookup gets the position back exactly.
double LatOfRow(double r)
{
    double lat = (1081.5 - r) / 12.0;
    EXPECT_EQ(1081.5 - 12.0 * lat, r) << "row " << r << " is not exact";
    return lat;
}
double LonOfCol(double c)
{
    double lon = (c - 2161.5) / 12.0;
    EXPECT_EQ(12.0 * lon + 2161.5, c) << "column " << c << " is not exact";
    return lon;
}

// Whole metres of an exact height, halves upwards, in km.
double Km(double metres)
{
    return std::floor(metres + 0.5) / 1000.0;
}

// In a real grid file the columns C and C + 4320 are the same meridian.
int Periodic(int row, int col)
{
    int c = col % 4320;
    return (c * 37) % 3001 - 1500 + (row % 17) * 23;
}
} // namespace

TEST_F(ITURTopoTest, GridNodesGiveTheirSample)
{
    auto height = [](int r, int c) { return (r * 7 + c * 13) % 20001 - 10000; };
    auto grid = Load(height);
    // Rows 2 to 2161 and columns 2 to 4321 lie within the poles and +-180.
    const int nodes[][2] = {{2, 2}, {2, 4321}, {2161, 2}, {2161, 4321}, {1081, 2161}, {500, 3000}, {1700, 123}};
    for (const auto& n : nodes)
    {
        double lat = 90.125 - n[0] / 12.0, lon = n[1] / 12.0 - 180.125;
        EXPECT_EQ(grid->GetAltitudeKm(lat, lon), height(n[0], n[1]) / 1000.0) << n[0] << "," << n[1];
    }
}

TEST_F(ITURTopoTest, RampRunsSouthAndEastOverTheWholeGlobe)
{
    // A linear ramp is reproduced exactly, so the result is the ramp at the
    // fractional grid position: r = 1081.5 - 12 lat, c = 12 lon + 2161.5.
    auto height = [](int r, int c) { return 4 * r - 2 * c + 2000; };
    auto grid = Load(height);
    auto ramp = [](double lat, double lon) {
        return 4.0 * (1081.5 - 12.0 * lat) - 2.0 * (12.0 * lon + 2161.5) + 2000.0;
    };
    struct Case
    {
        double lat, lon;
    };
    const Case cases[] = {{90, 0},      {-90, 0},      {90, 180},     {-90, -180},  {0, 180},
                          {0, -180},    {12.34, 56.78}, {-33.87, 151.21}, {51.48, -0.01}, {-89.99, 179.99},
                          {89.97, -179.97}, {0.01, 0.02}};
    for (const Case& c : cases)
    {
        double exact = ramp(c.lat, c.lon);
        ASSERT_GT(std::fabs(exact - std::floor(exact) - 0.5), 0.01) << "pick a position off the halves";
        EXPECT_DOUBLE_EQ(grid->GetAltitudeKm(c.lat, c.lon), Km(exact)) << c.lat << " " << c.lon;
    }
    // North is up the rows, east along the columns.
    EXPECT_LT(grid->GetAltitudeKm(10, 20), grid->GetAltitudeKm(9, 20));
    EXPECT_GT(grid->GetAltitudeKm(10, 20), grid->GetAltitudeKm(10, 21));
    // Longitude 180 stays at the east edge; 190 is -170, 540 is 180.
    EXPECT_NE(grid->GetAltitudeKm(5, 180), grid->GetAltitudeKm(5, -180));
    EXPECT_EQ(grid->GetAltitudeKm(5, 190), grid->GetAltitudeKm(5, -170));
    EXPECT_EQ(grid->GetAltitudeKm(5, 540), grid->GetAltitudeKm(5, 180));
    // Beyond the poles the pole itself.
    EXPECT_EQ(grid->GetAltitudeKm(90.5, 10), grid->GetAltitudeKm(90, 10));
    EXPECT_EQ(grid->GetAltitudeKm(-95, 10), grid->GetAltitudeKm(-90, 10));
    // Not a position: no height.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(grid->GetAltitudeKm(nan, 10), 0.0);
    EXPECT_EQ(grid->GetAltitudeKm(10, inf), 0.0);
}

TEST_F(ITURTopoTest, SingleSampleShowsTheCubicKernel)
{
    // One sample of 16000 m: the height at an offset (dr, dc) from it is
    // 16000 W(dr) W(dc) with the kernel values W(0) 1, W(0.25) 0.8671875,
    // W(0.5) 0.5625, W(0.75) 0.2265625, W(1.25) -0.0703125, W(1.5) -0.0625,
    // W(1.75) -0.0234375 and W(2) 0.
    const int R = 1000, C = 2001;
    auto grid = Load([=](int r, int c) { return r == R && c == C ? 16000 : 0; });
    struct Case
    {
        double dr, dc;
        int metres;
    };
    const Case cases[] = {
        {0, 0, 16000},      {0, 0.75, 3625},    {0, -0.25, 13875},  {0, 1.5, -1000},
        {0, -1.75, -375},   {0.25, 0.75, 3144}, {-0.25, -0.25, 12032}, {0.25, 0.5, 7805},
        {1.25, -0.25, -976}, {-1.25, 0.5, -633}, {1.25, 1.5, 70},    {-1.75, 1.75, 9},
        {1.5, -0.75, -227}, {2.0, 0, 0},        {0, -2.0, 0},       {-2.25, 0.5, 0},
    };
    for (const Case& c : cases)
    {
        double lat = LatOfRow(R + c.dr), lon = LonOfCol(C + c.dc);
        EXPECT_EQ(grid->GetAltitudeKm(lat, lon), c.metres / 1000.0) << c.dr << " " << c.dc;
    }
}

TEST_F(ITURTopoTest, HalvesRoundUpwards)
{
    // Columns east of 2161 hold +25 m (north half) or -25 m (south half).
    // At longitude 0 (c = 2161.5) on a row node the window (0, 0, 25, 25)
    // gives exactly 12.5 m.
    auto grid = Load([](int r, int c) {
        if (c < 2162)
            return 0;
        return r < 1082 ? 25 : -25;
    });
    EXPECT_EQ(grid->GetAltitudeKm(LatOfRow(1000), 0), 0.013);
    EXPECT_EQ(grid->GetAltitudeKm(LatOfRow(1200), 0), -0.012);

    // And from the kernel: 16000 x 0.5625 x 0.5625 = 5062.5 m and
    // 16000 x 0.5625 x -0.0625 = -562.5 m.
    const int R = 1500, C = 3000;
    auto bump = Load([=](int r, int c) { return r == R && c == C ? 16000 : 0; });
    EXPECT_EQ(bump->GetAltitudeKm(LatOfRow(R + 0.5), LonOfCol(C - 0.5)), 5.063);
    EXPECT_EQ(bump->GetAltitudeKm(LatOfRow(R - 0.5), LonOfCol(C + 1.5)), -0.562);
}

TEST_F(ITURTopoTest, AntimeridianIsSeamless)
{
    // With the overlapping columns of a real file, a meridian gives the same
    // height whichever way round it is named.
    auto grid = Load(Periodic);
    struct Case
    {
        double lon, same;
    };
    const Case cases[] = {{180, -180},         {179.9375, -180.0625}, {-179.9375, 180.0625},
                          {190, -170},         {-190, 170},           {540, 180},
                          {-360, 0},           {-540, -180},          {725.5, 5.5},
                          {-1000.25, 79.75}};
    for (double lat : {-90.0, -45.3, 0.0, 60.7, 90.0})
        for (const Case& c : cases)
            EXPECT_EQ(grid->GetAltitudeKm(lat, c.lon), grid->GetAltitudeKm(lat, c.same))
                << lat << " " << c.lon;
    // And the heights do vary across it.
    EXPECT_NE(grid->GetAltitudeKm(10, 179.9), grid->GetAltitudeKm(10, -179.9));
}

TEST_F(ITURTopoTest, ShortFileIsRejected)
{
    auto grid = std::make_unique<ITURTopo>();
    wxString path = dir.Write("ITURTopo2019.dat", GridBytes([](int, int) { return 1234; }).substr(0, ITUR_TOPO_FILE_BYTES - 1));
    EXPECT_FALSE(grid->LoadTopo(path));
    EXPECT_FALSE(grid->loaded);
    EXPECT_TRUE(TestLog().HasError("Error: incompatible file size\n" + path + "\n", "ITURTopo::LoadTopo"))
        << TestLog().Dump();
    EXPECT_EQ(TestLog().Errors().size(), 1u);
    EXPECT_EQ(grid->GetAltitudeKm(0, 0), 0.0);
    EXPECT_EQ(grid->GetAltitudeKm(-33.87, 151.21), 0.0);
}

TEST_F(ITURTopoTest, FailedReloadHidesTheEarlierGrid)
{
    auto grid = Load([](int, int) { return 1234; });
    EXPECT_EQ(grid->GetAltitudeKm(10, 10), 1.234);
    wxString path = dir.Write("short.dat", std::string(1000, '\x01'));
    EXPECT_FALSE(grid->LoadTopo(path));
    EXPECT_EQ(grid->GetAltitudeKm(10, 10), 0.0);
}

TEST_F(ITURTopoTest, LongerFileLoadsAndItsExcessIsIgnored)
{
    auto grid = std::make_unique<ITURTopo>();
    std::string bytes = GridBytes([](int, int) { return -321; }, 1000);
    for (size_t i = ITUR_TOPO_FILE_BYTES; i < bytes.size(); ++i)
        bytes[i] = '\x7F';
    EXPECT_TRUE(grid->LoadTopo(dir.Write("big.dat", bytes)));
    EXPECT_TRUE(grid->loaded);
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
    EXPECT_EQ(grid->GetAltitudeKm(-90, 180), -0.321);
    EXPECT_EQ(grid->heights[ITUR_TOPO_ROWS - 1][ITUR_TOPO_COLS - 1], -321);
}

TEST_F(ITURTopoTest, SamplesAreLittleEndianInFileOrder)
{
    auto grid = Load([](int r, int c) { return r == 0 && c == 1 ? -2 : (r == 2163 && c == 4322 ? 0x1234 : 0); });
    EXPECT_EQ(grid->heights[0][1], -2);
    EXPECT_EQ(grid->heights[2163][4322], 0x1234);
    EXPECT_EQ(grid->heights[0][0], 0);
}

TEST_F(ITURTopoTest, MissingFileIsReported)
{
    auto grid = std::make_unique<ITURTopo>();
    wxString missing = dir.File("ITURTopo2019.dat");
    EXPECT_FALSE(grid->LoadTopo(missing));
    EXPECT_FALSE(grid->loaded);
    EXPECT_TRUE(TestLog().HasError("Error - File not found:\n" + missing, "vmFileCommon::FileNotFoundMessage"))
        << TestLog().Dump();
    EXPECT_EQ(TestLog().Errors().size(), 1u);
    EXPECT_EQ(grid->GetAltitudeKm(0, 0), 0.0);
}

TEST_F(ITURTopoTest, UnreadableFileIsReported)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "every file is readable for root";
    auto grid = std::make_unique<ITURTopo>();
    wxString locked = dir.Write("locked.dat", GridBytes([](int, int) { return 1; }));
    ASSERT_TRUE(wxFileName(locked).SetPermissions(0));
    EXPECT_FALSE(grid->LoadTopo(locked));
    EXPECT_TRUE(TestLog().HasError("Error - Failed to open file:\n" + locked, "vmFileCommon::OpenFailedMessage"))
        << TestLog().Dump();
    EXPECT_FALSE(grid->loaded);
}

TEST_F(ITURTopoTest, ProgramFolderFileIsTheDefault)
{
    auto grid = std::make_unique<ITURTopo>();
    wxString path = wxFileName(ProgramFolder(), "ITURTopo2019.dat").GetFullPath();
    bool present = wxFileName::FileExists(path);
    EXPECT_EQ(grid->LoadTopo(), present);
    if (!present)
    {
        EXPECT_TRUE(TestLog().HasError("Error - File not found:\n" + path, "vmFileCommon::FileNotFoundMessage"))
            << TestLog().Dump();
    }
}

TEST(ITURClimate, DeltaNGivesTheEffectiveEarthRadius)
{
    for (double lat : {-90.0, -33.87, 0.0, 90.0})
        for (double lon : {-180.0, 0.0, 151.21, 180.0})
            EXPECT_EQ(Climate.GetDeltaN(lat, lon), 50.0);
    double dN = Climate.GetDeltaN(-33.87, 151.21);
    EXPECT_EQ(157.0 / (157.0 - dN) * 6371.0, 9348.102803738318);
    ITURPropagation propagation;
    (void)propagation;
}
