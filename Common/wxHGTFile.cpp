#include "wxHGTFile.h"

#include "CNumber.h"
#include "LogHelper.h"
#include "NumericRoutines.h"
#include "Platform.h"
#include "vmxFileCommon.h"

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The whole number made of the digits that start at `pos` (0 when there are
// none); it ends at the first character that is not a digit.
short DigitsAt(const wxString& text, size_t pos)
{
    long value = 0;
    for (size_t i = pos; i < text.length(); ++i)
    {
        wxUniChar ch = text[i];
        if (ch < '0' || ch > '9')
            break;
        if (value < 100000)
            value = value * 10 + (ch.GetValue() - '0');
    }
    return static_cast<short>(value > 32767 ? 32767 : value);
}

bool CharIs(const wxString& text, size_t pos, char upper)
{
    return pos < text.length() && wxToupper(text[pos]) == upper;
}

// What the checks before the read found.
enum class TileProblem
{
    None,        // a readable file of a tile size that opens
    Missing,     // no such file (or a folder)
    NotReadable, // no read permission
    WrongSize,   // neither of the two tile sizes
    OpenFailed,  // it does not open
    ReadFailed,  // the read failed or came up short (LoadFromFile only)
    NoMemory     // no memory for the samples (LoadFromFile only)
};

struct TileProbe
{
    TileProblem problem = TileProblem::Missing;
    long long bytes = 0;
    FILE* file = nullptr; // open for reading when kept and the checks passed
};

// The one home of the checks made before a tile is read, in this order:
// exists, readable, size, opens. With `keepOpen` the file is left open
// for the read when every check passed.
TileProbe ProbeTile(const wxString& path, bool keepOpen)
{
    TileProbe probe;
    if (path.empty())
        return probe;
    const wxCharBuffer native = path.fn_str();
    struct stat st;
    if (stat(native.data(), &st) != 0 || S_ISDIR(st.st_mode))
        return probe;
    if (access(native.data(), R_OK) != 0)
    {
        probe.problem = TileProblem::NotReadable;
        return probe;
    }
    // Only a regular file has the size of its contents (a pipe or a device
    // reports none, and is not opened).
    probe.bytes = S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : 0;
    if (probe.bytes != wxHGTFile::kThreeSecondBytes && probe.bytes != wxHGTFile::kOneSecondBytes)
    {
        probe.problem = TileProblem::WrongSize;
        return probe;
    }
    FILE* in = std::fopen(native.data(), "rb");
    if (!in)
    {
        probe.problem = TileProblem::OpenFailed;
        return probe;
    }
    if (keepOpen)
        probe.file = in;
    else
        std::fclose(in);
    probe.problem = TileProblem::None;
    return probe;
}

// Why a tile file cannot be used, for the user (numbers in the C locale).
wxString ReasonText(const TileProbe& probe)
{
    switch (probe.problem)
    {
    case TileProblem::NotReadable:
        return "no permission to read it";
    case TileProblem::WrongSize:
        return wxFormatC("%lld bytes, which is neither a 3\" tile (%lld bytes) nor a 1\" tile (%lld bytes)",
                         probe.bytes, static_cast<long long>(wxHGTFile::kThreeSecondBytes),
                         static_cast<long long>(wxHGTFile::kOneSecondBytes));
    case TileProblem::OpenFailed:
        return "it cannot be opened";
    case TileProblem::ReadFailed:
        return "reading it failed";
    case TileProblem::NoMemory:
        return "not enough memory to load it";
    case TileProblem::None:
    case TileProblem::Missing:
        break;
    }
    return wxString();
}
} // namespace

wxString wxHGTFile::CheckFile(const wxString& path, bool* exists)
{
    const TileProbe probe = ProbeTile(path, false);
    if (exists)
        *exists = probe.problem != TileProblem::Missing;
    return ReasonText(probe);
}

