// The Quildorn library as the program meets it: loaded at run time from the
// program folder, entry points found by name, grid files made here.
#include "PathProfileTestSupport.h"
#include "TestSupport.h"
#include "quildorn/Quildorn.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits>
#include <locale.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{

const char* const kLibraryPath = OSTRABEL_BIN_DIR "/libQUILDORN.so";
const double kOut = -7777.0;

struct Library
{
    void* handle = nullptr;
    QuildornInitialiseDEMFunc initialiseDEM = nullptr;
    QuildornGetHeightFunc getHeight = nullptr;
    QuildornCloseDEMFunc closeDEM = nullptr;
    QuildornEffectiveSiteHeightsFunc effectiveSiteHeights = nullptr;
    std::string error;
};

// Loaded once for the test program, as the program loads it once per run.
const Library& Quildorn()
{
    static Library lib = [] {
        Library l;
        l.handle = dlopen(kLibraryPath, RTLD_NOW | RTLD_LOCAL);
        if (!l.handle)
        {
            const char* e = dlerror();
            l.error = e ? e : "dlopen failed";
            return l;
        }
        l.initialiseDEM =
            reinterpret_cast<QuildornInitialiseDEMFunc>(dlsym(l.handle, "InitialiseDEM"));
        l.getHeight = reinterpret_cast<QuildornGetHeightFunc>(dlsym(l.handle, "GetHeight"));
        l.closeDEM = reinterpret_cast<QuildornCloseDEMFunc>(dlsym(l.handle, "CloseDEM"));
        l.effectiveSiteHeights = reinterpret_cast<QuildornEffectiveSiteHeightsFunc>(
            dlsym(l.handle, "EffectiveSiteHeights"));
        return l;
    }();
    return lib;
}

std::string Bytes(const wxString& s)
{
    return std::string(s.utf8_str());
}

// A grid sample: row, column and the 16-bit height stored there.
struct Sample
{
    long row;
    long col;
    int value;
};

uint64_t SampleOffset(long row, long col)
{
    return kTaliskaRowBytes * static_cast<uint64_t>(row) + 2 * static_cast<uint64_t>(col);
}

// A grid file of `size` bytes, zero (a hole) except for the given samples,
// stored high byte first.
void MakeGrid(const std::string& path, uint64_t size, const std::vector<Sample>& samples)
{
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
    for (const Sample& s : samples)
    {
        unsigned v = static_cast<unsigned>(s.value) & 0xFFFF;
        unsigned char b[2] = {static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v & 0xFF)};
        ASSERT_EQ(pwrite(fd, b, 2, static_cast<off_t>(SampleOffset(s.row, s.col))), 2);
    }
    close(fd);
}

// Samples of the given rows and columns (inclusive), all holding `value`
// where `pick` says so.
template <class Pick>
std::vector<Sample> Block(long row0, long row1, long col0, long col1, Pick pick)
{
    std::vector<Sample> out;
    for (long r = row0; r <= row1; ++r)
        for (long c = col0; c <= col1; ++c)
            out.push_back({r, c, pick(r, c)});
    return out;
}

// How often the process holds `path` open, and whether it is mapped.
int DescriptorsTo(const std::string& path)
{
    int n = 0;
    DIR* d = opendir("/proc/self/fd");
    if (!d)
        return -1;
    while (dirent* e = readdir(d))
    {
        char target[4096];
        std::string link = std::string("/proc/self/fd/") + e->d_name;
        ssize_t len = readlink(link.c_str(), target, sizeof target - 1);
        if (len > 0 && std::string(target, static_cast<size_t>(len)) == path)
            ++n;
    }
    closedir(d);
    return n;
}

bool IsMapped(const std::string& path)
{
    std::string maps = ReadBytes("/proc/self/maps");
    return maps.find(path + "\n") != std::string::npos;
}

