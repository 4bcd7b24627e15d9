#include "HGTList.h"

#include "CNumber.h"
#include "LogHelper.h"
#include "Platform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <time.h>
#include <wx/filename.h>

namespace
{
// Beyond this many degrees a value is not a position (and its floor would
// not fit an int).
constexpr double kPositionLimit = 1.0e9;

// How long a successful folder check is trusted during a stream of lookups.
constexpr std::chrono::milliseconds kFolderRecheck(100);

// Calls visit(lat, lon) with the centre of every whole-degree cell that the
// box overlaps, including those of its northern and eastern edges: from
// floor(latMin) to floor(latMax), rows from south to north, and from
// floor(lonMin) to floor(lonMax), west to east within a row. Nothing for
// bounds that are not positions or that run backwards.
template <class Visit>
void ForEachCellOfBox(double latMin, double latMax, double lonMin, double lonMax, Visit visit)
{
    if (!(latMax >= latMin && lonMax >= lonMin))
        return;
    if (!(std::fabs(latMin) < kPositionLimit && std::fabs(latMax) < kPositionLimit &&
          std::fabs(lonMin) < kPositionLimit && std::fabs(lonMax) < kPositionLimit))
        return;
    const int southCell = static_cast<int>(std::floor(latMin));
    const int northCell = static_cast<int>(std::floor(latMax));
    const int westCell = static_cast<int>(std::floor(lonMin));
    const int eastCell = static_cast<int>(std::floor(lonMax));
    for (int cellLat = southCell; cellLat <= northCell; ++cellLat)
        for (int cellLon = westCell; cellLon <= eastCell; ++cellLon)
            visit(cellLat + 0.5, cellLon + 0.5);
}

bool ByName(const UnreadableTile& a, const UnreadableTile& b)
{
    return a.name.compare(b.name) < 0;
}
} // namespace

// The monotonic clock that the folder re-check runs on. Its resolution of a
// few milliseconds is ample for a 100 ms period, and reading it costs a few
// nanoseconds, where the precise clock would cost several times a whole
// lookup in a cached tile.
HGTList::Clock::time_point HGTList::Clock::now() noexcept
{
#ifdef CLOCK_MONOTONIC_COARSE
    timespec ts;
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &ts) == 0)
        return time_point(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
#endif
    return time_point(std::chrono::duration_cast<duration>(
        std::chrono::steady_clock::now().time_since_epoch()));
}

wxString TileLine(const wxString& name, const wxString& text)
{
    return name + ": " + text + "\n";
}

wxString UnreadableTileLines(const std::vector<UnreadableTile>& tiles)
{
    wxString lines;
    for (const UnreadableTile& tile : tiles)
        lines += TileLine(tile.name, tile.reason);
    return lines;
}

HGTList::~HGTList()
{
    Clear();
}

bool HGTList::CellOf(double lat, double lon, int& cellLat, int& cellLon)
{
    lon = wxHGTFile::TileLongitude(lon);
    if (!(std::fabs(lat) < kPositionLimit && std::fabs(lon) < kPositionLimit))
        return false;
    cellLat = static_cast<int>(std::floor(lat));
    cellLon = static_cast<int>(std::floor(lon));
    return true;
}

wxString HGTList::CellName(int cellLat, int cellLon)
{
    return wxString(FormatC("%c%02i%c%03i", cellLat < 0 ? 'S' : 'N', std::abs(cellLat),
                            cellLon < 0 ? 'W' : 'E', std::abs(cellLon)));
}

wxString HGTList::TileFileName(int cellLat, int cellLon)
{
    return CellName(cellLat, cellLon) + ".hgt";
}

bool HGTList::LookupCellOf(double lat, double lon, int& cellLat, int& cellLon)
{
    return CellOf(lat, wxHGTFile::TileLongitude(lon), cellLat, cellLon);
}

wxString HGTList::GetTileName(double lat, double lon)
{
    int cellLat, cellLon;
    if (!CellOf(lat, lon, cellLat, cellLon))
        return wxString();
    return CellName(cellLat, cellLon);
}

bool HGTList::CheckFolder(bool force)
{
    const Clock::time_point now = Clock::now();
    if (!force && folderOk && now - checkedAt < kFolderRecheck && folder == checkedFolder)
        return true;
    folderOk = !folder.empty() && wxFileName::DirExists(folder);
    if (folderOk)
    {
        checkedFolder = folder;
        checkedAt = now;
    }
    return folderOk;
}

bool HGTList::IsFolderReady()
{
    return CheckFolder(false);
}

short HGTList::FolderFailed()
{
    LOG_ERROR("HGTList::GetAltitude", "Error: Invalid Path to SRTM HGT Files: %s", folder);
    folderError = true;
    return HGT_NO_DATA;
}

