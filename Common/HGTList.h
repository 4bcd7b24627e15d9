// The SRTM tile folder: altitude lookup from the right tile, a cache of the
// tiles used (and of the tiles found missing), and the list of missing tiles
// of an area.
//
// Tiles are named after the south-west corner of their cell,
// "%c%02i%c%03i" + ".hgt" (S34E151.hgt is the cell from 34 S to 33 S and from
// 151 E to 152 E), and are found in the folder in any letter case.
//
// A tile is loaded on first use and kept until Clear; a tile that is missing
// or fails to load stays missing until Clear, so its message is logged once.
// A tile whose file is in the folder but cannot be used (found by a lookup's
// failed load, or beforehand by GetUnreadableFiles) is remembered with the
// reason, and the list tells which of them lookups have met.
// Once a tile is cached, a lookup reads a few samples and touches neither the
// file system nor the heap. Whether the folder still exists is checked again
// at most every 100 ms during a stream of lookups, and always before a tile
// that is not cached yet is searched for.
//
// No locks: one thread at a time uses a list.
#pragma once
#include "wxHGTFile.h"

#include <chrono>
#include <map>
#include <memory>
#include <utility>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

// A tile that is in the folder but cannot be used, and why.
struct UnreadableTile
{
    wxString name;   // file name as a lookup names it, with ".hgt" (S34E151.hgt)
    wxString reason; // why it cannot be used (wxHGTFile::CheckFile's texts)
};

// A tile's line in a list of tiles: its name, a colon and the text
// ("S34E151.hgt: ...\n").
wxString TileLine(const wxString& name, const wxString& text);
// The tiles one per line, each with why.
wxString UnreadableTileLines(const std::vector<UnreadableTile>& tiles);

class HGTList
{
public:
    HGTList() = default;
    ~HGTList();
    HGTList(const HGTList&) = delete;
    HGTList& operator=(const HGTList&) = delete;

    // Tile base name (without extension) of the cell that holds the position:
    // a longitude at or above 180 is reduced by 360 (wxHGTFile::TileLongitude:
    // 180 itself is in W180, as -180 is); "S" for a latitude below 0,
    // else "N"; "W" for a longitude below 0, else "E"; the absolute values of
    // the floors. Empty for a value that is not a position (not finite, or
    // beyond a billion degrees).
    static wxString GetTileName(double lat, double lon);
    // The cell (the whole degrees of its south-west corner) whose tile
    // GetAltitude reads for the position; false when the position has no
    // cell.
    static bool LookupCellOf(double lat, double lon, int& cellLat, int& cellLon);
    // The file name of a cell's tile, with ".hgt" (S34E151.hgt).
    static wxString TileFileName(int cellLat, int cellLon);

    // Height in metres at the position, HGT_NO_DATA (folder unusable, void,
    // not a position) or HGT_MISSING_TILE (no usable tile for the cell).
    // An unusable folder logs "Error: Invalid Path to SRTM HGT Files: %s" and
    // sets folderError; every lookup clears folderError first.
    short GetAltitude(double lat, double lon);

    // Deletes every cached tile, forgets the missing and unusable ones (and
    // which of them lookups met) and clears folderError. The folder stays.
    void Clear();

    // Names (with ".hgt") of the tiles that the box overlaps and that are not
    // in the folder: every whole-degree cell from floor(latMin) to
    // floor(latMax) and from floor(lonMin) to floor(lonMax), rows from south
    // to north, west to east within a row. Empty unless latMax > latMin and
    // lonMax > lonMin.
    wxArrayString GetMissingFiles(double latMin, double latMax, double lonMin, double lonMax);

    // The tiles of the box (the cells GetMissingFiles walks, named the same
    // way, so a box reaching east past 180 works the same) whose file is in
    // the folder but cannot be used: a size of neither tile kind, no read
    // permission, or a file that cannot be opened (wxHGTFile::CheckFile, so
    // the samples are not read). Each such tile is then remembered as
    // missing, with its reason and without a message, so later lookups in it
    // give HGT_MISSING_TILE silently. Tiles already cached are not checked
    // again; one found unusable before (by a lookup or a check) is listed
    // again with its reason. A degenerate box (a single position, or a line)
    // checks the cells of its edge; nothing unless latMax >= latMin and
    // lonMax >= lonMin. Sorted by name (plain character order), each once.
    std::vector<UnreadableTile> GetUnreadableFiles(double latMin, double latMax, double lonMin, double lonMax);

    // Why the tile of the position cannot be used, when a lookup or
    // GetUnreadableFiles has found it unusable since the last Clear; empty
    // otherwise (readable, missing, or not tried yet).
    wxString UnreadableReason(double lat, double lon) const;

    // The unusable tiles that lookups have met since the last Clear: the
    // tiles for whose cells GetAltitude answered HGT_MISSING_TILE because the
    // file is there but could not be used (found by GetUnreadableFiles
    // before, or by the lookup's own failed load). Sorted by name, each once.
    std::vector<UnreadableTile> UnreadableTilesUsed() const;

    // The folder is set and exists as a folder (the same check as the
    // lookups make, at the same bounded rate; no message).
    bool IsFolderReady();

    wxString folder; // folder of the tiles; empty = not set

private:
    using CellKey = std::pair<int, int>; // floor of latitude, floor of longitude
    // A cached cell: its tile, or none when the tile is known to be missing.
    struct CachedTile
    {
        std::unique_ptr<wxHGTFile> tile;
        wxString unusable; // why the file that is there cannot be used; empty when absent
        bool used = false; // a lookup answered HGT_MISSING_TILE here because of that
    };
    // The cache.
    std::map<CellKey, CachedTile> tiles;

public:
    bool folderError = false; // the last lookup found the folder unusable

private:
    // The cell of a position the way GetTileName names it; false when the
    // position has no cell.
    static bool CellOf(double lat, double lon, int& cellLat, int& cellLon);
    static wxString CellName(int cellLat, int cellLon);

    // Whether the folder is usable; a success is trusted for 100 ms unless
    // `force` is set or the folder text changed.
    bool CheckFolder(bool force);
    short FolderFailed();

    // The last cell looked up (its south-west corner in whole degrees) and
    // its tile (null when missing).
    bool haveLast = false;
    double lastCellLat = 0.0;
    double lastCellLon = 0.0;
    const wxHGTFile* lastTile = nullptr;

    // A monotonic clock that is cheap to read.
    struct Clock
    {
        using duration = std::chrono::nanoseconds;
        using rep = duration::rep;
        using period = duration::period;
        using time_point = std::chrono::time_point<Clock>;
        static constexpr bool is_steady = true;
        static time_point now() noexcept;
    };

    // The last successful folder check.
    bool folderOk = false;
    wxString checkedFolder;
    Clock::time_point checkedAt;
};