// Standard error sent to a file while it lives.
class StderrCapture
{
public:
    explicit StderrCapture(const std::string& file) : file(file)
    {
        std::fflush(stderr);
        saved = dup(2);
        int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        close(fd);
    }
    ~StderrCapture() { Finish(); }
    std::string Finish()
    {
        if (saved >= 0)
        {
            std::fflush(stderr);
            dup2(saved, 2);
            close(saved);
            saved = -1;
        }
        return ReadBytes(wxString::FromUTF8(file));
    }

private:
    std::string file;
    int saved = -1;
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
        {
            out.push_back(text.substr(start));
            break;
        }
        out.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

class QuildornTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const Library& lib = Quildorn();
        ASSERT_NE(lib.handle, nullptr) << lib.error;
        ASSERT_NE(lib.initialiseDEM, nullptr);
        ASSERT_NE(lib.getHeight, nullptr);
        ASSERT_NE(lib.closeDEM, nullptr);
        ASSERT_NE(lib.effectiveSiteHeights, nullptr);
        root = Bytes(dir.Path());
    }
    void TearDown() override
    {
        if (Quildorn().closeDEM)
            Quildorn().closeDEM();
    }

    int Initialise(const std::string& path) { return Quildorn().initialiseDEM(path.c_str()); }
    double Height(double lon, double lat) { return Quildorn().getHeight(lon, lat); }
    int Close() { return Quildorn().closeDEM(); }
    int SiteHeights(long site, double lon, double lat, const std::string& path)
    {
        return Quildorn().effectiveSiteHeights(site, lon, lat, path.c_str());
    }

    TempDir dir;
    std::string root;
};

// ---------------------------------------------------------------------------
// The library itself

// Runs a binary tool on the library; true when it ran and succeeded. Its
// output (with its error output) goes to `output`.
bool RunTool(const std::string& tool, std::string& output)
{
    const std::string command = tool + " '" + kLibraryPath + "' 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return false;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p))
        output += buf;
    return pclose(p) == 0;
}

TEST(QuildornLibrary, ExportsOnlyItsFourEntryPoints)
{
    std::string output;
    ASSERT_TRUE(RunTool("nm -D --defined-only", output)) << output;

    // Symbols the linker adds to every shared object are not ours.
    const std::set<std::string> linkerSymbols = {"_init", "_fini", "_edata", "_end",
                                                 "__bss_start"};
    // In a checking build clang's check of calls through function pointers
    // (-fsanitize=function) places the type information of each function's
    // type in front of the function. That type information (_ZTIF..., with
    // its name _ZTSF...) is emitted as weak objects of default visibility,
    // which the library's hidden visibility does not cover, so one pair per
    // function type in the library is exported. They are the checker's, not
    // ours; anything else still counts.
    const auto isCheckerTypeInfo = [](const std::string& name, char type) {
        return kSanitizedBuild && type == 'V' &&
               (name.rfind("_ZTIF", 0) == 0 || name.rfind("_ZTSF", 0) == 0);
    };
    std::map<std::string, char> ours;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::string address, type, name;
        if (!(fields >> address >> type >> name))
            continue;
        name = name.substr(0, name.find('@'));
        if (!linkerSymbols.count(name) && !isCheckerTypeInfo(name, type[0]))
            ours[name] = type[0];
    }
    std::map<std::string, char> expected = {
        {"CloseDEM", 'T'}, {"EffectiveSiteHeights", 'T'}, {"GetHeight", 'T'}, {"InitialiseDEM", 'T'}};
    EXPECT_EQ(ours, expected) << output;
}

TEST(QuildornLibrary, NeedsOnlyTheLanguageRuntime)
{
    if (kSanitizedBuild)
        GTEST_SKIP() << "in a checking build the library needs the sanitizers' run-time libraries too";
    std::string output;
    ASSERT_TRUE(RunTool("readelf -d", output)) << output;

    const std::set<std::string> runtime = {"libc.so.6", "libm.so.6", "libstdc++.so.6",
                                           "libgcc_s.so.1"};
    int needed = 0;
    size_t at = 0;
    while ((at = output.find("Shared library: [", at)) != std::string::npos)
    {
        at += std::strlen("Shared library: [");
        std::string name = output.substr(at, output.find(']', at) - at);
        EXPECT_TRUE(runtime.count(name)) << name;
        ++needed;
    }
    EXPECT_GT(needed, 0) << output;
}

// ---------------------------------------------------------------------------
// Point heights

