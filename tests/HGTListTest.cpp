// SRTM tiles: names, loading, bilinear lookup, voids, the tile cache, the
// folder checks and the list of missing tiles. Tiles are written at run time
// as ramps (height = 3 x column - 2 x row + 100 + offset), whose bilinear
// value at any grid position is known exactly; positions are chosen on binary
// fractions of a degree so the grid positions are exact as well. A test
// that needs a process of its own runs alone in a fresh copy of the test
// program, which is checked to run its test whatever the runner asked of
// this run.
#include "PathProfileTestSupport.h"
#include "HGTList.h"
#include "PathProfile.h"
#include "NumericRoutines.h"
#include "TestSupport.h"
#include "wxHGTFile.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

namespace
{
using SampleFunc = TileSample;

SampleFunc Ramp(int offset = 0)
{
    return [offset](int row, int col) { return 3 * col - 2 * row + 100 + offset; };
}

// The exact value of a ramp at grid position (x, y), rounded as the lookup
// rounds.
short RampAt(double x, double y, int offset = 0)
{
    return static_cast<short>(RoundToInt(3.0 * x - 2.0 * y + 100.0 + offset));
}

class HGTListTest : public LogTest
{
protected:
    void SetUp() override
    {
        LogTest::SetUp();
        list.folder = dir.Path();
    }

    wxString WriteTile(const wxString& name, const SampleFunc& sample, int n = 1201)
    {
        return dir.Write(name, TileBytes(n, sample));
    }

    TempDir dir;
    HGTList list;
};

std::vector<wxString> Names(const wxArrayString& a)
{
    return std::vector<wxString>(a.begin(), a.end());
}

std::vector<wxString> Names(const std::vector<UnreadableTile>& tiles)
{
    std::vector<wxString> names;
    for (const UnreadableTile& t : tiles)
        names.push_back(t.name);
    return names;
}

// The reason given for a file of `bytes` bytes.
wxString SizeReason(const char* bytes)
{
    return wxString(bytes) + " bytes, which is neither a 3\" tile (2884802 bytes) nor a 1\" tile (25934402 bytes)";
}
} // namespace