bool wxHGTFile::LoadFromFile(wxFileName file, wxString* reason)
{
    std::vector<short>().swap(samples);
    if (reason)
        reason->clear();

    const wxString path = file.GetFullPath();
    TileProbe probe = ProbeTile(path, true);
    auto fail = [&](TileProblem problem) {
        if (probe.file)
            std::fclose(probe.file);
        probe.file = nullptr;
        probe.problem = problem;
        switch (problem)
        {
        case TileProblem::NotReadable:
            vmFileCommon::FileNotReadableMessage(path);
            break;
        case TileProblem::WrongSize:
            LOG_ERROR("wxHGTFile::LoadFromFile", "Error: Unsupported HGT file size: %s", path);
            break;
        case TileProblem::OpenFailed:
            vmFileCommon::OpenFailedMessage(path);
            break;
        case TileProblem::ReadFailed:
        case TileProblem::NoMemory:
            vmFileCommon::FileReadErrorMessage(path);
            break;
        case TileProblem::None:
        case TileProblem::Missing:
            break;
        }
        if (reason)
            *reason = ReasonText(probe);
        return false;
    };
    if (probe.problem != TileProblem::None)
        return fail(probe.problem);
    const long long bytes = probe.bytes;

    // The file is read in one go straight into the sample array and turned
    // from big-endian into host order in place. A 1 arc-second tile takes
    // 26 MB; without the memory the tile cannot be read, and the run goes on.
    std::vector<short> buffer;
    try
    {
        buffer.reserve(static_cast<size_t>(bytes / 2));
        // Filled at once: in huge pages the memory is set up with a few
        // faults rather than thousands, which is most of the time a tile
        // takes to load.
        AdviseHugePages(buffer.data(), static_cast<size_t>(bytes));
        buffer.resize(static_cast<size_t>(bytes / 2));
    }
    catch (const std::bad_alloc&)
    {
        return fail(TileProblem::NoMemory);
    }
    const size_t got = std::fread(buffer.data(), 1, static_cast<size_t>(bytes), probe.file);
    if (got != static_cast<size_t>(bytes) || std::ferror(probe.file))
        return fail(TileProblem::ReadFailed);
    std::fclose(probe.file);
    probe.file = nullptr;
    unsigned char* b = reinterpret_cast<unsigned char*>(buffer.data());
    for (size_t i = 0; i < buffer.size(); ++i, b += 2)
        buffer[i] = static_cast<short>(static_cast<std::uint16_t>((b[0] << 8) | b[1]));

    samples.swap(buffer);
    isThreeSecond = (bytes == kThreeSecondBytes);

    const wxString name = file.GetName();
    cornerLat = DigitsAt(name, 1);
    if (CharIs(name, 0, 'S'))
        cornerLat = static_cast<short>(-cornerLat);
    cornerLon = DigitsAt(name, 4);
    if (CharIs(name, 3, 'W'))
        cornerLon = static_cast<short>(-cornerLon);
    return true;
}

short wxHGTFile::GetAltitude(double lat, double lon) const
{
    if (samples.empty())
    {
        LOG_ERROR("wxHGTFile::GetAltitude", "Error: HGT data not intialised");
        return HGT_NO_DATA;
    }
    const double dlat = lat - cornerLat;
    if (!(dlat >= 0.0 && dlat < 1.0))
        return HGT_NO_DATA;
    const double dlon = TileLongitude(lon) - cornerLon;
    if (!(dlon >= 0.0 && dlon < 1.0))
        return HGT_NO_DATA;

    // Row y counts from the northern edge, column x from the western edge.
    // With 0 <= dlat, dlon < 1 they stay within 0 < y <= n - 1 and
    // 0 <= x < n - 1, so the column to the right always exists, and the row
    // below exists unless y is exactly the southern edge row.
    int n;
    double y, x;
    if (isThreeSecond)
    {
        n = kThreeSecondSize;
        y = 1200.0 - (dlat * 3600.0) / 3.0;
        x = (dlon * 3600.0) / 3.0;
    }
    else
    {
        n = kOneSecondSize;
        y = 3600.0 - dlat * 3600.0;
        x = dlon * 3600.0;
    }
    // Both are positive, so truncation is the floor.
    const int r = static_cast<int>(y);
    const int c = static_cast<int>(x);
    const double rowFloor = r;
    const double colFloor = c;
    const short* at = samples.data() + static_cast<size_t>(r) * n + c;
    if (y == rowFloor && x == colFloor)
        return at[0];

    const short s00 = at[0];
    const short s01 = at[1];
    short s10 = 0;
    short s11 = 0;
    if (r + 1 < n)
    {
        s10 = at[n];
        s11 = at[n + 1];
    }
    if (s00 == HGT_NO_DATA || s01 == HGT_NO_DATA || s10 == HGT_NO_DATA || s11 == HGT_NO_DATA)
        return HGT_NO_DATA;

    const double fy = y - rowFloor;
    const double fx = x - colFloor;
    const double value = s00 * (1.0 - fy) * (1.0 - fx) + s10 * fy * (1.0 - fx) +
                         s01 * (1.0 - fy) * fx + s11 * fy * fx;
    return static_cast<short>(RoundToInt(value));
}
