/*
 * Builds test fixtures at run time: ITU-R grid bytes that are loaded into the program's TopoGrid,
 * big-endian SRTM tile bytes, a sparse TALISKA.BIN holding one 5 x 5 patch, and a program folder
 * holding a copied test library whose calls are logged to a file. A file-local flag records
 * whether TopoGrid holds the shared standard grid, so UseStandardTopoGrid writes and loads a file
 * only when that flag or TopoGrid.loaded is false. LoadTopoGrid, ForgetTopoGrid and
 * TopoGridUnloaded clear the flag, and TopoGridUnloaded's destructor puts the shared grid back.
 */
#include "PathProfileTestSupport.h"

#include "ITURTopo.h"
#include "wxHGTFile.h"

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>
#include <wx/filefn.h>

namespace
{
// True only after UseStandardTopoGrid loaded the shared grid and nothing has cleared it since.
bool standardGridLoaded = false;

// The test library reads this variable to find the file it appends its calls to.
const char* const kLogVariable = "OSTRABEL_FAKE_QUILDORN_LOG";
} // namespace

std::string GridBytes(const GridPattern& height, size_t extraBytes)
{
    // The grid samples fill the first ITUR_TOPO_FILE_BYTES; the `extraBytes` after them stay zero.
    std::string bytes(ITUR_TOPO_FILE_BYTES + extraBytes, '\0');
    size_t at = 0;
    for (int r = 0; r < ITUR_TOPO_ROWS; ++r)
        for (int c = 0; c < ITUR_TOPO_COLS; ++c)
        {
            // Going through int16_t keeps two's complement, so -100 becomes 0xFF9C, written low
            // byte (0x9C) first.
            const uint16_t v = static_cast<uint16_t>(static_cast<int16_t>(height(r, c)));
            bytes[at++] = static_cast<char>(v & 0xFF);
            bytes[at++] = static_cast<char>(v >> 8);
        }
    return bytes;
}

int StandardTopoHeight(int row, int col)
{
    return (7 * row + 13 * col) % 500 - 100;
}

void LoadTopoGrid(const GridPattern& height)
{
    TempDir dir;
    const wxString path = dir.Write(ITUR_TOPO_FILE_NAME, GridBytes(height));
    ASSERT_TRUE(TopoGrid.LoadTopo(path));
    // Cleared even when UseStandardTopoGrid is the caller, which sets the flag again afterwards.
    standardGridLoaded = false;
}

void UseStandardTopoGrid()
{
    // Checking TopoGrid.loaded as well catches code that unloaded the grid without clearing the
    // flag.
    if (standardGridLoaded && TopoGrid.loaded)
        return;
    LoadTopoGrid(StandardTopoHeight);
    // Taken from TopoGrid.loaded, so after a failed load the flag stays false and the next call
    // tries again.
    standardGridLoaded = TopoGrid.loaded;
}

void ForgetTopoGrid()
{
    standardGridLoaded = false;
}

TopoGridUnloaded::TopoGridUnloaded()
{
    TopoGrid.loaded = false;
    standardGridLoaded = false;
}

TopoGridUnloaded::~TopoGridUnloaded()
{
    UseStandardTopoGrid();
}

std::string TileBytes(int n, const TileSample& sample)
{
    std::string bytes(static_cast<size_t>(n) * n * 2, '\0');
    size_t i = 0;
    for (int row = 0; row < n; ++row)
        for (int col = 0; col < n; ++col)
        {
            // A negative sample wraps to its 16-bit two's complement; the high byte goes first.
            const unsigned v = static_cast<unsigned short>(sample(row, col));
            bytes[i++] = static_cast<char>(v >> 8);
            bytes[i++] = static_cast<char>(v & 0xFF);
        }
    return bytes;
}

TileSample Flat(int height)
{
    return [height](int, int) { return height; };
}

TileSample FlatWithAVoidPatch()
{
    // The bounds are inclusive, so the void patch is 11 x 11 samples.
    return [](int row, int col) { return row >= 5 && row <= 15 && col >= 595 && col <= 605 ? HGT_NO_DATA : 300; };
}

void WriteTaliska(const wxString& path, double lat, double lon, int height)
{
    // Row and column count 0.0025 steps from -9.8 and 111.8; the cast truncates toward zero.
    const long row = static_cast<long>((-9.8 - lat) / 0.0025);
    const long col = static_cast<long>((lon - 111.8) / 0.0025);
    const int fd = open(path.fn_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    // Extending the file leaves holes that read as zero bytes, so only the written patch takes
    // disk space.
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(kTaliskaGridBytes)), 0);
    std::string samples;
    for (int i = 0; i < 5; ++i)
    {
        samples += static_cast<char>((height >> 8) & 0xFF);
        samples += static_cast<char>(height & 0xFF);
    }
    // Five rows of five samples, centred on (row, col); each sample is two bytes, so the column
    // offset is doubled.
    for (long r = row - 2; r <= row + 2; ++r)
        ASSERT_EQ(pwrite(fd, samples.data(), samples.size(),
                         static_cast<off_t>(r * kTaliskaRowBytes + 2 * (col - 2))),
                  static_cast<ssize_t>(samples.size()));
    ASSERT_EQ(close(fd), 0);
}

FakeProgramFolder::FakeProgramFolder(const char* testLibrary)
{
    const wxString built = wxString(OSTRABEL_TEST_LIB_DIR) + "/lib" + testLibrary + ".so";
    EXPECT_TRUE(wxCopyFile(built, LibraryPath())) << built;
    // The last argument 1 replaces any value left by an earlier folder.
    setenv(kLogVariable, dir.File("calls.txt").fn_str(), 1);
}

FakeProgramFolder::~FakeProgramFolder()
{
    // Removed so that library loads after this object is gone log nothing into its deleted folder.
    unsetenv(kLogVariable);
}

std::vector<std::string> FakeProgramFolder::Calls() const
{
    std::vector<std::string> calls;
    std::istringstream in(ReadBytes(dir.File("calls.txt")));
    for (std::string line; std::getline(in, line);)
        calls.push_back(line);
    return calls;
}

int CountCalls(const std::vector<std::string>& calls, const std::string& prefix)
{
    int n = 0;
    for (const std::string& c : calls)
        n += c.rfind(prefix, 0) == 0;
    return n;
}
