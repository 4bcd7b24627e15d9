// Quildorn: the Taliska grid reader.
//
// TALISKA.BIN has no header: signed 16-bit heights in metres, high byte
// first, row after row. A row holds 17,362 samples; rows run southward from
// latitude -9.8 and columns eastward from longitude 111.8, one sample every
// 0.0025 degrees, 13,761 rows in all. Only a file that holds the whole grid
// is opened. The whole file is mapped read-only and never copied, so only
// the pages that a lookup touches are read from disk.
//
// Nothing here uses the rest of the program: only the C runtime and POSIX.

#include "Quildorn.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <locale.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// ---------------------------------------------------------------------------
// The grid file and its point lookup

const double kNoHeight = -7777.0;     // outside the grid window
const double kWestEdge = 111.8;       // longitude of the western edge
const double kNorthEdge = -9.8;       // latitude of row 0
const double kEastLimit = 155.2025;   // last accepted (adjusted) longitude
const double kSouthLimit = -44.2;     // last accepted latitude (row 13,760)
const double kHalfSpacing = 0.00125;  // half of the 0.0025-degree spacing
// Slightly above 400 samples per degree, so that a longitude exactly half-way
// between two columns reads the eastern one.
const double kSamplesPerDegree = 400.00000001599994;
const size_t kRowBytes = 34724;       // 17,362 samples of two bytes
const size_t kRows = 13761;           // rows 0 to 13,760, the last at kSouthLimit
// A complete grid: every position of the window has its sample in the file
// (477,836,964 bytes). A shorter file is not the grid and is not opened.
const size_t kGridBytes = kRowBytes * kRows;

// One open grid file: the descriptor, the read-only view of the whole file
// and its length. Empty when nothing is open.
struct GridView
{
    int fd;
    const unsigned char* data;
    size_t size;
};

const GridView kNoGrid = {-1, nullptr, 0};

// The file opened by InitialiseDEM (one at a time for the whole library).
GridView hostGrid = kNoGrid;

void CloseGrid(GridView& grid)
{
    if (grid.data)
        munmap(const_cast<unsigned char*>(grid.data), grid.size);
    if (grid.fd >= 0)
        close(grid.fd);
    grid = kNoGrid;
}

// Opens and maps the whole file, which must hold at least the complete
// grid; on failure releases what it obtained and leaves `grid` empty.
bool OpenGrid(GridView& grid, const char* path)
{
    grid = kNoGrid;
    if (!path)
        return false;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    // Folders and devices are not grids, nor is a file too short to hold
    // every sample of the window (an empty one among them).
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size < static_cast<off_t>(kGridBytes) ||
        static_cast<uintmax_t>(st.st_size) > SIZE_MAX)
    {
        close(fd);
        return false;
    }
    size_t size = static_cast<size_t>(st.st_size);
    void* view = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED)
    {
        close(fd);
        return false;
    }
    grid.fd = fd;
    grid.data = static_cast<const unsigned char*>(view);
    grid.size = size;
    return true;
}

// The height of the sample that covers (lon, lat); no interpolation.
double GridHeight(const GridView& grid, double lon, double lat)
{
    if (!grid.data)
        return kNoHeight;

    // The first column and row also take the half spacing beyond the edge.
    double x = lon <= kWestEdge ? lon + kHalfSpacing : lon;
    double y = lat >= kNorthEdge ? lat - kHalfSpacing : lat;
    // Written as "not inside" so that a NaN position is outside as well.
    if (!(x >= kWestEdge && x <= kEastLimit && y <= kNorthEdge && y >= kSouthLimit))
        return kNoHeight;

    double u = (x - kWestEdge) * kSamplesPerDegree;
    long t = static_cast<long>(u);
    long column = (u - t > 0.5) ? t : t - 1;
    if (column < 0)
        column = 0;

    // The 0.000001 sends a latitude exactly half-way between two rows to the
    // northern one.
    double v = (kNorthEdge - y) * kSamplesPerDegree;
    t = static_cast<long>(v);
    long row = (v - t - 0.000001 > 0.5) ? t + 1 : t;

    size_t offset = kRowBytes * static_cast<size_t>(row) + 2 * static_cast<size_t>(column);
    // Never beyond the end of the view, whatever the file holds.
    if (grid.size < 2 || offset > grid.size - 2)
        return kNoHeight;
    int value = (grid.data[offset] << 8) | grid.data[offset + 1];
    if (value >= 0x8000)
        value -= 0x10000;
    return static_cast<double>(value);
}