TEST(HGTTileName, AllQuadrantsAndTheEdges)
{
    struct Case
    {
        double lat, lon;
        const char* name;
    } cases[] = {
        {-33.5, 151.2, "S34E151"},  {0.5, -0.5, "N00W001"},    {-0.5, 0.5, "S01E000"},
        {-0.5, -0.5, "S01W001"},    {0.5, 0.5, "N00E000"},     {0.0, 0.0, "N00E000"},
        {-0.0, -0.0, "N00E000"},    {-1e-9, -1e-9, "S01W001"}, {10.5, 190.0, "N10W170"},
        {45.2, 9.7, "N45E009"},     {-33.0, 151.0, "S33E151"}, {-33.0000001, 150.9999999, "S34E150"},
        {89.99, 179.99, "N89E179"}, {-90.0, -180.0, "S90W180"}, {5.0, 180.0, "N05W180"},
        {5.0, 180.5, "N05W180"},    {-12.3, -45.6, "S13W046"}, {7.0, 7.0, "N07E007"},
        {5.0, -180.0, "N05W180"},   {5.0, 179.9999, "N05E179"}, {5.0, -179.9999, "N05W180"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HGTList::GetTileName(c.lat, c.lon), c.name) << c.lat << ", " << c.lon;

    EXPECT_EQ(HGTList::GetTileName(NAN, 151.0), "");
    EXPECT_EQ(HGTList::GetTileName(-33.0, INFINITY), "");
}

TEST_F(HGTListTest, ThreeSecondTileInterpolatesBetweenSamples)
{
    WriteTile("S34E151.hgt", Ramp());
    // Grid positions: x = (lon - 151) x 1200, y = 1200 - (lat + 34) x 1200.
    struct Case
    {
        double dlat, dlon; // from the south-west corner, in degrees
        double x, y;
    } cases[] = {
        {0.5, 0.5, 600.0, 600.0},               // on a sample
        {1.0 / 32, 1.0 / 32, 37.5, 1162.5},     // halfway both ways: -2112.5 rounds up
        {0.0, 1.0 / 64, 18.75, 1200.0},         // southern edge row, between two samples
        {0.0, 0.0, 0.0, 1200.0},                // the corner itself
        {63.0 / 64, 63.0 / 64, 1181.25, 18.75}, // near the north-east corner
        {0.5, 0.0, 0.0, 600.0},                 // western edge column
        {1.0 / 1024, 0.5, 600.0, 1198.828125},  // just north of the southern edge
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.GetAltitude(-34.0 + c.dlat, 151.0 + c.dlon), RampAt(c.x, c.y))
            << c.dlat << ", " << c.dlon;
    EXPECT_EQ(list.GetAltitude(-34.0 + 1.0 / 32, 151.0 + 1.0 / 32), -2112);
    EXPECT_FALSE(list.folderError);
    EXPECT_TRUE(TestLog().Records().empty()) << TestLog().Dump();
}

TEST_F(HGTListTest, OneSecondTileInterpolatesBetweenSamples)
{
    WriteTile("N45E009.hgt", Ramp(), 3601);
    // Grid positions: x = (lon - 9) x 3600, y = 3600 - (lat - 45) x 3600.
    struct Case
    {
        double dlat, dlon;
        double x, y;
    } cases[] = {
        {0.5, 0.5, 1800.0, 1800.0},
        {1.0 / 64, 1.0 / 128, 28.125, 3543.75},
        {0.0, 1.0 / 2048, 1.7578125, 3600.0},
        {0.0, 0.0, 0.0, 3600.0},
        {1.0 - 1.0 / 4096, 1.0 - 1.0 / 4096, 3599.12109375, 0.87890625},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.GetAltitude(45.0 + c.dlat, 9.0 + c.dlon), RampAt(c.x, c.y))
            << c.dlat << ", " << c.dlon;

    wxHGTFile tile;
    ASSERT_TRUE(tile.LoadFromFile(wxFileName(dir.File("N45E009.hgt"))));
    EXPECT_FALSE(tile.isThreeSecond);
    EXPECT_EQ(tile.Size(), 3601);
    EXPECT_EQ(tile.samples.size(), 3601u * 3601u);
    EXPECT_EQ(tile.cornerLat, 45);
    EXPECT_EQ(tile.cornerLon, 9);
}

TEST_F(HGTListTest, BilinearWeightsEachNeighbour)
{
    // Four distinct samples on a flat tile; fx = 0.75, fy = 0.5 inside the
    // cell at row 37, column 18. 10 x .5 x .25 + 30 x .5 x .25 + 20 x .5 x .75
    // + 60 x .5 x .75 = 35 (with the row and column neighbours swapped it
    // would be 37.5).
    WriteTile("S34E151.hgt", [](int row, int col) {
        if (row == 37 && col == 18)
            return 10;
        if (row == 37 && col == 19)
            return 20;
        if (row == 38 && col == 18)
            return 30;
        if (row == 38 && col == 19)
            return 60;
        return 0;
    });
    EXPECT_EQ(list.GetAltitude(-34.0 + 31.0 / 32, 151.0 + 1.0 / 64), 35);
}

TEST_F(HGTListTest, FourTilesAroundZeroAndTheDateLine)
{
    WriteTile("N00E000.hgt", Ramp(0));
    WriteTile("N00W001.hgt", Ramp(5000));
    WriteTile("S01E000.hgt", Ramp(10000));
    WriteTile("S01W001.hgt", Ramp(15000));
    WriteTile("N10W170.hgt", Ramp(20000));
    struct Case
    {
        double lat, lon;
        double x, y;
        int offset;
    } cases[] = {
        {0.25, 0.25, 300, 900, 0},
        {0.25, -0.25, 900, 900, 5000},
        {-0.25, 0.25, 300, 300, 10000},
        {-0.25, -0.25, 900, 300, 15000},
        {0.0, 0.0, 0, 1200, 0},         // the shared corner belongs to N00E000
        {-0.0, -0.0, 0, 1200, 0},
        {-0.5, 0.0, 0, 600, 10000},     // on the meridian: the eastern tile's first column
        {0.0, -0.5, 600, 1200, 5000},   // on the equator: the northern tile's last row
        {10.5, -169.5, 600, 600, 20000},
        {10.5, 190.5, 600, 600, 20000}, // east of 180 is reduced by 360
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.GetAltitude(c.lat, c.lon), RampAt(c.x, c.y, c.offset)) << c.lat << ", " << c.lon;
    EXPECT_TRUE(TestLog().Records().empty()) << TestLog().Dump();
}

TEST_F(HGTListTest, TheMeridianOf180IsTheWesternEdgeOfTheW180Tile)
{
    // 180 E and 180 W are one meridian; no tile set has an E180 tile. Each
    // lookup leaves the cell of the one before it, from either side.
    WriteTile("S17W180.hgt", Ramp(0));
    WriteTile("S17E179.hgt", Ramp(1000));
    const double lat = -16.5;       // row 600 of both tiles
    const double step = 1.0 / 1024; // 1.171875 samples
    struct Case
    {
        double lon;
        const char* tile;
        double x;
        int offset;
    } cases[] = {
        {179.5, "S17E179", 600, 1000},          {180.0, "S17W180", 0, 0},
        {-180.0, "S17W180", 0, 0},              {180.0 - step, "S17E179", 1200 - 1.171875, 1000},
        {180.0, "S17W180", 0, 0},               {-180.0 + step, "S17W180", 1.171875, 0},
        {-179.5, "S17W180", 600, 0},            {180.0 + step, "S17W180", 1.171875, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(HGTList::GetTileName(lat, c.lon), c.tile) << c.lon;
        EXPECT_EQ(list.GetAltitude(lat, c.lon), RampAt(c.x, 600, c.offset)) << c.lon;
    }
    EXPECT_TRUE(TestLog().Records().empty()) << TestLog().Dump();

    // The W180 tile on its own answers on its western edge from either side;
    // that edge is not the eastern edge of E179.
    wxHGTFile west, east;
    ASSERT_TRUE(west.LoadFromFile(wxFileName(dir.File("S17W180.hgt"))));
    ASSERT_TRUE(east.LoadFromFile(wxFileName(dir.File("S17E179.hgt"))));
    EXPECT_EQ(west.GetAltitude(lat, 180.0), RampAt(0, 600));
    EXPECT_EQ(west.GetAltitude(lat, -180.0), RampAt(0, 600));
    EXPECT_EQ(east.GetAltitude(lat, 180.0), HGT_NO_DATA);

    // Missing there, the W180 tile is the one named, from either side.
    TempDir none;
    HGTList empty;
    empty.folder = none.Path();
    for (double lon : {180.0, -180.0})
    {
        EXPECT_EQ(Names(empty.GetMissingFiles(lat, lat + 0.1, lon, lon + 0.1)),
                  std::vector<wxString>{"S17W180.hgt"})
            << lon;
        EXPECT_EQ(empty.GetAltitude(lat, lon), HGT_MISSING_TILE) << lon;
    }

    // A W180 file that cannot be used is the one a lookup at 180 meets,
    // found beforehand or by the lookup itself.
    TempDir broken;
    const wxString bad = broken.Write("S17W180.hgt", "x");
    HGTList damaged;
    damaged.folder = broken.Path();
    std::vector<UnreadableTile> found = damaged.GetUnreadableFiles(lat, lat, 180.0, 180.0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "S17W180.hgt");
    EXPECT_EQ(damaged.UnreadableReason(lat, 180.0), SizeReason("1"));
    EXPECT_EQ(damaged.GetAltitude(lat, 180.0), HGT_MISSING_TILE);
    EXPECT_EQ(Names(damaged.UnreadableTilesUsed()), std::vector<wxString>{"S17W180.hgt"});
    damaged.Clear();
    TestLog().Clear();
    EXPECT_EQ(damaged.GetAltitude(lat, 180.0), HGT_MISSING_TILE);
    EXPECT_EQ(damaged.GetAltitude(lat, -180.0), HGT_MISSING_TILE);
    ASSERT_EQ(TestLog().Records().size(), 1u) << TestLog().Dump();
    EXPECT_TRUE(TestLog().HasError("Error: Unsupported HGT file size: " + bad, "wxHGTFile::LoadFromFile"));
    EXPECT_EQ(damaged.UnreadableReason(lat, -180.0), SizeReason("1"));
    EXPECT_EQ(damaged.UnreadableReason(lat, 180.0), SizeReason("1"));
    EXPECT_EQ(Names(damaged.UnreadableTilesUsed()), std::vector<wxString>{"S17W180.hgt"});
}

TEST_F(HGTListTest, PositionsOnSharedEdgesBelongToTheNorthernAndEasternTile)
{
    WriteTile("S34E151.hgt", Ramp(0));
    WriteTile("S33E151.hgt", Ramp(1000));
    WriteTile("S34E152.hgt", Ramp(2000));
    WriteTile("S33E152.hgt", Ramp(3000));
    // Exactly -33.0 is the southern edge row of S33; just south of it is the
    // top of S34. Exactly 152.0 is the western column of E152.
    EXPECT_EQ(list.GetAltitude(-33.0, 151.5), RampAt(600, 1200, 1000));
    EXPECT_EQ(list.GetAltitude(-33.0 - 1.0 / 4096, 151.5), RampAt(600, 1200.0 / 4096, 0));
    EXPECT_EQ(list.GetAltitude(-33.5, 152.0), RampAt(0, 600, 2000));
    EXPECT_EQ(list.GetAltitude(-33.5, 152.0 - 1.0 / 4096), RampAt(1200 - 1200.0 / 4096, 600, 0));
    EXPECT_EQ(list.GetAltitude(-33.0, 152.0), RampAt(0, 1200, 3000));

    // One tile on its own answers only inside its own cell.
    wxHGTFile tile;
    ASSERT_TRUE(tile.LoadFromFile(wxFileName(dir.File("S34E151.hgt"))));
    EXPECT_EQ(tile.cornerLat, -34);
    EXPECT_EQ(tile.cornerLon, 151);
    EXPECT_TRUE(tile.isThreeSecond);
    EXPECT_EQ(tile.GetAltitude(-33.0, 151.5), HGT_NO_DATA);
    EXPECT_EQ(tile.GetAltitude(-34.5, 151.5), HGT_NO_DATA);
    EXPECT_EQ(tile.GetAltitude(-33.5, 152.0), HGT_NO_DATA);
    EXPECT_EQ(tile.GetAltitude(-33.5, 150.9), HGT_NO_DATA);
    EXPECT_EQ(tile.GetAltitude(NAN, 151.5), HGT_NO_DATA);
    EXPECT_EQ(tile.GetAltitude(-33.5, 151.5 + 360.0), RampAt(600, 600));
}

TEST_F(HGTListTest, LookupsThatHopBetweenTilesMatchEachTileOnItsOwn)
{
    const char* names[] = {"S34E151", "S33E151", "S34E152", "S33E152"};
    wxHGTFile own[4];
    for (int i = 0; i < 4; ++i)
    {
        WriteTile(wxString(names[i]) + ".hgt", [i](int row, int col) {
            return (row * 7 + col * 13 + i * 1000) % 3000 - 500;
        });
        ASSERT_TRUE(own[i].LoadFromFile(wxFileName(dir.File(wxString(names[i]) + ".hgt"))));
    }
    // A spiral around the shared corner visits the four tiles in turn.
    for (int k = 0; k < 4000; ++k)
    {
        const double a = k * 0.37;
        const double r = 0.0005 * k / 4000.0 + k * 1e-4;
        const double lat = -33.0 + r * std::sin(a);
        const double lon = 152.0 + r * std::cos(a);
        const int i = (lat >= -33.0 ? 1 : 0) + (lon >= 152.0 ? 2 : 0);
        ASSERT_EQ(list.GetAltitude(lat, lon), own[i].GetAltitude(lat, lon)) << lat << ", " << lon;
    }
}

TEST_F(HGTListTest, VoidsGiveNoData)
{
    WriteTile("S34E151.hgt", [](int row, int col) {
        if ((row == 600 && col == 600) || (row == 301 && col == 300) || (row == 1200 && col == 5))
            return -32768;
        return 3 * col - 2 * row + 100;
    });
    const double lat600 = -34.0 + 0.5, lon600 = 151.0 + 0.5;   // row 600, column 600
    const double lat300 = -34.0 + 0.75, lon300 = 151.0 + 0.25; // row 300, column 300
    const double step = 1.0 / 2048;                             // 0.5859375 of a sample
    struct Case
    {
        double lat, lon;
        short expected;
    } cases[] = {
        {lat600, lon600, HGT_NO_DATA},               // the void itself
        {lat600, lon600 + step, HGT_NO_DATA},        // its row, to the east
        {lat600, lon600 - step, HGT_NO_DATA},        // its row, to the west
        {lat600 + step, lon600 + step, HGT_NO_DATA}, // the cell north-east of it
        {lat600 - step, lon600 - step, HGT_NO_DATA}, // the cell south-west of it
        {lat600, lon600 + 4 * step, RampAt(600 + 4 * 0.5859375, 600)},
        // The void is in the row below; it is among the four samples even
        // where the position lies on row 300 itself.
        {lat300, lon300 + step, HGT_NO_DATA},
        {lat300, lon300, RampAt(300, 300)},
        // Southern edge row: only that row is used.
        {-34.0, 151.0 + 4.0 / 1024, HGT_NO_DATA},               // columns 4 and 5
        {-34.0, 151.0 + 6.0 / 1024, RampAt(7.03125, 1200)},     // columns 7 and 8
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.GetAltitude(c.lat, c.lon), c.expected) << c.lat << ", " << c.lon;
    EXPECT_TRUE(TestLog().Records().empty()) << TestLog().Dump();
}

TEST_F(HGTListTest, MissingTilesAreRememberedUntilClear)
{
    EXPECT_EQ(list.GetAltitude(-33.5, 151.5), HGT_MISSING_TILE);
    WriteTile("S34E151.hgt", Ramp());
    EXPECT_EQ(list.GetAltitude(-33.5, 151.5), HGT_MISSING_TILE) << "searched once per tile";
    EXPECT_FALSE(list.folderError);
    EXPECT_TRUE(TestLog().Records().empty()) << TestLog().Dump();

    list.Clear();
    EXPECT_EQ(list.GetAltitude(-33.5, 151.5), RampAt(600, 600));

    // A loaded tile stays in memory: its file is not read again.
    ASSERT_TRUE(wxRemoveFile(dir.File("S34E151.hgt")));
    EXPECT_EQ(list.GetAltitude(-33.25, 151.25), RampAt(300, 300));
    list.Clear();
    EXPECT_EQ(list.GetAltitude(-33.25, 151.25), HGT_MISSING_TILE);
}

TEST_F(HGTListTest, UnsupportedSizesAreLoggedOnce)
{
    const struct
    {
        const char* name;
        size_t bytes;
        double lat, lon;
    } cases[] = {
        {"S34E151.hgt", 3000000, -33.5, 151.5},
        {"S34E152.hgt", 2884801, -33.5, 152.5},
        {"S34E153.hgt", 25934403, -33.5, 153.5},
        {"S34E154.hgt", 0, -33.5, 154.5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const wxString path = dir.Write(c.name, std::string(c.bytes, '\x01'));
        TestLog().Clear();
        EXPECT_EQ(list.GetAltitude(c.lat, c.lon), HGT_MISSING_TILE);
        EXPECT_EQ(list.GetAltitude(c.lat + 0.1, c.lon + 0.1), HGT_MISSING_TILE);
        ASSERT_EQ(TestLog().Records().size(), 1u) << TestLog().Dump();
        EXPECT_TRUE(TestLog().HasError("Error: Unsupported HGT file size: " + path,
                                       "wxHGTFile::LoadFromFile"))
            << TestLog().Dump();
        EXPECT_FALSE(list.folderError);
    }
}

TEST_F(HGTListTest, TileFilesAreFoundInAnyLetterCase)
{
    WriteTile("s34e151.hgt", Ramp(0));
    WriteTile("S33W071.HGT", Ramp(1000));
    EXPECT_EQ(list.GetAltitude(-33.5, 151.5), RampAt(600, 600, 0));
    EXPECT_EQ(list.GetAltitude(-32.75, -70.75), RampAt(300, 900, 1000));
    EXPECT_EQ(Names(list.GetMissingFiles(-33.9, -32.1, 151.1, 151.9)), std::vector<wxString>{"S33E151.hgt"});

    wxHGTFile tile;
    ASSERT_TRUE(tile.LoadFromFile(wxFileName(dir.File("s34e151.hgt"))));
    EXPECT_EQ(tile.cornerLat, -34);
    EXPECT_EQ(tile.cornerLon, 151);
    ASSERT_TRUE(tile.LoadFromFile(wxFileName(dir.File("S33W071.HGT"))));
    EXPECT_EQ(tile.cornerLat, -33);
    EXPECT_EQ(tile.cornerLon, -71);
}

TEST_F(HGTListTest, UnusableFolderLogsEveryLookup)
{
    const wxString file = dir.Write("plain.txt", "x");
    for (const wxString& folder : {wxString(), dir.File("nowhere"), file})
    {
        SCOPED_TRACE(folder.ToStdString());
        TestLog().Clear();
        list.Clear();
        list.folder = folder;
        EXPECT_EQ(list.GetAltitude(-33.5, 151.5), HGT_NO_DATA);
        EXPECT_TRUE(list.folderError);
        EXPECT_EQ(list.GetAltitude(-33.5, 151.5), HGT_NO_DATA);
        EXPECT_FALSE(list.IsFolderReady());
        ASSERT_EQ(TestLog().Errors().size(), 2u) << TestLog().Dump();
        EXPECT_TRUE(TestLog().HasError("Error: Invalid Path to SRTM HGT Files: " + folder,
                                       "HGTList::GetAltitude"));
        list.Clear();
        EXPECT_FALSE(list.folderError);
    }

    // A folder that is replaced is checked at once, cached tiles or not.
    WriteTile("S34E151.hgt", Ramp());
    list.folder = dir.Path();
    EXPECT_EQ(list.GetAltitude(-33.5, 151.5), RampAt(600, 600));
    EXPECT_TRUE(list.IsFolderReady());
    list.folder = dir.File("nowhere");
    EXPECT_EQ(list.GetAltitude(-33.5, 151.5), HGT_NO_DATA);
    EXPECT_TRUE(list.folderError);
    list.folder = dir.Path();
    EXPECT_EQ(list.GetAltitude(-33.5, 151.5), RampAt(600, 600));
    EXPECT_FALSE(list.folderError);
}

TEST_F(HGTListTest, FolderRemovedWhileInUse)
{
    const wxString folder = dir.File("tiles");
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    list.folder = folder;
    const wxString tileA = folder + "/S34E151.hgt";
    const wxString tileB = folder + "/S34E152.hgt";
    ASSERT_TRUE(WriteBytes(tileA, TileBytes(1201, Ramp())));
    ASSERT_EQ(list.GetAltitude(-33.5, 151.5), RampAt(600, 600));

    // A tile not cached yet is never taken as missing while the folder is
    // gone: the folder is checked before the tile is searched for.
    ASSERT_TRUE(wxRemoveFile(tileA));
    ASSERT_TRUE(wxFileName::Rmdir(folder));
    EXPECT_EQ(list.GetAltitude(-33.5, 152.5), HGT_NO_DATA);
    EXPECT_TRUE(list.folderError);
    EXPECT_TRUE(TestLog().HasError("Error: Invalid Path to SRTM HGT Files: " + folder,
                                   "HGTList::GetAltitude"))
        << TestLog().Dump();

    ASSERT_TRUE(wxFileName::Mkdir(folder));
    ASSERT_TRUE(WriteBytes(tileB, TileBytes(1201, Ramp(1000))));
    EXPECT_EQ(list.GetAltitude(-33.5, 152.5), RampAt(600, 600, 1000));
    EXPECT_FALSE(list.folderError);
    EXPECT_EQ(list.GetAltitude(-33.5, 151.5), RampAt(600, 600)) << "still cached";
    EXPECT_TRUE(list.IsFolderReady());

    // Lookups in cached tiles notice a vanished folder within a short time.
    ASSERT_TRUE(wxRemoveFile(tileB));
    ASSERT_TRUE(wxFileName::Rmdir(folder));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    TestLog().Clear();
    EXPECT_EQ(list.GetAltitude(-33.5, 151.5), HGT_NO_DATA);
    EXPECT_TRUE(list.folderError);
    EXPECT_FALSE(list.IsFolderReady());
    EXPECT_TRUE(TestLog().HasError("Error: Invalid Path to SRTM HGT Files: " + folder,
                                   "HGTList::GetAltitude"))
        << TestLog().Dump();

    // Back again: the cached tiles answer.
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    EXPECT_EQ(list.GetAltitude(-33.5, 151.5), RampAt(600, 600));
    EXPECT_FALSE(list.folderError);
    EXPECT_EQ(list.GetAltitude(-33.5, 152.5), RampAt(600, 600, 1000));
}

TEST_F(HGTListTest, MissingFilesOfABox)
{
    WriteTile("S34E151.hgt", Ramp());
    struct Case
    {
        double latMin, latMax, lonMin, lonMax;
        std::vector<wxString> missing;
    } cases[] = {
        // Inside one tile.
        {-33.6, -33.4, 151.1, 151.3, {}},
        {-34.6, -34.4, 151.1, 151.3, {"S35E151.hgt"}},
        // Across tile edges; the cells of the northern row (S33) count too.
        {-34.2, -32.9, 150.5, 151.5,
         {"S35E150.hgt", "S35E151.hgt", "S34E150.hgt", "S33E150.hgt", "S33E151.hgt"}},
        // A small box at the north-east corner of the site's cell reaches into
        // the eastern neighbour.
        {-33.95, -33.85, 151.95, 152.05, {"S34E152.hgt"}},
        {-33.05, -32.95, 151.5, 151.6, {"S33E151.hgt"}},
        // An edge exactly on a whole degree: a lookup there uses the cell
        // beyond it.
        {-33.5, -33.0, 151.2, 152.0, {"S34E152.hgt", "S33E151.hgt", "S33E152.hgt"}},
        // East of 180 the cells are named as lookups there name them.
        {10.2, 10.4, 179.5, 180.5, {"N10E179.hgt", "N10W180.hgt"}},
        {-0.5, 0.5, -0.5, 0.5, {"S01W001.hgt", "S01E000.hgt", "N00W001.hgt", "N00E000.hgt"}},
        // No box.
        {-33.5, -33.5, 151.1, 151.3, {}},
        {-33.6, -33.4, 151.3, 151.3, {}},
        {-33.6, -33.4, 179.5, -179.5, {}},
        {NAN, -33.4, 151.1, 151.3, {}},
        {-33.6, INFINITY, 151.1, 151.3, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Names(list.GetMissingFiles(c.latMin, c.latMax, c.lonMin, c.lonMax)), c.missing)
            << c.latMin << " " << c.latMax << " " << c.lonMin << " " << c.lonMax;
    EXPECT_TRUE(TestLog().Records().empty()) << TestLog().Dump();
}

TEST_F(HGTListTest, TileLoadFailures)
{
    wxHGTFile tile;
    EXPECT_EQ(tile.cornerLat, 0);
    EXPECT_EQ(tile.cornerLon, 0);
    EXPECT_TRUE(tile.samples.empty());
    EXPECT_TRUE(tile.isThreeSecond);
    EXPECT_EQ(tile.GetAltitude(0.5, 0.5), HGT_NO_DATA);
    EXPECT_TRUE(TestLog().HasError("Error: HGT data not intialised", "wxHGTFile::GetAltitude"));

    // Missing files and folders load nothing and say nothing, and are no
    // business of the check.
    TestLog().Clear();
    ASSERT_TRUE(wxFileName::Mkdir(dir.File("S35E151.hgt")));
    wxString reason = "stale";
    bool exists = true;
    EXPECT_FALSE(tile.LoadFromFile(wxFileName(dir.File("S36E151.hgt")), &reason));
    EXPECT_EQ(reason, "");
    EXPECT_FALSE(tile.LoadFromFile(wxFileName(dir.File("S35E151.hgt"))));
    for (const wxString& absent : {dir.File("S36E151.hgt"), dir.File("S35E151.hgt"), wxString()})
    {
        EXPECT_EQ(wxHGTFile::CheckFile(absent, &exists), "") << absent;
        EXPECT_FALSE(exists) << absent;
    }
    EXPECT_TRUE(TestLog().Records().empty()) << TestLog().Dump();
    EXPECT_EQ(list.GetAltitude(-34.5, 151.5), HGT_MISSING_TILE);
    EXPECT_EQ(list.UnreadableReason(-34.5, 151.5), "");

    // A failed load leaves no samples behind from an earlier one, and gives
    // the check's reason.
    const wxString good = WriteTile("S34E151.hgt", Ramp());
    const wxString bad = dir.Write("S34E152.hgt", std::string(100, '\0'));
    EXPECT_EQ(wxHGTFile::CheckFile(good, &exists), "");
    EXPECT_TRUE(exists);
    ASSERT_TRUE(tile.LoadFromFile(wxFileName(good), &reason));
    EXPECT_EQ(reason, "");
    EXPECT_FALSE(tile.LoadFromFile(wxFileName(bad), &reason));
    EXPECT_EQ(reason, SizeReason("100"));
    EXPECT_EQ(wxHGTFile::CheckFile(bad, &exists), SizeReason("100"));
    EXPECT_TRUE(exists);
    EXPECT_TRUE(tile.samples.empty());
    EXPECT_TRUE(TestLog().HasError("Error: Unsupported HGT file size: " + bad, "wxHGTFile::LoadFromFile"));

    if (geteuid() != 0)
    {
        TestLog().Clear();
        ASSERT_EQ(chmod(good.fn_str(), 0), 0);
        EXPECT_FALSE(tile.LoadFromFile(wxFileName(good), &reason));
        EXPECT_EQ(reason, "no permission to read it");
        EXPECT_EQ(wxHGTFile::CheckFile(good), "no permission to read it");
        EXPECT_TRUE(TestLog().HasError("Error - No read permission on file:\n" + good,
                                       "vmFileCommon::FileNotReadableMessage"))
            << TestLog().Dump();
    }
}

namespace
{
// The kinds of tile file that is in the folder but cannot be used.
struct UnusableKind
{
    const char* label;
    size_t bytes;        // the file's size (a good tile's when the permission is taken away)
    bool noPermission;   // read permission taken away
    wxString reason;     // as GetUnreadableFiles gives it
    wxString message;    // what a lookup logs, before the path
    const char* func;    // and who reports it
};

// Test names and messages show the kind by its label.
void PrintTo(const UnusableKind& kind, std::ostream* os)
{
    *os << kind.label;
}

class HGTUnusableTileTest : public HGTListTest, public ::testing::WithParamInterface<UnusableKind>
{
};
} // namespace

TEST_P(HGTUnusableTileTest, CheckedBeforeTheLookupsThatThenMeetItSilently)
{
    const UnusableKind& kind = GetParam();
    if (kind.noPermission && geteuid() == 0)
        GTEST_SKIP() << "every file is readable for root";
    // Box of four cells: S34E151 good, S34E152 unusable, S33E151 and S33E152
    // missing.
    WriteTile("S34E151.hgt", Ramp());
    const wxString bad = dir.Write("S34E152.hgt", std::string(kind.bytes, '\x01'));
    if (kind.noPermission)
    {
        ASSERT_EQ(chmod(bad.fn_str(), 0), 0);
    }
    const auto box = [&] { return list.GetUnreadableFiles(-33.9, -32.1, 151.1, 152.9); };

    std::vector<UnreadableTile> found = box();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "S34E152.hgt");
    EXPECT_EQ(found[0].reason, kind.reason);
    EXPECT_EQ(list.UnreadableReason(-33.5, 152.5), kind.reason);
    EXPECT_EQ(list.UnreadableReason(-33.5, 151.5), "") << "good";
    EXPECT_EQ(list.UnreadableReason(-32.5, 151.5), "") << "missing";
    EXPECT_TRUE(list.UnreadableTilesUsed().empty());
    EXPECT_EQ(Names(box()), std::vector<wxString>{"S34E152.hgt"}) << "listed again";

    // Lookups: the good and the missing tile are not counted; the unusable
    // one gives a missing tile without a message.
    EXPECT_EQ(list.GetAltitude(-33.5, 151.5), RampAt(600, 600));
    EXPECT_EQ(list.GetAltitude(-32.5, 151.5), HGT_MISSING_TILE);
    EXPECT_TRUE(list.UnreadableTilesUsed().empty());
    EXPECT_EQ(list.GetAltitude(-33.5, 152.5), HGT_MISSING_TILE);
    EXPECT_EQ(list.GetAltitude(-33.4, 152.4), HGT_MISSING_TILE);
    EXPECT_TRUE(TestLog().Records().empty()) << TestLog().Dump();
    std::vector<UnreadableTile> used = list.UnreadableTilesUsed();
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0].name, "S34E152.hgt");
    EXPECT_EQ(used[0].reason, kind.reason);

    // Clear forgets it all; a lookup that meets the tile unchecked logs the
    // kind's error once and keeps the reason.
    list.Clear();
    EXPECT_EQ(list.UnreadableReason(-33.5, 152.5), "");
    EXPECT_TRUE(list.UnreadableTilesUsed().empty());
    EXPECT_EQ(list.GetAltitude(-33.5, 152.5), HGT_MISSING_TILE);
    EXPECT_EQ(list.GetAltitude(-33.5, 151.5), RampAt(600, 600));
    EXPECT_EQ(list.GetAltitude(-33.5, 152.5), HGT_MISSING_TILE);
    ASSERT_EQ(TestLog().Records().size(), 1u) << TestLog().Dump();
    EXPECT_TRUE(TestLog().HasError(kind.message + bad, kind.func)) << TestLog().Dump();
    EXPECT_EQ(list.UnreadableReason(-33.5, 152.5), kind.reason);
    used = list.UnreadableTilesUsed();
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0].name, "S34E152.hgt");
    EXPECT_EQ(used[0].reason, kind.reason);
    found = box();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].reason, kind.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HGTUnusableTileTest,
    ::testing::Values(
        UnusableKind{"WrongSize", 1000000, false, SizeReason("1000000"), "Error: Unsupported HGT file size: ",
                     "wxHGTFile::LoadFromFile"},
        UnusableKind{"Empty", 0, false, SizeReason("0"), "Error: Unsupported HGT file size: ",
                     "wxHGTFile::LoadFromFile"},
        UnusableKind{"NoReadPermission", 2884802, true, "no permission to read it",
                     "Error - No read permission on file:\n", "vmFileCommon::FileNotReadableMessage"}),
    [](const ::testing::TestParamInfo<UnusableKind>& info) { return std::string(info.param.label); });

