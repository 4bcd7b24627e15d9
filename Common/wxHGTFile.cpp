#include "wxHGTFile.h"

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
} // namespace

bool wxHGTFile::LoadFromFile(wxFileName file)
{
    std::vector<short>().swap(samples);

    const wxString path = file.GetFullPath();
    const wxCharBuffer native = path.fn_str();
    struct stat st;
    if (path.empty() || stat(native.data(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    if (access(native.data(), R_OK) != 0)
    {
        vmFileCommon::FileNotReadableMessage(path);
        return false;
    }
    const long long bytes = st.st_size;
    if (bytes != kThreeSecondBytes && bytes != kOneSecondBytes)
    {
        LOG_ERROR("wxHGTFile::LoadFromFile", "Error: Unsupported HGT file size: %s", path);
        return false;
    }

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
        vmFileCommon::FileReadErrorMessage(path);
        return false;
    }
    FILE* in = std::fopen(native.data(), "rb");
    if (!in)
    {
        vmFileCommon::OpenFailedMessage(path);
        return false;
    }
    const size_t got = std::fread(buffer.data(), 1, static_cast<size_t>(bytes), in);
    const bool failed = got != static_cast<size_t>(bytes) || std::ferror(in);
    std::fclose(in);
    if (failed)
    {
        vmFileCommon::FileReadErrorMessage(path);
        return false;
    }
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
    if (lon > 180.0)
        lon -= 360.0;
    const double dlon = lon - cornerLon;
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