// ---------------------------------------------------------------------------
// Sector-rings: flat geometry on longitude and latitude as plane
// coordinates, bearings clockwise from north.

const double kPi = 3.141592654;
const double kRingStep = 1.0 / 12.0;  // ring width in degrees
const int kSectors = 144;             // of 2.5 degrees
const int kRings = 30;
const double kCellSize = 0.0025;
// Heights at or below this are no-data and are left out of the means.
const double kLowestHeight = -100.0;

struct Box
{
    double minX, minY, maxX, maxY;
};

// The bounding box of sector-ring j: its four corners and the middle of its
// outer arc.
Box SectorRingBounds(double x0, double y0, int j, double step, double az0, double az1,
                     double azMid)
{
    const double rIn = j * step;
    const double rOut = (j + 1) * step;
    const double dist[5] = {rIn, rIn, rOut, rOut, rOut};
    const double azim[5] = {az0, az1, az0, az1, azMid};
    Box box = {0, 0, 0, 0};
    for (int p = 0; p < 5; ++p)
    {
        double a = azim[p] * kPi / 180;
        double x = x0 + dist[p] * std::sin(a);
        double y = y0 + dist[p] * std::cos(a);
        if (p == 0 || x < box.minX)
            box.minX = x;
        if (p == 0 || x > box.maxX)
            box.maxX = x;
        if (p == 0 || y < box.minY)
            box.minY = y;
        if (p == 0 || y > box.maxY)
            box.maxY = y;
    }
    return box;
}

// Bearing in degrees, 0 up to (not including) 360, from the first point to
// the second; NaN for the same point, which lies in no sector.
double FlatBearing(double x1, double y1, double x2, double y2)
{
    double dx = x2 - x1;
    double dy = y2 - y1;
    if (dx == 0)
    {
        if (dy > 0)
            return 0;
        if (dy < 0)
            return 180;
        return NAN;
    }
    double a = std::atan(dx / dy) * 180 / kPi;
    if (dx > 0)
        return dy >= 0 ? a : a + 180;
    return dy < 0 ? a + 180 : a + 360;
}

// Whether (x, y) lies in the sector-ring around (x0, y0); the boundaries
// belong to both neighbours.
bool PointInSectorRing(double x0, double y0, double x, double y, double az0, double az1,
                       double rIn, double rOut)
{
    double b = FlatBearing(x0, y0, x, y);
    if (az0 < 0 && b > 270)
        b -= 360;
    if (!(az0 <= b && b <= az1))
        return false;
    double d = std::sqrt((x - x0) * (x - x0) + (y - y0) * (y - y0));
    return rIn <= d && d <= rOut;
}

// Whether the cell centred at (cx, cy) counts as part of sector-ring j: its
// centre must lie inside, and then most of the cell, judged on a quarter-cell
// grid of points and, when that is close, on an eighth-cell grid.
bool CellInSectorRing(double x0, double y0, double cx, double cy, double az0, double az1,
                      int j, double step)
{
    const double rIn = j * step;
    const double rOut = (j + 1) * step;
    if (!PointInSectorRing(x0, y0, cx, cy, az0, az1, rIn, rOut))
        return false;

    static const double quarter[4] = {-0.0009375, -0.0003125, 0.0003125, 0.0009375};
    int inside = 0;
    int outside = 0;
    for (int yi = 3; yi >= 0; --yi)
        for (int xi = 0; xi < 4; ++xi)
        {
            if (PointInSectorRing(x0, y0, cx + quarter[xi], cy + quarter[yi], az0, az1, rIn, rOut))
                ++inside;
            else
                ++outside;
        }
    if (inside > outside + 3)
        return true;
    if (inside <= outside - 3)
        return false;

    static const double eighth[8] = {-0.00109375, -0.00078125, -0.00046875, -0.00015625,
                                     0.00015625,  0.00046875,  0.00078125,  0.00109375};
    inside = 0;
    outside = 0;
    for (int yi = 7; yi >= 0; --yi)
        for (int xi = 0; xi < 8; ++xi)
        {
            if (PointInSectorRing(x0, y0, cx + eighth[xi], cy + eighth[yi], az0, az1, rIn, rOut))
                ++inside;
            else
                ++outside;
        }
    return inside >= outside;
}