TEST_F(HGTListTest, UnreadableFilesOfABox)
{
    // East of 180 the cells are walked and named as GetMissingFiles does.
    EXPECT_EQ(Names(list.GetMissingFiles(10.2, 10.4, 179.5, 180.5)),
              (std::vector<wxString>{"N10E179.hgt", "N10W180.hgt"}));
    for (const char* name : {"N10E179.hgt", "n10w180.hgt", "S34E152.hgt", "S33E151.hgt"})
        dir.Write(name, "x");
    WriteTile("S34E151.hgt", Ramp());
    const std::vector<wxString> across180 = {"N10E179.hgt", "N10W180.hgt"};
    EXPECT_EQ(Names(list.GetUnreadableFiles(10.2, 10.4, 179.5, 180.5)), across180);
    EXPECT_EQ(list.GetUnreadableFiles(10.2, 10.4, 179.5, 180.5)[1].reason, SizeReason("1"));
    // A box wider than the world names a cell once.
    EXPECT_EQ(Names(list.GetUnreadableFiles(10.2, 10.4, 179.5, 539.5)), across180);
    EXPECT_EQ(list.GetAltitude(10.3, 180.5), HGT_MISSING_TILE);
    EXPECT_EQ(Names(list.UnreadableTilesUsed()), std::vector<wxString>{"N10W180.hgt"});
    EXPECT_EQ(list.UnreadableReason(10.3, -179.5), SizeReason("1"));

    // Sorted by name, not in the order walked (south to north).
    EXPECT_EQ(Names(list.GetUnreadableFiles(-33.9, -32.1, 151.1, 152.9)),
              (std::vector<wxString>{"S33E151.hgt", "S34E152.hgt"}));
    // A single position checks its own cell; a box upside down or not made
    // of positions checks nothing.
    list.Clear();
    EXPECT_EQ(Names(list.GetUnreadableFiles(-33.5, -33.5, 152.5, 152.5)), std::vector<wxString>{"S34E152.hgt"});
    EXPECT_EQ(list.UnreadableReason(-32.5, 151.5), "") << "not in the box";
    EXPECT_TRUE(list.GetUnreadableFiles(-32.1, -33.9, 151.1, 152.9).empty());
    EXPECT_TRUE(list.GetUnreadableFiles(-33.9, -32.1, 152.9, 151.1).empty());
    EXPECT_TRUE(list.GetUnreadableFiles(NAN, -32.1, 151.1, 152.9).empty());
    EXPECT_EQ(list.UnreadableReason(-32.5, 151.5), "");
    EXPECT_TRUE(TestLog().Records().empty()) << TestLog().Dump();
}

