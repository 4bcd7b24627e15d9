// Maplist text and AMG text: the line-oriented GIS formats of the program.
#include "MapList.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cwchar>
#include <memory>
#include <wx/convauto.h>
#include <wx/log.h>
#include <wx/txtstrm.h>
#include <wx/wfstream.h>

#include "CNumber.h"
#include "CheckedFile.h"
#include "LogHelper.h"
#include "NumericRoutines.h"
#include "vmxFileCommon.h"

namespace
{
const wxString kTrimSet = wxS("\t ,");

void Trim(wxString& text)
{
    vmFileCommon::TrimLeft(text, kTrimSet);
    vmFileCommon::TrimRight(text, kTrimSet);
}

// The decimal number at the start of `text` (0 when there is none, also for
// "nan", "inf" and hexadecimal forms); `rest` is the text after it.
double LeadingNumber(const wxString& text, wxString& rest)
{
    const wchar_t* start = text.wc_str();
    const wchar_t* end = start;
    double value = 0.0;
    ParseNumberPrefix(start, value, &end);
    rest = wxString(end);
    return value;
}

// The whole text is one finite decimal number, with nothing before or after.
bool WholeNumber(const wxString& text, double& value)
{
    const wchar_t* start = text.wc_str();
    const wchar_t* end = start;
    if (text.empty() || text[0] == ' ' || text[0] == '\t')
        return false;
    if (!ParseNumberPrefix(start, value, &end) || *end != 0)
        return false;
    return true;
}

// A base-10 integer at the start of `text`, as the C library reads it (0
// when there is none); `rest` is the text after it. `ok` is false when the
// value does not fit.
long LeadingInteger(const wxString& text, wxString& rest, bool& ok)
{
    const wchar_t* start = text.wc_str();
    wchar_t* end = nullptr;
    errno = 0;
    long value = std::wcstol(start, &end, 10);
    ok = (errno != ERANGE && value >= INT_MIN && value <= INT_MAX);
    rest = wxString(end ? end : start);
    return value;
}

// Drops the first character, when there is one.
wxString DropFirst(const wxString& text)
{
    return text.empty() ? text : text.Mid(1);
}

// An input file read line by line with automatic decoding: by byte-order
// mark, else UTF-8, else Windows-1252.
class TextFileReader
{
public:
    explicit TextFileReader(const wxString& fileName) : conv(wxFONTENCODING_CP1252)
    {
        wxLogNull quiet; // the open failure is reported by the caller
        file.reset(new wxFileInputStream(fileName));
        if (file->IsOk())
            text.reset(new wxTextInputStream(*file, wxS(" \t"), conv));
    }
    bool IsOpen() const { return text != nullptr; }
    wxTextInputStream& Stream() { return *text; }
    wxString ReadLine() { return text->ReadLine(); }
    // Neither at the end nor in error.
    bool More() const { return !file->Eof() && file->IsOk(); }
    bool ReadFailed() const { return file->GetLastError() == wxSTREAM_READ_ERROR; }

private:
    wxConvAuto conv;
    std::unique_ptr<wxFileInputStream> file;
    std::unique_ptr<wxTextInputStream> text;
};

// Reads a line-oriented GIS file into `list`: every line goes to
// addLine(line, stream), which returns true when the load must stop and may
// read continuation lines from the stream itself. The list is closed with a
// break; a load that stopped, failed to read or gave no records leaves the
// list empty and false is returned.
template <typename AddLine>
bool ReadTextFile(MapList& list, const wxString& name, AddLine addLine)
{
    TextFileReader reader(name);
    if (!reader.IsOpen())
    {
        vmFileCommon::OpenFailedMessage(name);
        return false;
    }
    bool stop = addLine(reader.ReadLine(), reader.Stream());
    while (reader.More() && !stop)
        stop = addLine(reader.ReadLine(), reader.Stream());
    list.AddBreak();

    bool failed = stop;
    if (!failed && reader.ReadFailed())
    {
        vmFileCommon::FileReadErrorMessage(name);
        failed = true;
    }
    if (!failed && !list.empty())
        return true;
    if (!list.empty())
    {
        list.clear();
        list.fileName.clear();
    }
    return false;
}

const char kEOL[] = "\r\n";
} // namespace