TEST_F(QuildornTest, GetHeightReadsTheSampleThatCoversThePosition)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        double lon, lat;
        long row, col;  // row -1: outside the window
    };
    const Case cases[] = {
        {"north-west corner", 111.8, -9.8, 0, 0},
        {"west edge", 111.8, -20.0, 4080, 0},
        {"just east of the west edge", 111.80125, -20.0, 4080, 0},
        {"half a spacing west of the edge", 111.79875, -20.0, 4080, 0},
        {"beyond the west edge", 111.7987, -20.0, -1, 0},
        {"half-way between columns 0 and 1 goes east", 111.80375, -20.0, 4080, 1},
        {"just west of half-way", 111.8037, -20.0, 4080, 0},
        {"half-way between two columns goes east", 130.00125, -20.0, 4080, 7280},
        {"just west of half-way", 130.0012, -20.0, 4080, 7279},
        {"north edge", 130.0, -9.8, 0, 7279},
        {"half a spacing north of the edge", 130.0, -9.79875, 0, 7279},
        {"beyond the north edge", 130.0, -9.7987, -1, 0},
        {"half-way between rows 0 and 1 goes north", 130.0, -9.80125, 0, 7279},
        {"just south of half-way", 130.0, -9.8013, 1, 7279},
        {"half-way between two rows goes north", 130.0, -20.00125, 4080, 7279},
        {"just south of half-way", 130.0, -20.0013, 4081, 7279},
        {"east edge", 155.2025, -20.0, 4080, 17360},
        {"a hair east of the east edge", std::nextafter(155.2025, 200.0), -20.0, -1, 0},
        {"south edge", 130.0, -44.2, 13760, 7279},
        {"a hair south of the south edge", 130.0, std::nextafter(-44.2, -90.0), -1, 0},
        {"south-east corner, the last sample", 155.2025, -44.2, 13760, 17360},
        {"far east", 170.0, -20.0, -1, 0},
        {"far north", 130.0, 0.0, -1, 0},
        {"far south", 130.0, -60.0, -1, 0},
        {"NaN longitude", nan, -20.0, -1, 0},
        {"NaN latitude", 130.0, nan, -1, 0},
        {"infinite longitude", inf, -20.0, -1, 0},
        {"infinite latitude", 130.0, -inf, -1, 0},
    };

    // A value of its own for every sample that a case reads; the other
    // samples are 0, so a lookup one sample off shows.
    std::map<std::pair<long, long>, int> values;
    std::vector<Sample> samples;
    for (const Case& c : cases)
        if (c.row >= 0 && !values.count({c.row, c.col}))
        {
            int v = 1000 + static_cast<int>(values.size());
            values[{c.row, c.col}] = v;
            samples.push_back({c.row, c.col, v});
        }
    // Two samples by their stored bytes: FF 38 and 01 2C.
    samples.push_back({2, 2, 0xFF38});
    samples.push_back({2, 3, 0x012C});
    std::string path = root + "/TALISKA.BIN";
    MakeGrid(path, kTaliskaGridBytes, samples);
    ASSERT_EQ(Initialise(path), 1);

    for (const Case& c : cases)
    {
        double expected = c.row < 0 ? kOut : values[{c.row, c.col}];
        EXPECT_EQ(Height(c.lon, c.lat), expected)
            << c.what << " (" << c.lon << ", " << c.lat << ")";
    }
    EXPECT_EQ(Height(111.8075, -9.805), -200.0);
    EXPECT_EQ(Height(111.81, -9.805), 300.0);
}

TEST_F(QuildornTest, CompleteGridIsReadToItsLastSample)
{
    // The last sample that the window reads (row 13,760, column 17,360)
    // lies just before the last column of a complete grid, which no position
    // reads. A longer file opens as well and reads the same.
    for (uint64_t size : {kTaliskaGridBytes, kTaliskaGridBytes + 1})
    {
        std::string path = root + "/grid" + std::to_string(size) + ".bin";
        MakeGrid(path, size, {{13760, 17360, 0x8001}, {13760, 17359, 0x7FFE}, {13760, 17361, 999}});
        ASSERT_EQ(Initialise(path), 1) << size;
        EXPECT_EQ(Height(155.2025, -44.2), -32767.0) << size;
        EXPECT_EQ(Height(155.2, -44.2), 32766.0) << size;
        EXPECT_EQ(Height(std::nextafter(155.2025, 200.0), -44.2), kOut) << size;
        EXPECT_EQ(Height(155.2025, std::nextafter(-44.2, -90.0)), kOut) << size;
    }
}

// ---------------------------------------------------------------------------
// Opening and closing