TEST_F(HGTListTest, PathProfileListsTheUnusableTilesOfItsFolder)
{
    UseStandardTopoGrid();
    dir.Write("S34E152.hgt", "x");
    const std::vector<wxString> one = {"S34E152.hgt"};
    struct Case
    {
        const char* what;
        double latMin, latMax, lonMin, lonMax;
        std::function<void(PathProfile&)> prepare;
        std::vector<wxString> expected;
    };
    auto inFolder = [&](PathProfile& p) { p.SetHGTPath(dir.Path()); };
    const Case cases[] = {
        {"a box", -33.9, -32.1, 151.1, 152.9, inFolder, one},
        {"a single position", -33.5, -33.5, 152.5, 152.5, inFolder, one},
        {"upside down", -32.1, -33.9, 151.1, 152.9, inFolder, {}},
        {"no folder", -33.9, -32.1, 151.1, 152.9, [](PathProfile&) {}, {}},
        {"folder missing", -33.9, -32.1, 151.1, 152.9, [&](PathProfile& p) { p.SetHGTPath(dir.File("x")); }, {}},
        {"folder flagged", -33.9, -32.1, 151.1, 152.9,
         [&](PathProfile& p) {
             inFolder(p);
             p.hgtList.folderError = true;
         },
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PathProfile profile;
        c.prepare(profile);
        EXPECT_EQ(Names(profile.GetUnreadableHGTFiles(c.latMin, c.latMax, c.lonMin, c.lonMax)), c.expected);
    }
}

namespace
{
// Pages of private writable memory (data and stack) that the process holds.
long DataPages()
{
    long size = 0, resident = 0, shared = 0, text = 0, library = 0, data = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(statm, "%ld %ld %ld %ld %ld %ld", &size, &resident, &shared, &text, &library, &data) != 6)
            data = 0;
        std::fclose(statm);
    }
    return data;
}

