// One SRTM height tile (one degree by one degree) in memory, with bilinear
// lookup inside it.
//
// A tile file has no header: N x N signed 16-bit big-endian heights in
// metres, row after row, the first row on the northern edge of the cell and
// the first sample of a row on its western edge. N is 1201 (3 arc-second
// samples) or 3601 (1 arc-second samples). Neighbouring tiles repeat their
// shared edge, and a sample of -32768 marks a void.
#pragma once
#include <vector>
#include <wx/filename.h>
#include <wx/string.h>

// Markers of the tile layer, outside the range of real heights.
// No value: folder unusable, tile not loaded, position outside the tile, or a
// void sample where the value is needed.
constexpr short HGT_NO_DATA = -32768;
// The tile for the position is not in the folder or failed to load.
constexpr short HGT_MISSING_TILE = -32767;

class wxHGTFile
{
public:
    // Sizes of the two tile kinds, in samples per row and in file bytes.
    static constexpr int kThreeSecondSize = 1201;
    static constexpr int kOneSecondSize = 3601;
    static constexpr long kThreeSecondBytes = 2L * kThreeSecondSize * kThreeSecondSize; // 2,884,802
    static constexpr long kOneSecondBytes = 2L * kOneSecondSize * kOneSecondSize;       // 25,934,402

    // Loads a tile file; true when the samples are loaded. The corner comes
    // from the file name (S34E151.hgt: 34 S, 151 E; letters in any case).
    // A file that does not exist (or is a folder) gives false without a
    // message. A file that exists but cannot be used logs an error: no read
    // permission (vmFileCommon::FileNotReadableMessage), a size other than
    // the two above ("Error: Unsupported HGT file size: %s"), a failed open
    // (vmFileCommon::OpenFailedMessage), or a read that fails, comes up
    // short or finds no memory for the samples
    // (vmFileCommon::FileReadErrorMessage). Then `reason`, when given, says
    // why in the words of CheckFile ("reading it failed", "not enough memory
    // to load it" for the last two); it is empty after a success and for a
    // file that does not exist. On every failure the tile holds no samples.
    bool LoadFromFile(wxFileName file, wxString* reason = nullptr);

    // The checks LoadFromFile makes before it reads (the same code), without
    // a message and without reading the samples: empty when the file can be
    // read as a tile (a readable file of one of the two sizes that opens),
    // else why not: "no permission to read it", "<size> bytes, which is
    // neither a 3" tile (2884802 bytes) nor a 1" tile (25934402 bytes)",
    // "it cannot be opened". A file that does not exist (or is a folder) is
    // not checked: the result is empty and *exists, when given, false.
    static wxString CheckFile(const wxString& path, bool* exists = nullptr);

    // Height in metres at a position inside the tile, interpolated between
    // the four surrounding samples, or HGT_NO_DATA (outside the tile, a void
    // among the samples used, or no samples loaded). The longitude is taken
    // as TileLongitude gives it, so the W180 tile answers at 180 as at -180.
    short GetAltitude(double lat, double lon) const;

    // A longitude as the tiles take it: one at or above 180 is reduced by
    // 360. 180 E and 180 W are one meridian, the western edge of the W180
    // cell (no tile set has an E180 tile, and the floor of -180 is that
    // cell's corner), so a position at exactly 180, the way a folded
    // longitude or a profile along the meridian names it, reads the W180
    // tile as it does at -180. Every other longitude keeps its cell (180.5
    // is in W180, 179.9999 in E179).
    static double TileLongitude(double lon) { return lon >= 180.0 ? lon - 360.0 : lon; }

    // Samples per row: 1201 or 3601.
    int Size() const { return isThreeSecond ? kThreeSecondSize : kOneSecondSize; }

    short cornerLat = 0;        // degrees, south-west corner
    short cornerLon = 0;        // degrees, south-west corner
    std::vector<short> samples; // Size() x Size(), host byte order, row 0 north
    bool isThreeSecond = true;  // 1201 x 1201 (true) or 3601 x 3601 (false)
};