TEST_F(QuildornTest, OpenFailuresLeaveNothingOpen)
{
    std::string good = root + "/TALISKA.BIN";
    MakeGrid(good, kTaliskaGridBytes, {{5, 5, 42}});
    std::string folder = root + "/folder.bin";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    std::vector<std::string> badFiles = {root + "/missing.bin", folder};
    // Files shorter than the whole grid are not the grid, from an empty one
    // to one a byte short, even when they hold every sample the window reads
    // (2 bytes short) or all but the low byte of the last (3 bytes short).
    // Those long enough hold the good file's sample.
    for (uint64_t size : {uint64_t(0), uint64_t(1), 100 * kTaliskaRowBytes, kTaliskaGridBytes - 3,
                          kTaliskaGridBytes - 2, kTaliskaGridBytes - 1})
    {
        badFiles.push_back(root + "/short" + std::to_string(size) + ".bin");
        std::vector<Sample> samples;
        if (size >= SampleOffset(5, 5) + 2)
            samples.push_back({5, 5, 42});
        MakeGrid(badFiles.back(), size, samples);
    }

    for (const std::string& bad : badFiles)
    {
        // Whatever was open is closed; a failed open leaves nothing open.
        ASSERT_EQ(Initialise(good), 1);
        EXPECT_EQ(Initialise(bad), 0) << bad;
        EXPECT_EQ(Height(111.815, -9.8125), kOut) << bad;
        EXPECT_EQ(DescriptorsTo(bad), 0) << bad;
        EXPECT_EQ(DescriptorsTo(good), 0) << bad;
        EXPECT_FALSE(IsMapped(good)) << bad;
    }
    EXPECT_EQ(Quildorn().initialiseDEM(nullptr), 0);

    // After a failure a good file opens.
    EXPECT_EQ(Initialise(good), 1);
    EXPECT_EQ(Height(111.815, -9.8125), 42.0);
}

TEST_F(QuildornTest, SecondOpenReplacesTheFirstAndCloseReleasesIt)
{
    std::string first = root + "/first.bin";
    std::string second = root + "/second.bin";
    MakeGrid(first, kTaliskaGridBytes, {{5, 5, 11}});
    MakeGrid(second, kTaliskaGridBytes, {{5, 5, 22}});

    ASSERT_EQ(Initialise(first), 1);
    EXPECT_EQ(Height(111.815, -9.8125), 11.0);
    EXPECT_EQ(DescriptorsTo(first), 1);
    EXPECT_TRUE(IsMapped(first));

    ASSERT_EQ(Initialise(second), 1);
    EXPECT_EQ(Height(111.815, -9.8125), 22.0);
    EXPECT_EQ(DescriptorsTo(first), 0);
    EXPECT_FALSE(IsMapped(first));

    EXPECT_EQ(Close(), 0);
    EXPECT_EQ(DescriptorsTo(second), 0);
    EXPECT_FALSE(IsMapped(second));
    EXPECT_EQ(Height(111.815, -9.8125), kOut) << "no file open";
    EXPECT_EQ(Close(), 0) << "closing twice";
}

TEST_F(QuildornTest, PathIsUsedAsTheFileSystemsBytes)
{
    std::string folder = root + "/H\xC3\xB6he \xC3\x98rsted";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    std::string path = folder + "/TALISKA.BIN";
    MakeGrid(path, kTaliskaGridBytes, {{5, 5, 77}});
    ASSERT_EQ(Initialise(path), 1);
    EXPECT_EQ(Height(111.815, -9.8125), 77.0);
}

// ---------------------------------------------------------------------------
// Sector-ring mean heights

// A grid around the site (130, -25) whose columns east of the site hold
// `east` and whose columns at and west of it hold `west`, for a little more
// than the first ring; zero further out. The site sits on a cell boundary,
// so every cell of the first ring reads one side or the other: cells
// centred half a spacing east of a column boundary read the eastern column.
struct SplitGrid
{
    int east;
    int west;
    const char* name;
};

const long kSiteRow = 6080;   // latitude -25
const long kSiteCol = 7279;   // longitude 130

class SectorRingTest : public QuildornTest, public ::testing::WithParamInterface<SplitGrid>
{
};

