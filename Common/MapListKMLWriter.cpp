// KML writer: every point record a point placemark, every run of connected
// records a line placemark, each with its name, colour and altitude mode.
#include "MapList.h"

#include <pugixml.hpp>
#include <string>
#include <vector>

#include "CheckedFile.h"
#include "NumericRoutines.h"
#include "vmxFileCommon.h"

namespace
{
// Hands the XML library's output to a checked file.
class CheckedFileXMLWriter : public pugi::xml_writer
{
public:
    explicit CheckedFileXMLWriter(CheckedFile& file) : out(file) {}
    void write(const void* data, size_t size) override
    {
        out.Write(static_cast<const char*>(data), size);
    }

private:
    CheckedFile& out;
};

std::string UTF8(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

// "lon,lat,alt\n", each to 6 decimals; no altitude is written as 0.
std::string CoordinateLine(const MapPoint& record)
{
    double alt = record.alt <= ALT_NO_DATA ? 0.0 : record.alt;
    return UTF8(NumToString(record.lon, 6) + "," + NumToString(record.lat, 6) + "," +
                NumToString(alt, 6) + "\n");
}

void AppendTextElement(pugi::xml_node parent, const char* name, const std::string& text)
{
    parent.append_child(name).text().set(text.c_str());
}
} // namespace

wxString KMLColourText(const wxColour& colour)
{
    // A colour that is not set is written as opaque black.
    if (!colour.IsOk())
        return "ff000000";
    return wxString::Format("%02x%02x%02x%02x", (unsigned)colour.Alpha(), (unsigned)colour.Blue(),
                            (unsigned)colour.Green(), (unsigned)colour.Red());
}

pugi::xml_node WriteKMLPlacemark(pugi::xml_node parent, const MapPoint& record, bool isLine)
{
    pugi::xml_node placemark = parent.append_child("Placemark");
    const bool named = !record.name.empty();
    if (named)
        AppendTextElement(placemark, "name", UTF8(vmFileCommon::EscapeHTML(record.name)));

    const std::string colour = UTF8(KMLColourText(record.colour));
    pugi::xml_node style = placemark.append_child("Style");
    if (named)
    {
        pugi::xml_node label = style.append_child("LabelStyle");
        AppendTextElement(label, "color", colour);
        AppendTextElement(label, "colorMode", "normal");
        AppendTextElement(label, "scale", "2");
    }
    if (isLine)
    {
        pugi::xml_node line = style.append_child("LineStyle");
        AppendTextElement(line, "color", colour);
        AppendTextElement(line, "width", "2");
    }

    pugi::xml_node geometry = placemark.append_child(isLine ? "LineString" : "Point");
    if (isLine)
        AppendTextElement(geometry, "tessellate", "1");
    const char* mode = record.alt <= ALT_NO_DATA             ? "clampToGround"
                       : record.altitudeRef == ALTREF_GROUND ? "relativeToGround"
                                                             : "absolute";
    AppendTextElement(geometry, "altitudeMode", mode);
    pugi::xml_node coordinates = geometry.append_child("coordinates");
    coordinates.text().set(CoordinateLine(record).c_str());
    return coordinates;
}

void MapList::SaveKML(const wxString& name, const wxString& header)
{
    wxString comment = header;
    comment.Replace("//", "");
    comment.Replace("-->", "");

    pugi::xml_document doc;
    if (!comment.empty())
        doc.append_child(pugi::node_comment).set_value(UTF8(comment).c_str());
    pugi::xml_node kml = doc.append_child("kml");
    kml.append_attribute("xmlns") = "http://www.opengis.net/kml/2.2";
    pugi::xml_node folder = kml.append_child("Document").append_child("Folder");

    // Every point record is a point placemark.
    for (const MapPoint& record : *this)
        if (record.type == MP_WAYPOINT)
            WriteKMLPlacemark(folder, record, false);

    // Every run of at least two records between breaks is a line; a circle's
    // line runs through its perimeter only. The coordinates of the open line
    // are gathered here and set when the line ends.
    std::vector<const MapPoint*> records;
    records.reserve(size());
    for (const MapPoint& record : *this)
        records.push_back(&record);
    const size_t n = records.size();
    auto isBreak = [&](size_t i) { return records[i]->type == MP_BREAK; };

    pugi::xml_node coordinates;
    std::string text;
    bool open = false;
    auto closeLine = [&]() {
        if (open)
            coordinates.text().set(text.c_str());
        open = false;
    };
    size_t i = 0;
    while (i < n)
    {
        if (isBreak(i))
        {
            closeLine();
            ++i;
            continue;
        }
        if (open)
        {
            text += CoordinateLine(*records[i]);
            ++i;
            continue;
        }
        const bool circle = records[i]->type == MP_CIRCLE;
        const size_t start = circle ? i + 2 : i; // past a circle's header and centre
        if (start + 1 < n && !isBreak(start) && !isBreak(start + 1))
        {
            coordinates = WriteKMLPlacemark(folder, *records[start], true);
            text = coordinates.child_value();
            open = true;
            i = start + 1;
        }
        else if (circle)
        {
            // A circle without a perimeter to draw gives nothing.
            while (i < n && !isBreak(i))
                ++i;
        }
        else
            ++i;
    }
    closeLine();

    CheckedFile file(name);
    if (file.IsOpen())
    {
        CheckedFileXMLWriter writer(file);
        doc.save(writer, "\t", pugi::format_default, pugi::encoding_utf8);
    }
    if (!file.Close())
        vmFileCommon::FileWriteErrorMessage(name);
}
