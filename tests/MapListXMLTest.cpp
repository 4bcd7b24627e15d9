// The GPX, KML and OSM readers against broken input: truncated files, wrong
// roots, empty elements, deep nesting, huge numbers and binary garbage. Each
// load ends either as a failure with a message or as a clean success, and
// never crashes or hangs.
#include <cmath>
#include <random>

#include "MapListXMLTestHelpers.h"

namespace
{
// A valid GPX file with a waypoint, a route and a track. Like kKML and kOSM, it is loaded whole,
// cut into every prefix and used as the base for the damaged copies.
const std::string kGPX =
    "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\">\n"
    "<wpt lat=\"-33.5\" lon=\"151.25\"><ele>58</ele><name>Tower</name></wpt>\n"
    "<rte><rtept lat=\"1\" lon=\"2\"/><rtept lat=\"3\" lon=\"4\"><ele>5</ele></rtept></rte>\n"
    "<trk><trkseg><trkpt lat=\"5\" lon=\"6\"/><trkpt lat=\"7\" lon=\"8\"/></trkseg></trk>\n"
    "</gpx>\n";
// Covers a style, a style map, a folder, a CDATA name, a line, a polygon ring and a gx:Track.
const std::string kKML =
    "<?xml version=\"1.0\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n"
    "<Style id=\"s\"><LineStyle><color>ff0000ff</color></LineStyle></Style>\n"
    "<StyleMap id=\"m\"><Pair><key>normal</key><styleUrl>#s</styleUrl></Pair></StyleMap>\n"
    "<Folder><Placemark><name><![CDATA[<b>A</b>]]></name><styleUrl>#m</styleUrl>"
    "<LineString><coordinates>1,2,3 4,5,6</coordinates></LineString></Placemark></Folder>\n"
    "<Placemark><Polygon><outerBoundaryIs><LinearRing><coordinates>0,0 1,0 1,1</coordinates>"
    "</LinearRing></outerBoundaryIs></Polygon></Placemark>\n"
    "<Placemark><gx:Track><when>a</when><gx:coord>1 2 3</gx:coord></gx:Track></Placemark>\n"
    "</Document>\n</kml>\n";
// Two nodes, the first with a name tag, and a way that refers to both by id.
const std::string kOSM =
    "<?xml version=\"1.0\"?>\n<osm version=\"0.6\">\n"
    "<node id=\"1\" lat=\"1\" lon=\"2\"><tag k=\"name\" v=\"n\"/></node>\n"
    "<node id=\"2\" lat=\"3\" lon=\"4\"/>\n"
    "<way><nd ref=\"1\"/><nd ref=\"2\"/><tag k=\"ele\" v=\"9\"/></way>\n"
    "</osm>\n";

// Reserves the full size first, since the deep cases ask for 100000 copies.
std::string Repeat(const std::string& s, int n)
{
    std::string out;
    out.reserve(s.size() * n);
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Wraps depth copies of open, then inner, then depth copies of close, inside the root element. For
// example, Deep("gpx", "<a>", "</a>", "x", 2) gives "<gpx><a><a>x</a></a></gpx>".
std::string Deep(const std::string& root, const std::string& open, const std::string& close,
                 const std::string& inner, int depth)
{
    return "<" + root + ">" + Repeat(open, depth) + inner + Repeat(close, depth) + "</" + root + ">";
}

// Random bytes from a seeded generator, so each seed gives the same bytes on every run and a
// failing case can be repeated.
std::string Garbage(unsigned seed, size_t length)
{
    std::mt19937 rng(seed);
    std::string out(length, '\0');
    for (char& c : out)
        c = static_cast<char>(rng() & 0xFF);
    return out;
}
} // namespace

class MapListXMLTest : public LogTest
{
protected:
    TempDir dir;