TEST_P(SectorRingTest, MeansOfTheCellsWithHeights)
{
    const SplitGrid g = GetParam();
    std::string grid = root + "/TALISKA.BIN";
    MakeGrid(grid, kTaliskaGridBytes,
             Block(kSiteRow - 40, kSiteRow + 40, kSiteCol - 40, kSiteCol + 40,
                   [&](long, long c) { return c > kSiteCol ? g.east : g.west; }));
    std::string out = root + "/out";
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    {
        InFolder in(out);
        ASSERT_EQ(SiteHeights(7, 130.0, -25.0, grid), 1);
    }
    std::string text = ReadBytes(wxString::FromUTF8(out + "/segment.dat"));
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    std::vector<std::string> lines = Lines(text);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "7, 130.000000, -25.000000, " + std::to_string(g.west));

    // Expected lines in order: sector 1 to 144, ring 1 to 30 within a sector.
    // Ring 1 lies wholly in the split block: east for sectors 1-72 (0 to 180
    // degrees), west for 73-144, left out where the heights are -100 or
    // below. Ring 2 mixes the block with zeros; rings 3 to 30 are zero.
    size_t at = 1;
    for (int i = 1; i <= 144; ++i)
    {
        int side = i <= 72 ? g.east : g.west;
        if (side > -100)
        {
            ASSERT_LT(at, lines.size());
            EXPECT_EQ(lines[at++], std::to_string(i) + ", 1, " + std::to_string(side));
        }
        ASSERT_LT(at, lines.size());
        EXPECT_EQ(lines[at].rfind(std::to_string(i) + ", 2, ", 0), 0u) << lines[at];
        ++at;
        for (int j = 3; j <= 30; ++j)
        {
            ASSERT_LT(at, lines.size());
            EXPECT_EQ(lines[at++], std::to_string(i) + ", " + std::to_string(j) + ", 0");
        }
    }
    EXPECT_EQ(at, lines.size());
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1) << "every line ends CR LF";
}