short HGTList::GetAltitude(double lat, double lon)
{
    folderError = false;
    if (!CheckFolder(false))
        return FolderFailed();

    lon = wxHGTFile::TileLongitude(lon);

    // Still in the cell of the last lookup? (The same as comparing floors;
    // the name of a cell reduces a longitude at or above 180 once more.)
    const double cellLonValue = wxHGTFile::TileLongitude(lon);
    if (!(haveLast && lat >= lastCellLat && lat < lastCellLat + 1.0 && cellLonValue >= lastCellLon &&
          cellLonValue < lastCellLon + 1.0))
    {
        int cellLat, cellLon;
        if (!CellOf(lat, lon, cellLat, cellLon))
            return HGT_NO_DATA;
        const CellKey cell(cellLat, cellLon);
        auto it = tiles.find(cell);
        if (it == tiles.end())
        {
            // First need of this tile: make sure the folder is really there
            // before its absence is remembered.
            if (!CheckFolder(true))
                return FolderFailed();
            CachedTile entry;
            const wxString path = FindFileAnyCase(folder, TileFileName(cellLat, cellLon));
            if (!path.empty())
            {
                entry.tile = std::make_unique<wxHGTFile>();
                if (!entry.tile->LoadFromFile(wxFileName(path), &entry.unusable))
                    entry.tile.reset();
            }
            it = tiles.emplace(cell, std::move(entry)).first;
        }
        CachedTile& entry = it->second;
        if (!entry.tile && !entry.unusable.empty())
            entry.used = true;
        haveLast = true;
        lastCellLat = cellLat;
        lastCellLon = cellLon;
        lastTile = entry.tile.get();
    }
    return lastTile ? lastTile->GetAltitude(lat, lon) : HGT_MISSING_TILE;
}

void HGTList::Clear()
{
    haveLast = false;
    lastTile = nullptr;
    tiles.clear();
    folderError = false;
    folderOk = false;
}

wxArrayString HGTList::GetMissingFiles(double latMin, double latMax, double lonMin, double lonMax)
{
    wxArrayString missing;
    if (!(latMax > latMin && lonMax > lonMin))
        return missing;
    // Each cell is named from its centre, so a cell east of 180 gets the
    // name a lookup there would use (180.5 E is W180).
    ForEachCellOfBox(latMin, latMax, lonMin, lonMax, [&](double lat, double lon) {
        const wxString name = GetTileName(lat, lon) + ".hgt";
        if (FindFileAnyCase(folder, name).empty())
            missing.Add(name);
    });
    return missing;
}

std::vector<UnreadableTile> HGTList::GetUnreadableFiles(double latMin, double latMax, double lonMin,
                                                        double lonMax)
{
    std::vector<UnreadableTile> found;
    ForEachCellOfBox(latMin, latMax, lonMin, lonMax, [&](double lat, double lon) {
        int cellLat, cellLon;
        if (!CellOf(lat, lon, cellLat, cellLon))
            return;
        const CellKey cell(cellLat, cellLon);
        const wxString name = TileFileName(cellLat, cellLon);
        auto it = tiles.find(cell);
        if (it == tiles.end())
        {
            // Not met yet: check the file without reading it. A readable one
            // and an absent one are left for the lookups to find.
            const wxString path = FindFileAnyCase(folder, name);
            if (path.empty())
                return;
            CachedTile entry;
            entry.unusable = wxHGTFile::CheckFile(path);
            if (entry.unusable.empty())
                return;
            it = tiles.emplace(cell, std::move(entry)).first;
        }
        if (!it->second.tile && !it->second.unusable.empty())
            found.push_back(UnreadableTile{name, it->second.unusable});
    });
    // A box wider than the world can name a cell twice.
    std::sort(found.begin(), found.end(), ByName);
    found.erase(std::unique(found.begin(), found.end(),
                            [](const UnreadableTile& a, const UnreadableTile& b) { return a.name == b.name; }),
                found.end());
    return found;
}

wxString HGTList::UnreadableReason(double lat, double lon) const
{
    int cellLat, cellLon;
    if (!LookupCellOf(lat, lon, cellLat, cellLon))
        return wxString();
    const auto it = tiles.find(CellKey(cellLat, cellLon));
    if (it == tiles.end() || it->second.tile)
        return wxString();
    return it->second.unusable;
}

std::vector<UnreadableTile> HGTList::UnreadableTilesUsed() const
{
    std::vector<UnreadableTile> used;
    for (const auto& [cell, entry] : tiles)
        if (entry.used)
            used.push_back(UnreadableTile{TileFileName(cell.first, cell.second), entry.unusable});
    std::sort(used.begin(), used.end(), ByName);
    return used;
}