    // Loads the bytes; a failure must say why, a success must say nothing
    // and hold finite positions only.
    void Check(const char* ext, const std::string& bytes, int expected, const std::string& what)
    {
        // Each case starts with an empty log and a fresh list. The extension of t.<ext> names the
        // format the case targets.
        TestLog().Clear();
        MapList list;
        bool ok = list.LoadFile(dir.Write(wxString("t.") + ext, bytes));
        // A negative expected value skips only the outcome check. The rules below on messages and
        // finite values hold for every case.
        if (expected >= 0)
        {
            EXPECT_EQ(ok, expected == 1) << ext << ": " << what << "\n" << TestLog().Dump();
        }
        if (ok)
        {
            EXPECT_TRUE(TestLog().Errors().empty()) << ext << ": " << what << TestLog().Dump();
            // Every loaded record, breaks included, must have finite lat, lon and alt, so infinite
            // numbers in the input must not reach the list.
            for (const MapPoint& p : list)
                ASSERT_TRUE(std::isfinite(p.lat) && std::isfinite(p.lon) && std::isfinite(p.alt))
                    << ext << ": " << what;
        }
        else
            EXPECT_FALSE(TestLog().Errors().empty()) << ext << ": " << what;
    }
};

TEST_F(MapListXMLTest, ReadersSurviveBrokenInput)
{
    // A hundred thousand levels, far deeper than real files nest.
    const int depth = 100000;
    struct Case
    {
        const char* ext;
        std::string bytes;
        int expected; // 1 loads, 0 fails, -1 either (but never silently)
        const char* what;
    };
    // An empty placemark and empty multi-geometries still load. Empty coordinates, a track without
    // points, and folders or multi-geometries holding no point fail, however deep. Infinite values
    // in positions, tracks, elevation data and OSM tags still load, yet Check demands finite
    // values, so none may reach the list as infinity.
    const std::vector<Case> cases = {
        // Wrong roots and other formats' files.
        {"gpx", kKML, 0, "KML as GPX"},
        {"kml", kOSM, 0, "OSM as KML"},
        {"osm", kGPX, 0, "GPX as OSM"},
        {"kml", "{\"type\":\"FeatureCollection\"}", 0, "JSON"},
        {"gpx", "-33,151,Name\n", 0, "maplist text"},
        // Empty files and empty elements.
        {"gpx", "", 0, "empty"},
        {"kml", std::string(10, '\0'), 0, "NULs"},
        {"gpx", "<gpx><wpt/></gpx>", 0, "empty wpt"},
        {"gpx", "<gpx><trk><trkseg/></trk><rte/><wpt lat=\"1\" lon=\"2\"><ele/><name/></wpt></gpx>", 1,
         "empty segments, ele and name"},
        {"kml", "<kml><Placemark/></kml>", 1, "empty placemark"},
        {"kml", "<kml><Placemark><Point><coordinates/></Point></Placemark></kml>", 0,
         "empty coordinates"},
        {"kml", "<kml><Placemark><gx:Track/></Placemark></kml>", 0, "empty track"},
        {"kml", "<kml><Placemark><gx:MultiTrack/><MultiGeometry/><Polygon/></Placemark></kml>", 1,
         "empty multi-geometries"},
        {"kml", "<kml><Style/></kml>", 0, "style without id"},
        {"kml", "<kml><StyleMap/></kml>", 0, "style map without id"},
        {"kml", "<kml><Document/></kml>", 0, "empty document"},
        {"kml", "<kml><Placemark><styleUrl/><name/><ExtendedData><Data/></ExtendedData></Placemark></kml>",
         1, "empty style reference, name and data"},
        {"osm", "<osm><node/></osm>", 0, "empty node"},
        {"osm", "<osm><way/></osm>", 0, "way without nodes"},
        {"osm", "<osm><node id=\"1\" lat=\"1\" lon=\"2\"/><way><nd/></way></osm>", 0, "empty nd"},
        // Deep nesting.
        {"gpx", Deep("gpx", "<extensions>", "</extensions>", "", depth), 1, "deep extensions"},
        {"gpx", Deep("gpx", "<trk>", "</trk>", "", depth), 1, "deep tracks"},
        {"kml", Deep("kml", "<Folder>", "</Folder>",
                     "<Placemark><Point><coordinates>1,2</coordinates></Point></Placemark>", depth),
         1, "deep folders"},
        {"kml", Deep("kml", "<Placemark><MultiGeometry>", "</MultiGeometry></Placemark>", "", depth),
         0, "deep multi-geometries"},
        {"kml", "<kml><Placemark>" +
                    Repeat("<Polygon><outerBoundaryIs>", depth / 2) +
                    Repeat("</outerBoundaryIs></Polygon>", depth / 2) + "</Placemark></kml>",
         1, "deep polygons"},
        {"kml", Deep("kml", "<Folder>", "</Folder>", "", depth), 0, "deep empty folders"},
        {"osm", Deep("osm", "<node id=\"1\" lat=\"1\" lon=\"2\">", "</node>", "", depth), 1,
         "deep nodes"},
        {"kml", Repeat("<kml>", depth), 0, "deep and unclosed"},
        // Huge and odd numbers.
        {"gpx", "<gpx><wpt lat=\"1e999\" lon=\"-1e999\"><ele>1e999</ele></wpt></gpx>", 1,
         "infinite position"},
        {"gpx", "<gpx><wpt lat=\"" + std::string(5000, '9') + "\" lon=\"0." + std::string(5000, '0') +
                    "1\"/></gpx>",
         1, "long digit strings"},
        {"kml", "<kml><Placemark><LineString><coordinates>1,2,1e999 3,4,5</coordinates></LineString>"
                "</Placemark></kml>",
         -1, "infinite altitude"},
        {"kml", "<kml><Placemark><LineString><coordinates>nan,inf</coordinates></LineString>"
                "</Placemark></kml>",
         0, "nan and inf"},
        {"kml", "<kml><Placemark><gx:Track><when>a</when><gx:coord>1e999 -1e999 1e999</gx:coord>"
                "</gx:Track></Placemark></kml>",
         1, "infinite track point"},
        {"kml", "<kml><Placemark><ExtendedData><Data name=\"ELEVATION\"><value>1e999</value></Data>"
                "</ExtendedData><Point><coordinates>1,2</coordinates></Point></Placemark></kml>",
         1, "infinite elevation"},
        {"osm", "<osm><node id=\"1\" lat=\"1e999\" lon=\"2\"><tag k=\"ele\" v=\"-1e999\"/></node>"
                "<way><tag k=\"ele\" v=\"1e400\"/><nd ref=\"1\"/></way></osm>",
         1, "infinite node"},
        // Coordinates that end in the middle of a tuple.
        {"kml", "<kml><Placemark><LineString><coordinates>1,2,</coordinates></LineString></Placemark></kml>",
         1, "trailing comma"},
        {"kml", "<kml><Placemark><LineString><coordinates>1,</coordinates></LineString></Placemark></kml>",
         0, "longitude and comma"},
        {"kml", "<kml><Placemark><LineString><coordinates>1,2,3,</coordinates></LineString></Placemark>"
                "</kml>",
         1, "altitude and comma"},
        {"kml", "<kml><Placemark><LineString><coordinates>1,2,3,4,5,6,7</coordinates></LineString>"
                "</Placemark></kml>",
         -1, "too many values"},
        {"kml", "<kml><Placemark><gx:Track><when>a</when><gx:coord>1</gx:coord></gx:Track></Placemark>"
                "</kml>",
         1, "short gx:coord"},
        {"kml", "<kml><Style id=\"s\"><LineStyle><color>f</color></LineStyle></Style></kml>", 1,
         "one hex digit"},
        // Binary garbage, alone and inside a document.
        {"gpx", Garbage(1, 4096), 0, "garbage"},
        {"kml", "<kml>" + Garbage(2, 4096), 0, "kml and garbage"},
        {"osm", "\xFF\xFE" + Garbage(3, 999), 0, "UTF-16 mark and odd garbage"},
        {"kml", "<kml><Placemark><name>\xC3\x28\xFF</name><Point><coordinates>1,2</coordinates>"
                "</Point></Placemark></kml>",
         1, "name that is not UTF-8"},
        {"kml", "<kml><Placemark><Point><coordinates>1,\xFF\xFE</coordinates></Point></Placemark></kml>", 0,
         "coordinates that are not UTF-8"},
        {"gpx", "<gpx><wpt lat=\"\xFF\" lon=\"\xC3\"/></gpx>", 1, "position that is not UTF-8"},
    };
    for (const Case& c : cases)
        Check(c.ext, c.bytes, c.expected, c.what);

    // Every prefix of a valid file, and random damage to it.
    for (auto [ext, text] : {std::pair<const char*, std::string>{"gpx", kGPX}, {"kml", kKML}, {"osm", kOSM}})
    {
        Check(ext, text, 1, "whole file");
        // Prefixes shorter than the offset of the last "<" must fail. Longer ones cut only the
        // closing root tag and the final newline, and may either load or fail, but a failure must
        // still log. In kOSM the last "<" starts "</osm>\n", so the six longest prefixes accept
        // either outcome.
        for (size_t n = 0; n + 1 < text.size(); ++n)
            Check(ext, text.substr(0, n), n < text.rfind('<') ? 0 : -1,
                  "prefix of " + std::to_string(n) + " bytes");
        // A fixed seed gives the same 100 damaged copies on every run. Each copy has three bytes
        // overwritten at random positions, which may coincide.
        std::mt19937 rng(7);
        for (int i = 0; i < 100; ++i)
        {
            std::string damaged = text;
            for (int k = 0; k < 3; ++k)
                damaged[rng() % damaged.size()] = static_cast<char>(rng() & 0xFF);
            Check(ext, damaged, -1, "damaged copy " + std::to_string(i));
        }
    }
}