// ---------------------------------------------------------------------------
// Reading state shared by maplist and AMG text

bool MapList::ApplyCommand(const wxString& line)
{
    if (line.empty())
    {
        AddBreak();
        newFeature = true;
        return true;
    }
    wxString rest;
    switch (static_cast<wxChar>(wxToupper(line[0])))
    {
    case '/':
    case ';':
        return true;
    case 'A':
        AddBreak();
        altitudeRef = ALTREF_AMSL;
        return true;
    case 'H':
        AddBreak();
        altitudeRef = ALTREF_GROUND;
        return true;
    case 'C':
        rest = line;
        vmFileCommon::TrimLeft(rest, wxS("\t ,Cc"));
        // A bare "C" keeps the colour in force; any other rest starts with
        // a character that is no blank, so it always gives a colour.
        if (!rest.empty())
            lineColour = vmFileCommon::StringToColour(rest);
        return true;
    case 'W':
        pointType = MP_VERTEX;
        breakEachPoint = false;
        star = false;
        newFeature = true;
        return true;
    case 'P':
        pointType = MP_WAYPOINT;
        breakEachPoint = false;
        star = false;
        newFeature = true;
        return true;
    case 'L':
        AddBreak();
        pointType = MP_WAYPOINT;
        breakEachPoint = true;
        star = false;
        newFeature = true;
        return true;
    case 'S':
        AddBreak();
        pointType = MP_WAYPOINT;
        breakEachPoint = false;
        star = true;
        newFeature = true;
        return true;
    case 'R':
    {
        AddBreak();
        rest = line;
        vmFileCommon::TrimLeft(rest, wxS("\t ,Rr"));
        wxString after;
        radius = LeadingNumber(rest, after);
        if (radius > 0.0)
        {
            pointType = MP_CIRCLE;
            breakEachPoint = false;
        }
        star = false;
        newFeature = true;
        return true;
    }
    default:
        return false;
    }
}

void MapList::PlacePoint(const MapPoint& point)
{
    if (star)
    {
        if (newFeature)
        {
            hub = point;
            push_back(hub);
            newFeature = false;
            AddBreak();
        }
        else
        {
            push_back(hub);
            push_back(point);
            AddBreak();
        }
    }
    else if (pointType == MP_CIRCLE)
    {
        // A circle stands between breaks of its own.
        AddCircle(point.lat, point.lon, radius, point.colour, point.name, point.alt,
                  point.altitudeRef);
    }
    else
    {
        push_back(point);
        if (breakEachPoint)
            AddBreak();
    }
}

// ---------------------------------------------------------------------------
// Maplist text

bool MapList::AddFromString(const wxString& input)
{
    wxString line = input;
    Trim(line);
    if (ApplyCommand(line))
        return false;

    MapPoint p;
    p.altitudeRef = altitudeRef;

    wxString rest;
    p.lat = LeadingNumber(line, rest);
    rest = DropFirst(rest);
    vmFileCommon::TrimLeft(rest, kTrimSet);
    p.lon = LeadingNumber(rest, rest);

    wxString name;
    if (!rest.empty())
    {
        wxChar separator = rest[0];
        vmFileCommon::TrimLeft(rest, kTrimSet);
        if (!rest.empty())
        {
            if (rest[0] != '"')
            {
                wxString field = vmFileCommon::NextField(rest, separator);
                double alt = 0.0;
                if (!field.empty() && WholeNumber(field, alt))
                    p.alt = alt;
                else
                    rest = field + separator + rest;
            }
            Trim(rest);
            if (!rest.empty() && rest[0] == '"')
                name = vmFileCommon::NextField(rest, ',');
            else
                name = rest;
        }
    }
    p.name = name;
    p.type = pointType;
    p.colour = lineColour;

    if (std::fabs(p.lat) > 90.0 || std::fabs(p.lon) > 360.0)
    {
        LOG_ERROR("MapList::AddFromString",
                  "Invalid file format.\n\nLatitude or Longitude value out of range.\n%s\n"
                  "Terminating file load.\n",
                  line);
        return true;
    }
    PlacePoint(p);
    return false;
}