// The tile that the fresh copy of the test program is to load, set in its
// environment.
const char kNoSpareMemoryTile[] = "OSTRABEL_NO_SPARE_MEMORY_TILE";

// How the load went in that copy: its exit status, unlike any status of a
// test program that ran to its end.
enum NoSpareMemoryResult
{
    kRefusedAsReadError = 10,
    kRefusedUnreported = 11,
    kLoadedAnyway = 12,
    kNoLimit = 13
};

// Leaves the process no memory to spare, loads the 1" tile at `path` and
// ends the process with how it went.
[[noreturn]] void LoadWithoutSpareMemory(const wxString& path)
{
    // Use up the memory that the start freed: small blocks until the heap
    // has to grow.
    const long start = DataPages();
    if (start <= 0)
        _exit(kNoLimit);
    for (int i = 0; i < 100000 && DataPages() < start + 256; ++i)
        if (!std::malloc(16 << 10))
            _exit(kNoLimit);
    // From here on 8 MB more at the most, however the allocator comes by
    // it: a larger heap, a new mapping, or address space it had reserved
    // made writable.
    const rlim_t limit = static_cast<rlim_t>(DataPages()) * sysconf(_SC_PAGESIZE) + (8 << 20);
    const rlimit rl{limit, limit};
    if (setrlimit(RLIMIT_DATA, &rl) != 0)
        _exit(kNoLimit);
    TestLog().Clear();
    wxHGTFile tile;
    wxString reason;
    const bool loaded = tile.LoadFromFile(wxFileName(path), &reason);
    const bool reported =
        TestLog().HasError("Error Reading from File:\n" + path, "vmFileCommon::FileReadErrorMessage") &&
        reason == "not enough memory to load it";
    _exit(loaded ? kLoadedAnyway : reported && tile.samples.empty() ? kRefusedAsReadError : kRefusedUnreported);
}

