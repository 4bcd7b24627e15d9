// Fixtures of the elevation-source and profile tests, made at run time: the
// ITU-R grid, SRTM tiles, sparse TALISKA.BIN files and program folders that
// hold a test library under the Quildorn library's name.
#pragma once
#include "TestSupport.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include <wx/string.h>

// ---- ITU-R grid ----
using GridPattern = std::function<int(int row, int col)>;

// The bytes of a grid file: little-endian 16-bit samples, row by row, and
// `extraBytes` zero bytes after them.
std::string GridBytes(const GridPattern& height, size_t extraBytes = 0);
// The grid the tests share: (7 row + 13 col) mod 500 - 100 metres, so
// heights below sea level occur as well.
int StandardTopoHeight(int row, int col);
// Makes the shared grid the program's TopoGrid (written and read once per
// process, again after ForgetTopoGrid).
void UseStandardTopoGrid();
// Loads another grid into TopoGrid through a grid file.
void LoadTopoGrid(const GridPattern& height);
// Tells UseStandardTopoGrid that TopoGrid no longer holds the shared grid.
void ForgetTopoGrid();

// While it lives, TopoGrid counts as not loaded; afterwards the shared grid
// is in place again.
class TopoGridUnloaded
{
public:
    TopoGridUnloaded();
    ~TopoGridUnloaded();
};

// ---- SRTM tiles ----
using TileSample = std::function<int(int row, int col)>;
// The bytes of an n x n tile, big-endian.
std::string TileBytes(int n, const TileSample& sample);
// A tile of one height everywhere.
TileSample Flat(int height);
// 300 m everywhere but a patch of voids on rows 5 to 15 and columns 595 to
// 605 (in S34E151, about 1 km north of 33.02 S on 151.5 E).
TileSample FlatWithAVoidPatch();

// ---- Taliska ----
// The grid file's layout: rows of 17,362 two-byte samples, and the length
// of the whole grid (13,761 rows, 477,836,964 bytes), below which the
// Quildorn library opens no file.
const uint64_t kTaliskaRowBytes = 34724;
const uint64_t kTaliskaGridBytes = 13761 * kTaliskaRowBytes;

// Writes a sparse TALISKA.BIN of the whole grid's length at `path` (it takes
// next to no disk space): the 5 x 5 samples around (lat, lon) hold `height`,
// everything else reads as 0 m.
void WriteTaliska(const wxString& path, double lat, double lon, int height);

// ---- test libraries ----
// A program folder holding the test library libNAME.so (from the test
// library folder) as libQUILDORN.so. The library's calls are recorded in
// calls.txt in the folder while the object lives.
class FakeProgramFolder
{
public:
    explicit FakeProgramFolder(const char* testLibrary);
    ~FakeProgramFolder();

    const wxString& Path() const { return dir.Path(); }
    wxString LibraryPath() const { return dir.File("libQUILDORN.so"); }
    // The recorded calls, one per line, in order.
    std::vector<std::string> Calls() const;
    TempDir dir;
};

// Count of the entries of `calls` that begin with `prefix`.
int CountCalls(const std::vector<std::string>& calls, const std::string& prefix);
