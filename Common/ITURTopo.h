// The ITU-R P.1511-2 (2019) world topography grid (DEM source 0) and the
// refractivity gradient behind the effective earth radius.
#pragma once
#include <cstdint>
#include <wx/string.h>

// Rows and columns of the grid: 1/12 degree spacing, reaching one and a half
// spacings beyond each pole and beyond longitude -180 and +180.
const int ITUR_TOPO_ROWS = 2164;
const int ITUR_TOPO_COLS = 4324;
// Size of the grid file: 2164 x 4324 little-endian signed 16-bit samples.
const size_t ITUR_TOPO_FILE_BYTES = 2u * ITUR_TOPO_ROWS * ITUR_TOPO_COLS; // 18,714,272
// Name of the grid file in the program folder.
extern const char* const ITUR_TOPO_FILE_NAME; // "ITURTopo2019.dat"

class ITURTopo
{
public:
    virtual ~ITURTopo() = default;

    // Reads "ITURTopo2019.dat" from the program folder; sets `loaded` and
    // returns it. A missing, unopenable or short file is reported and leaves
    // `loaded` false.
    bool LoadTopo();
    // The same for a grid file at `path`.
    bool LoadTopo(const wxString& path);

    // Interpolated terrain height in km, rounded to whole metres (halves
    // upwards); 0.0 when no grid is loaded or the position is not a number.
    // Latitudes beyond the poles are taken at the pole; any longitude is
    // taken modulo 360 degrees.
    double GetAltitudeKm(double lat, double lon) const;

    // True once the whole grid was read.
    bool loaded = false;
    // Heights in metres, row 0 at latitude 90.125 running south, column 0 at
    // longitude -180.125 running east.
    int16_t heights[ITUR_TOPO_ROWS][ITUR_TOPO_COLS];
};

class ITURClimate
{
public:
    virtual ~ITURClimate() = default;

    // Refractivity gradient dN: 50.0 everywhere.
    double GetDeltaN(double lat, double lon) const;
};

// Held by PathProfile; has no data and no operations.
class ITURPropagation
{
public:
    virtual ~ITURPropagation() = default;
};

// The single grid of the program, loaded once at start-up.
extern ITURTopo TopoGrid;
// The single refractivity model of the program.
extern ITURClimate Climate;