bool MapList::LoadMapListText(const wxString& name)
{
    BeginLoad(name);
    return ReadTextFile(*this, name,
                        [this](const wxString& line, wxTextInputStream&) { return AddFromString(line); });
}

void MapList::SaveMapListText(const wxString& name, const wxString& header)
{
    CheckedFile out(name);
    if (!out.IsOpen())
    {
        vmFileCommon::OpenFailedMessage(name);
        return;
    }
    out.Write("\xEF\xBB\xBF", 3);
    altitudeRef = ALTREF_AMSL;

    out.Write(vmFileCommon::HeaderComment(header));

    bool written = false; // a point line has been written
    wxColour colourWritten;
    MapPointType typeInForce = MP_WAYPOINT;
    for (const_iterator it = begin(); it != end() && out.Good(); ++it)
    {
        const MapPoint* p = &*it;
        if (p->type == MP_BREAK)
        {
            out.Write(kEOL, 2);
            continue;
        }
        if (!written || p->colour != colourWritten)
        {
            out.Write(wxS("C,") + vmFileCommon::ColourToString(p->colour) + kEOL);
            colourWritten = p->colour;
        }
        bool circle = false;
        if (!written || p->type != typeInForce || p->type == MP_CIRCLE)
        {
            typeInForce = p->type;
            switch (p->type)
            {
            case MP_VERTEX:
                out.Write(wxS("W") + wxString(kEOL));
                break;
            case MP_WAYPOINT:
                if (written)
                    out.Write(wxS("P") + wxString(kEOL));
                break;
            case MP_CIRCLE:
            {
                out.Write(kEOL, 2);
                out.Write(wxS("R ") + NumToString(p->lat, 3) + kEOL);
                const_iterator next = std::next(it);
                if (next != end())
                {
                    it = next;
                    p = &*it;
                }
                circle = true;
                break;
            }
            default:
                break;
            }
        }

        wxString lineText = NumToString(p->lat, 6) + wxS(",") + NumToString(p->lon, 6);
        if (p->alt > ALT_NO_DATA)
        {
            if (p->altitudeRef != altitudeRef)
            {
                out.Write((p->altitudeRef == ALTREF_GROUND ? wxS("H") : wxS("A")) +
                          wxString(kEOL));
                altitudeRef = p->altitudeRef;
            }
            lineText += wxS(",") + NumToString(p->alt, 3);
        }
        if (!p->name.empty())
        {
            // One record stays one line: line ends in a name become blanks.
            wxString recordName = p->name;
            recordName.Replace(wxS("\r\n"), wxS(" "));
            recordName.Replace(wxS("\r"), wxS(" "));
            recordName.Replace(wxS("\n"), wxS(" "));
            lineText += wxS(",") + vmFileCommon::QuoteCSV(recordName);
        }
        out.Write(lineText + kEOL);
        written = true;

        if (circle)
        {
            // The perimeter is built again from the radius and the centre.
            while (std::next(it) != end() && std::next(it)->type != MP_BREAK)
                ++it;
            if (std::next(it) != end())
                ++it;
        }
    }

    if (out.Good())
        out.Write("\r\n\r\n", 4);
    if (out.Close())
        fileName = name;
    else
        vmFileCommon::FileWriteErrorMessage(name);
}

// ---------------------------------------------------------------------------
// AMG text