// Whether a variable of this run's environment is left out of a fresh
// copy's: what the runner asked of this run (its shard, filter, report and
// status files; every GTEST_ variable, and those of a Bazel runner) is not
// the copy's business. In its own shard the copy's one test may not be, and
// it would write this run's report and status files.
bool ForThisRunOnly(const char* entry)
{
    static const char* const prefixes[] = {"GTEST_", "TESTBRIDGE_", "XML_OUTPUT_FILE=", "TEST_PREMATURE_EXIT_FILE="};
    for (const char* prefix : prefixes)
        if (std::strncmp(entry, prefix, std::strlen(prefix)) == 0)
            return true;
    return false;
}

// Runs the current test alone in a fresh copy of the test program, in the
// program folder, with `variable` set to `value` in its environment (and
// without the variables that are for this run only). Its exit status; -1
// when it did not start or did not end by itself.
int RunAloneInFreshProgram(const char* variable, const wxString& value)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string program = std::string(wxStandardPaths::Get().GetExecutablePath().fn_str());
    const std::string folder = std::string(TestProgramFolder().fn_str());
    std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    char* argv[] = {&program[0], &filter[0], nullptr};
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        if (!ForThisRunOnly(*e))
            environment.emplace_back(*e);
    environment.push_back(std::string(variable) + "=" + std::string(value.fn_str()));
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);

    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0)
    {
        // The copy's report of its one test is not wanted here.
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, STDOUT_FILENO);
        if (chdir(folder.c_str()) == 0)
            execve(argv[0], argv, envp.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
} // namespace