INSTANTIATE_TEST_SUITE_P(Quildorn, SectorRingTest,
                         ::testing::Values(SplitGrid{100, 300, "Heights"},
                                           // -100 is no height, -99 is one.
                                           SplitGrid{-100, -99, "LowestHeights"}),
                         [](const ::testing::TestParamInfo<SplitGrid>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(QuildornTest, CellsOnTheAxesThroughTheSite)
{
    // The site lies on a line of cell centres through it (north-south or
    // east-west). Only the grid samples that line reads have heights in the
    // first ring; the other cells hold -9999. Half of such a cell lies on
    // each side of the line, which is enough for it to count.
    // Due north belongs to the sector from 0 degrees only (357.5 to 360
    // leaves 0 out); due south to both sectors that meet at 180. Bearings
    // from the arc tangent use pi as 3.141592654, a little above pi, so due
    // east comes out a hair below 90 degrees and due west a hair above 270.
    struct Case
    {
        const char* what;
        double lon, lat;
        bool column;  // heights in grid column kSiteCol + 1, else in row kSiteRow
        const char* firstLine;
        std::vector<std::string> firstRing;
    };
    const Case cases[] = {
        {"north-south line", (52000 + 0.5) * 0.0025, -25.0, true,
         "5, 130.001250, -25.000000, 250", {"1, 1, 250", "72, 1, 250", "73, 1, 250"}},
        {"east-west line", 130.0, (-10000 - 0.5) * 0.0025, false,
         "5, 130.000000, -25.001250, 250", {"36, 1, 250", "109, 1, 250"}},
    };
    for (const Case& c : cases)
    {
        std::string grid = root + "/TALISKA.BIN";
        MakeGrid(grid, kTaliskaGridBytes,
                 Block(kSiteRow - 40, kSiteRow + 40, kSiteCol - 40, kSiteCol + 40,
                       [&](long r, long col) {
                           return (c.column ? col == kSiteCol + 1 : r == kSiteRow) ? 250 : -9999;
                       }));
        {
            InFolder in(root);
            ASSERT_EQ(SiteHeights(5, c.lon, c.lat, grid), 1) << c.what;
        }
        std::vector<std::string> lines =
            Lines(ReadBytes(wxString::FromUTF8(root + "/segment.dat")));
        ASSERT_FALSE(lines.empty()) << c.what;
        EXPECT_EQ(lines[0], c.firstLine) << c.what;
        std::vector<std::string> firstRing;
        for (size_t n = 1; n < lines.size(); ++n)
        {
            int sector = 0, ring = 0;
            ASSERT_EQ(std::sscanf(lines[n].c_str(), "%d, %d", &sector, &ring), 2) << lines[n];
            if (ring == 1)
                firstRing.push_back(lines[n]);
        }
        EXPECT_EQ(firstRing, c.firstRing) << c.what;
    }
}

TEST_F(QuildornTest, SiteNearTheGridSeesOnlyTheCellsInsideIt)
{
    // North-west of the grid's corner: only south-eastern sector-rings at
    // more than about 1.13 degrees reach cells with heights.
    std::string grid = root + "/TALISKA.BIN";
    MakeGrid(grid, kTaliskaGridBytes, {});
    {
        InFolder in(root);
        ASSERT_EQ(SiteHeights(3, 111.0, -9.0, grid), 1);
    }
    std::vector<std::string> lines = Lines(ReadBytes(wxString::FromUTF8(root + "/segment.dat")));
    ASSERT_GT(lines.size(), 1u);
    EXPECT_EQ(lines[0], "3, 111.000000, -9.000000, -7777");
    for (size_t n = 1; n < lines.size(); ++n)
    {
        int sector = 0, ring = 0, height = -1;
        ASSERT_EQ(std::sscanf(lines[n].c_str(), "%d, %d, %d", &sector, &ring, &height), 3)
            << lines[n];
        EXPECT_TRUE(sector >= 37 && sector <= 72) << lines[n];
        EXPECT_GE(ring, 14) << lines[n];
        EXPECT_EQ(height, 0) << lines[n];
    }
}

TEST_F(QuildornTest, SiteFarFromTheGridWritesOnlyItsOwnLine)
{
    std::string grid = root + "/TALISKA.BIN";
    MakeGrid(grid, kTaliskaGridBytes, {});
    InFolder in(root);
    struct Case
    {
        double lon, lat;
        const char* firstLine;  // nullptr: not compared
    };
    const Case cases[] = {
        {100.0, 0.0, "1, 100.000000, 0.000000, -7777"},
        {160.0, -50.0, "1, 160.000000, -50.000000, -7777"},
        {1e300, -1e300, nullptr},
        {std::numeric_limits<double>::quiet_NaN(), -25.0, nullptr},
    };
    for (const Case& c : cases)
    {
        // Each call replaces what the one before wrote.
        WriteBytes("segment.dat", std::string(100000, 'x'));
        ASSERT_EQ(SiteHeights(1, c.lon, c.lat, grid), 1) << c.lon;
        std::string text = ReadBytes("segment.dat");
        std::vector<std::string> lines = Lines(text);
        ASSERT_EQ(lines.size(), 1u) << c.lon;
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
        if (c.firstLine)
        {
            EXPECT_EQ(lines[0], c.firstLine);
        }
        EXPECT_EQ(lines[0].substr(lines[0].size() - 7), ", -7777") << lines[0];
    }
}

TEST_F(QuildornTest, SiteHeightsLeaveTheHostsFileOpen)
{
    std::string hostFile = root + "/host.bin";
    std::string other = root + "/other.bin";
    MakeGrid(hostFile, kTaliskaGridBytes, {{5, 5, 11}});
    MakeGrid(other, kTaliskaGridBytes, {{0, 0, 55}});
    ASSERT_EQ(Initialise(hostFile), 1);
    InFolder in(root);

    // Another grid, and the host's own grid once more.
    ASSERT_EQ(SiteHeights(2, 111.8, -9.8, other), 1);
    EXPECT_EQ(Lines(ReadBytes("segment.dat"))[0], "2, 111.800000, -9.800000, 55");
    ASSERT_EQ(SiteHeights(2, 111.815, -9.8125, hostFile), 1);
    EXPECT_EQ(Lines(ReadBytes("segment.dat"))[0], "2, 111.815000, -9.812500, 11");

    EXPECT_EQ(Height(111.815, -9.8125), 11.0);
    EXPECT_EQ(DescriptorsTo(hostFile), 1);
    EXPECT_EQ(DescriptorsTo(other), 0);
    EXPECT_FALSE(IsMapped(other));
}

TEST_F(QuildornTest, SiteHeightsWriteNumbersWithAFullStop)
{
    locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
    if (!german)
        GTEST_SKIP() << "no German locale on this system";
    char check[32];
    locale_t before = uselocale(german);
    std::snprintf(check, sizeof check, "%.1f", 1.5);
    std::string grid = root + "/TALISKA.BIN";
    MakeGrid(grid, kTaliskaGridBytes, {});
    int result;
    {
        InFolder in(root);
        result = SiteHeights(4, 100.5, 0.25, grid);
    }
    locale_t after = uselocale(before);
    freelocale(german);
    ASSERT_STREQ(check, "1,5") << "the locale writes a decimal comma";
    EXPECT_EQ(after, german) << "the thread's locale is left as it was";
    ASSERT_EQ(result, 1);
    EXPECT_EQ(ReadBytes(wxString::FromUTF8(root + "/segment.dat")),
              "4, 100.500000, 0.250000, -7777\r\n");
}

// ---------------------------------------------------------------------------
// Sector-ring failures: a message line on standard error and 0

TEST_F(QuildornTest, SiteHeightsWithoutTheGridFile)
{
    std::string out = root + "/out";
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    InFolder in(out);
    // A path too long for the message is cut to 251 characters.
    std::string longPath = root + "/" + std::string(300, 'z') + ".bin";
    struct Case
    {
        std::string path;
        std::string message;
    };
    // A grid file one byte short of the whole grid is not opened either.
    std::string shortGrid = root + "/short.bin";
    MakeGrid(shortGrid, kTaliskaGridBytes - 1, {});
    const Case cases[] = {
        {root + "/missing.bin", "Failed to open file: " + root + "/missing.bin\n"},
        {longPath, ("Failed to open file: " + longPath).substr(0, 251) + "\n"},
        {shortGrid, "Failed to open file: " + shortGrid + "\n"},
    };
    for (const Case& c : cases)
    {
        StderrCapture err(root + "/stderr.txt");
        EXPECT_EQ(SiteHeights(1, 130.0, -25.0, c.path), 0);
        EXPECT_EQ(err.Finish(), c.message);
        EXPECT_EQ(access("segment.dat", F_OK), -1) << "no output file is made";
    }
}

TEST_F(QuildornTest, SiteHeightsWhenTheOutputFileCannotBeOpened)
{
    std::string grid = root + "/TALISKA.BIN";
    MakeGrid(grid, kTaliskaGridBytes, {});
    std::string out = root + "/out";
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((out + "/segment.dat").c_str(), 0755), 0);
    InFolder in(out);
    StderrCapture err(root + "/stderr.txt");
    EXPECT_EQ(SiteHeights(1, 100.0, 0.0, grid), 0);
    EXPECT_EQ(err.Finish(), "Failed to open output file\n");
    EXPECT_EQ(DescriptorsTo(grid), 0);
    EXPECT_FALSE(IsMapped(grid));
}

TEST_F(QuildornTest, SiteHeightsInAFolderWithoutWriteAccess)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into any folder";
    std::string grid = root + "/TALISKA.BIN";
    MakeGrid(grid, kTaliskaGridBytes, {});
    std::string out = root + "/locked";
    ASSERT_EQ(mkdir(out.c_str(), 0555), 0);
    {
        InFolder in(out);
        StderrCapture err(root + "/stderr.txt");
        EXPECT_EQ(SiteHeights(1, 100.0, 0.0, grid), 0);
        EXPECT_EQ(err.Finish(), "Failed to open output file\n");
    }
    chmod(out.c_str(), 0755);
}

TEST_F(QuildornTest, SiteHeightsWhenWritingFails)
{
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    std::string grid = root + "/TALISKA.BIN";
    MakeGrid(grid, kTaliskaGridBytes, {});
    InFolder in(root);
    struct Case
    {
        double lon, lat;  // a site in the grid writes many lines, one far off a single line
    };
    for (const Case& c : {Case{130.0, -25.0}, Case{100.0, 0.0}})
    {
        // Every write to "segment.dat" fails for want of space.
        ASSERT_EQ(symlink("/dev/full", "segment.dat"), 0);
        StderrCapture err(root + "/stderr.txt");
        EXPECT_EQ(SiteHeights(1, c.lon, c.lat, grid), 0) << c.lon;
        EXPECT_EQ(err.Finish(), "Failed to write output file\n");
        struct stat st;
        EXPECT_NE(lstat("segment.dat", &st), 0) << "the unfinished output is removed";
        EXPECT_EQ(DescriptorsTo(grid), 0);
    }
}

} // namespace