bool MapList::LoadAMGFile(const wxString& name)
{
    BeginLoad(name);
    hub.alt = ALT_NO_DATA;
    hub.altitudeRef = ALTREF_AMSL;
    datum = DATUM_GDA94;
    return ReadTextFile(*this, name, [this](const wxString& line, wxTextInputStream& stream) {
        return AddFromAMGString(line, stream);
    });
}

bool MapList::AddFromAMGString(const wxString& input, wxTextInputStream& stream)
{
    static const char kFunc[] = "MapList::AddFromAMGString";
    wxString line = input;
    Trim(line);
    if (!line.empty() && (line[0] == 'D' || line[0] == 'd'))
    {
        wxString rest = line;
        vmFileCommon::TrimLeft(rest, wxS(" \t,Dd"));
        bool fits = false;
        long value = LeadingInteger(rest, rest, fits);
        if (fits && value == 66)
            datum = DATUM_AGD66;
        else if (fits && value == 84)
            datum = DATUM_AGD84;
        else if (fits && value == 94)
            datum = DATUM_GDA94;
        else
        {
            LOG_ERROR(kFunc,
                      "Invalid Datum Command.\n\n%s\nValid values 66, 84 or 94 only.\n"
                      "Terminating file load.\n",
                      line);
            return true;
        }
        return false;
    }
    if (ApplyCommand(line))
        return false;

    MapPoint p;
    bool zoneFits = false;
    wxString rest;
    long zone = LeadingInteger(line, rest, zoneFits);
    rest = DropFirst(rest);
    vmFileCommon::TrimLeft(rest, kTrimSet);

    bool continuation = false;
    if (rest.empty())
    {
        continuation = true;
        rest = stream.ReadLine();
        vmFileCommon::TrimLeft(rest, kTrimSet);
    }

    double easting = LeadingNumber(rest, rest);
    rest = DropFirst(rest);
    vmFileCommon::TrimLeft(rest, kTrimSet);
    if (rest.empty())
    {
        if (continuation)
        {
            rest = stream.ReadLine();
            vmFileCommon::TrimLeft(rest, kTrimSet);
        }
        if (rest.empty())
        {
            LOG_ERROR(kFunc, "Invalid file format.\n\nExpected AMG data missing.\n"
                             "Terminating file load.\n");
            return true;
        }
    }
    double northing = LeadingNumber(rest, rest);

    if (!continuation && !rest.empty())
    {
        wxChar separator = rest[0];
        vmFileCommon::TrimLeft(rest, kTrimSet);
        wxString field = vmFileCommon::NextField(rest, separator);
        double alt = 0.0;
        if (!field.empty() && WholeNumber(field, alt))
        {
            p.alt = alt;
            p.altitudeRef = altitudeRef;
        }
        else
            rest = field + separator + rest;
    }

    if (continuation)
        rest = stream.ReadLine();
    vmFileCommon::TrimLeft(rest, kTrimSet);
    vmFileCommon::TrimRight(rest, kTrimSet);
    p.name = rest;
    p.type = pointType;
    p.colour = lineColour;

    static const char kInvalid[] = "Invalid file format.\n\nAMG coordinates invalid.\n"
                                   "Terminating file load.\n";
    // Zones run from 1 to 60; anything else (a heading line reads as zone 0)
    // is not a grid position.
    if (!zoneFits || zone < CWorld::AMG_FIRST_ZONE || zone > CWorld::AMG_LAST_ZONE || easting < 0.0 || northing < 0.0)
    {
        LOG_ERROR(kFunc, kInvalid);
        return true;
    }
    CWorld::AMGToLatLon(static_cast<int>(zone), easting, northing, datum, p.lat, p.lon);
    if (datum != DATUM_GDA94)
        CWorld::AGDToGDA94(p.lat, p.lon, datum, p.lat, p.lon);
    if (!std::isfinite(p.lat) || !std::isfinite(p.lon) || std::fabs(p.lat) > 90.0 ||
        std::fabs(p.lon) > 360.0)
    {
        LOG_ERROR(kFunc, kInvalid);
        return true;
    }
    PlacePoint(p);
    return false;
}