TEST_F(HGTListTest, TileTooLargeForTheMemoryIsAReadError)
{
    if (kSanitizedBuild)
        GTEST_SKIP() << "the sanitizers' allocator ends the process when an allocation fails";
    if (const char* tile = std::getenv(kNoSpareMemoryTile))
        LoadWithoutSpareMemory(wxString(tile, *wxConvFileName));
    // Memory that earlier tests freed stays with the allocator (in the
    // arenas of threads that have ended, too), where no limit keeps it from
    // holding the samples. So the tile is loaded in a fresh copy of the test
    // program that runs this test alone.
    const wxString path = WriteTile("N45E009.hgt", Ramp(), 3601);
    EXPECT_EQ(RunAloneInFreshProgram(kNoSpareMemoryTile, path), kRefusedAsReadError)
        << "11: not reported, 12: loaded anyway, 13: no limit set; others: the copy did not run the test";
}

namespace
{
// Tells the fresh copy of the test program that it is the copy.
const char kFreshCopy[] = "OSTRABEL_FRESH_COPY";
// How the copy ends when it ran the test: unlike any status of a test
// program that ran to its end.
const int kCopyRanTheTest = 20;
} // namespace

TEST(FreshProgramTest, TheCopyRunsItsTestWhateverTheRunnerAskedOfThisRun)
{
    if (std::getenv(kFreshCopy))
        _exit(kCopyRanTheTest);
    // This run as a sharded runner starts it: its second of two shards, a
    // filter, a report and the runner's status files. In its own shard the
    // copy of one test would have nothing to run, and it would write this
    // run's files.
    TempDir dir;
    const std::string report = std::string(dir.File("report.xml").fn_str());
    const std::string bazelReport = std::string(dir.File("bazel.xml").fn_str());
    const std::string status = std::string(dir.File("shard-status").fn_str());
    const std::string premature = std::string(dir.File("premature-exit").fn_str());
    {
        const std::string output = "xml:" + report;
        ScopedEnvironment runner({{"GTEST_TOTAL_SHARDS", "2"},
                                  {"GTEST_SHARD_INDEX", "1"},
                                  {"GTEST_FILTER", "NoSuchTest.*"},
                                  {"GTEST_OUTPUT", output.c_str()},
                                  {"GTEST_SHARD_STATUS_FILE", status.c_str()},
                                  {"XML_OUTPUT_FILE", bazelReport.c_str()},
                                  {"TEST_PREMATURE_EXIT_FILE", premature.c_str()}});
        EXPECT_EQ(RunAloneInFreshProgram(kFreshCopy, "1"), kCopyRanTheTest)
            << "0: the copy ran no test; others: it did not start or failed";
    }
    for (const std::string& file : {report, bazelReport, status, premature})
        EXPECT_FALSE(wxFileName::Exists(wxString(file.c_str(), *wxConvFileName))) << file;
}