// Whether a box can hold a cell with a height: the cells looked at lie at
// most a few cells beyond the box, and every cell whose centre is more than
// a cell outside the grid window reads no height. False for a box that is
// not finite.
bool BoxMeetsGrid(const Box& box)
{
    const double margin = 4 * kCellSize;
    return box.maxX >= kWestEdge - kHalfSpacing - margin && box.minX <= kEastLimit + margin &&
           box.maxY >= kSouthLimit - margin && box.minY <= kNorthEdge + kHalfSpacing + margin;
}

// A message for whoever runs the caller: one line on standard error.
void ShowMessage(const char* text)
{
    std::fprintf(stderr, "%s\n", text);
}

// Numbers in "segment.dat" are written in the C locale whatever locale the
// calling thread uses; only this thread is switched, and only for the call.
class CLocaleScope
{
public:
    CLocaleScope() : cLocale(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0)))
    {
        if (cLocale)
            previous = uselocale(cLocale);
    }
    ~CLocaleScope()
    {
        if (cLocale)
        {
            uselocale(previous);
            freelocale(cLocale);
        }
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t cLocale;
    locale_t previous = static_cast<locale_t>(0);
};

// The lines of all sector-rings; false as soon as a write fails.
bool WriteSectorRings(FILE* out, const GridView& grid, double lon, double lat)
{
    for (int i = 0; i < kSectors; ++i)
    {
        const double az0 = 2.5 * i;
        const double az1 = 2.5 * (i + 1);
        const double azMid = 2.5 * i + 1.25;
        for (int j = 0; j < kRings; ++j)
        {
            Box box = SectorRingBounds(lon, lat, j, kRingStep, az0, az1, azMid);
            if (BoxMeetsGrid(box))
            {
                // The box widened by about one cell on every side.
                long mStart = -1 - static_cast<long>(std::trunc(-400 * box.minX));
                long mEnd = 1 - static_cast<long>(std::trunc(-400 * box.maxX));
                long kStart = 1 - static_cast<long>(std::trunc(-400 * box.maxY));
                long kEnd = -1 - static_cast<long>(std::trunc(-400 * box.minY));
                double sum = 0;
                long count = 0;
                for (long k = kStart; k >= kEnd; --k)
                {
                    const double cy = (k - 0.5) * kCellSize;
                    for (long m = mStart; m <= mEnd; ++m)
                    {
                        const double cx = (m + 0.5) * kCellSize;
                        if (!CellInSectorRing(lon, lat, cx, cy, az0, az1, j, kRingStep))
                            continue;
                        double h = GridHeight(grid, cx, cy);
                        if (h > kLowestHeight)
                        {
                            sum += h;
                            ++count;
                        }
                    }
                }
                if (count > 0 &&
                    std::fprintf(out, "%d, %d, %.0f\r\n", i + 1, j + 1, sum / count) < 0)
                    return false;
            }
            // A long run gives the processor away once per sector-ring.
            sched_yield();
        }
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Exports

extern "C" {

QUILDORN_EXPORT int InitialiseDEM(const char* path)
{
    CloseGrid(hostGrid);
    return OpenGrid(hostGrid, path) ? 1 : 0;
}

QUILDORN_EXPORT double GetHeight(double lon, double lat)
{
    return GridHeight(hostGrid, lon, lat);
}

QUILDORN_EXPORT int CloseDEM(void)
{
    CloseGrid(hostGrid);
    return 0;
}

QUILDORN_EXPORT int EffectiveSiteHeights(long siteNumber, double lon, double lat,
                                         const char* path)
{
    // A view of its own: a grid file that the host opened stays as it is.
    GridView grid;
    if (!OpenGrid(grid, path))
    {
        char message[252];
        std::snprintf(message, sizeof message, "Failed to open file: %s", path ? path : "");
        ShowMessage(message);
        return 0;
    }

    FILE* out = std::fopen("segment.dat", "wb+");
    if (!out)
    {
        CloseGrid(grid);
        ShowMessage("Failed to open output file");
        return 0;
    }

    bool written;
    {
        CLocaleScope cLocale;
        written = std::fprintf(out, "%ld, %.6f, %.6f, %.0f\r\n", siteNumber, lon, lat,
                               GridHeight(grid, lon, lat)) >= 0 &&
                  WriteSectorRings(out, grid, lon, lat);
    }
    if (std::fflush(out) != 0 || std::ferror(out))
        written = false;
    if (std::fclose(out) != 0)
        written = false;
    CloseGrid(grid);

    if (!written)
    {
        // What was written is incomplete: leave no file that looks finished.
        std::remove("segment.dat");
        ShowMessage("Failed to write output file");
        return 0;
    }
    return 1;
}

} // extern "C"
