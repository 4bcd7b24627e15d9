// GeoJSON reader: every geometry, features and collections, names and
// colours, each failure with its message, and a set of broken files that
// must fail cleanly.
#include "MapListTestHelpers.h"
#include "NumericRoutines.h"

#include <random>

namespace
{
// A feature of the given geometry and properties (JSON texts).
std::string Feature(const std::string& geometry, const std::string& properties = "{}")
{
    // The geometry and properties go in as raw JSON text, so "null" gives a feature without a
    // geometry and malformed values can be built.
    return "{\"type\":\"Feature\",\"geometry\":" + geometry + ",\"properties\":" + properties +
           "}";
}

// The features must already be comma-separated; Collection("") gives an empty features array.
std::string Collection(const std::string& features)
{
    return "{\"type\":\"FeatureCollection\",\"features\":[" + features + "]}";
}

// coordinates is raw JSON, so a case can pass arrays of any shape or depth.
std::string Geometry(const char* type, const std::string& coordinates)
{
    return std::string("{\"type\":\"") + type + "\",\"coordinates\":" + coordinates + "}";
}

} // namespace

class GeoJSONTest : public MapListFileTest
{
protected:
    // The fixture's file name ends in .geojson; Load can be given another name, as the extension
    // test does.
    GeoJSONTest() : MapListFileTest("map.geojson") {}
};

TEST_F(GeoJSONTest, Geometries)
{
    struct Case
    {
        std::string json;
        const char* records;
    };
    // The name goes to the first record of a geometry only: the first of three MultiPoint points,
    // the first vertex of a line, and the first record of each member of a GeometryCollection
    // unless the member has a name of its own.
    const std::string named = "{\"name\":\"N\"}";
    // GeoJSON gives lon,lat[,ele] and records show lat,lon[,ele], so [151.2,-33.9,120] becomes "P
    // -33.9,151.2,120". A third member that is not a number is dropped and members past the third
    // are ignored. [400,95] and [-360,-90] load, while -400 and -90.5 fail in the failures test,
    // so only values below those lower limits are refused. Every point, line and ring ends with
    // its own break.
    const Case cases[] = {
        // Bare geometries at the top level.
        {Geometry("Point", "[151.2,-33.9,120]"), "P -33.9,151.2,120 |"},
        {Geometry("Point", "[151.2,-33.9]"), "P -33.9,151.2 |"},
        {Geometry("Point", "[151.2,-33.9,\"high\",7]"), "P -33.9,151.2 |"},
        {Geometry("Point", "[151,-33,5,99,100]"), "P -33,151,5 |"},
        // Only the lower bounds are tested.
        {Geometry("Point", "[400,95]"), "P 95,400 |"},
        {Geometry("Point", "[-360,-90]"), "P -90,-360 |"},
        {Geometry("Point", "[]"), ""},
        {Geometry("LineString", "[[1,2],[3,4,5]]"), "V 2,1 V 4,3,5 |"},
        {Geometry("MultiPoint", "[[1,2],[],[3,4]]"), "P 2,1 | P 4,3 |"},
        {Geometry("MultiLineString", "[[[1,2],[3,4]],[],[[5,6],[7,8]]]"),
         "V 2,1 V 4,3 | V 6,5 V 8,7 |"},
        {Geometry("MultiPolygon", "[[[[0,0],[1,0],[1,1],[0,0]]],[[[5,5],[6,5],[5,5]],[[5.2,5.2],"
                                  "[5.4,5.2],[5.2,5.2]]]]"),
         "V 0,0 V 0,1 V 1,1 V 0,0 | V 5,5 V 5,6 V 5,5 | V 5.2,5.2 V 5.2,5.4 V 5.2,5.2 |"},
        {"{\"type\":\"GeometryCollection\",\"geometries\":[]}", ""},
        {"{\"type\":\"GeometryCollection\",\"geometries\":[" + Geometry("Point", "[1,2]") + "," +
             Geometry("LineString", "[[3,4],[5,6]]") + "]}",
         "P 2,1 | V 4,3 V 6,5 |"},
        // Features.
        {Feature(Geometry("Point", "[151.2,-33.9]"), named), "P -33.9,151.2 'N' |"},
        {Feature(Geometry("MultiPoint", "[[1,2],[3,4],[5,6]]"), named),
         "P 2,1 'N' | P 4,3 | P 6,5 |"},
        // The name is lost when the first element is empty.
        {Feature(Geometry("MultiPoint", "[[],[3,4]]"), named), "P 4,3 |"},
        {Feature(Geometry("LineString", "[[1,2],[3,4],[5,6],[7,8]]"), named),
         "V 2,1 'N' V 4,3 V 6,5 V 8,7 |"},
        {Feature(Geometry("Polygon", "[[[0,0],[4,0],[4,4],[0,4],[0,0]],[[1,1],[2,1],[1,1]]]"),
                 named),
         "V 0,0 'N' V 0,4 V 4,4 V 4,0 V 0,0 | V 1,1 V 1,2 V 1,1 |"},
        {Feature("null", named), ""},
        {Feature(Geometry("LineString", "[]"), named), ""},
        {Feature("{\"type\":\"GeometryCollection\",\"geometries\":[" +
                     Geometry("Point", "[1,2]") + "," +
                     "{\"type\":\"Point\",\"coordinates\":[3,4],\"name\":\"Own\"}," +
                     Geometry("LineString", "[[5,6],[7,8]]") + "]}",
                 named),
         "P 2,1 'N' | P 4,3 'Own' | V 6,5 'N' V 8,7 |"},
        // Collections; a feature with a null geometry adds nothing, not
        // even a break.
        {Collection(""), ""},
        {Collection(Feature("null") + "," + Feature(Geometry("Point", "[1,2]")) + "," +
                    Feature("null") + "," + Feature(Geometry("Point", "[3,4]"))),
         "P 2,1 | P 4,3 |"},
        // Members the reader does not know are ignored.
        {"{\"type\":\"FeatureCollection\",\"bbox\":[0,0,1,1],\"crs\":{\"type\":\"name\"},"
         "\"features\":[{\"type\":\"Feature\",\"id\":7,\"bbox\":[1],\"geometry\":" +
             Geometry("Point", "[1,2]") + ",\"properties\":{\"ele\":5,\"stroke-width\":3}}]}",
         "P 2,1 |"},
        {kBOM + Geometry("Point", "[1,2]"), "P 2,1 |"},
        {"\n\t " + Geometry("Point", "[1e2,-2.5e1]") + "\n\n", "P -25,100 |"},
    };
    for (const Case& c : cases)
    {
        TestLog().Clear();
        EXPECT_TRUE(Load(c.json)) << c.json << "\n" << TestLog().Dump();
        EXPECT_EQ(Describe(list), c.records) << c.json;
        EXPECT_TRUE(TestLog().Errors().empty()) << c.json << "\n" << TestLog().Dump();
        // Every record, breaks included, is marked as height above mean sea level.
        for (const MapPoint& p : list)
            EXPECT_EQ(p.altitudeRef, ALTREF_AMSL);
    }
}

TEST_F(GeoJSONTest, UpperCaseExtensionsAreGeoJSON)
{
    // The extension is matched without regard to case, and .json is read as GeoJSON as well.
    for (const char* name : {"A.GEOJSON", "B.JSON", "c.GeoJson", "d.json"})
    {
        TestLog().Clear();
        EXPECT_TRUE(Load(Geometry("Point", "[151.2,-33.9]"), name)) << name << TestLog().Dump();
        EXPECT_EQ(Describe(list), "P -33.9,151.2 |") << name;
        EXPECT_EQ(list.fileName, dir.File(name));
    }
}

TEST_F(GeoJSONTest, NamesAreCleaned)
{
    struct Case
    {
        std::string feature; // members of the feature besides type and geometry
        const char* name;
    };
    // Entities are decoded, with &nbsp; giving a plain space, and tags are stripped. The two
    // characters "/n" cut the name there, while a real newline is kept. A null or a number becomes
    // its JSON text. Title comes before description, an empty name falls through to description,
    // and properties that are not an object give no name.
    const Case cases[] = {
        {"\"properties\":{\"name\":\"Fish &amp; Chips &lt;3 &gt; 2&nbsp;km\"}",
         "Fish & Chips <3 > 2 km"},
        {"\"properties\":{\"name\":\"Top/nSecond line\"}", "Top"},
        {"\"properties\":{\"name\":\"Line one\\nLine two\"}", "Line one\nLine two"},
        {"\"properties\":{\"name\":\"<b>Bold</b> mast\"}", "Bold mast"},
        {"\"properties\":{\"name\":null}", "null"},
        {"\"properties\":{\"name\":5}", "5"},
        {"\"properties\":{\"name\":\"Z\xC3\xBCrich\"}", "Z\xC3\xBCrich"},
        {"\"properties\":{\"title\":\"T\",\"description\":\"D\"}", "T"},
        {"\"properties\":{\"name\":\"\",\"description\":\"D\"}", "D"},
        // The object's own members come before those of its properties.
        {"\"title\":\"Own\",\"properties\":{\"name\":\"P\"}", "Own"},
        {"\"properties\":{}", ""},
        {"\"properties\":null", ""},
        {"\"properties\":[\"name\"]", ""},
    };
    for (const Case& c : cases)
    {
        TestLog().Clear();
        std::string json = "{\"type\":\"Feature\",\"geometry\":" + Geometry("Point", "[1,2]") +
                           "," + c.feature + "}";
        ASSERT_TRUE(Load(json)) << json << TestLog().Dump();
        // A single point gives two records: the point and its break.
        ASSERT_EQ(list.size(), 2u) << json;
        EXPECT_EQ(list.front().name, wxString::FromUTF8(c.name)) << json;
    }
}

TEST_F(GeoJSONTest, Colours)
{
    struct Case
    {
        std::string properties;
        const char* colour;
    };
    // "stroke" comes first and "color" is used only when stroke is empty. A stroke that is set but
    // unreadable leaves the default colour even when color is valid, as with "#12345". Eight hex
    // digits carry alpha, so "#0a141e28" reads as 10,20,30,40.
    const Case cases[] = {
        {"{\"stroke\":\"#FF0000\"}", "255,0,0,255"},
        {"{\"stroke\":\"rgb(0,255,0)\"}", "0,255,0,255"},
        {"{\"color\":\"blue\"}", "0,0,255,255"},
        // The writer's form for a colour that is not opaque reads back.
        {"{\"stroke\":\"#FF000080\"}", "255,0,0,128"},
        {"{\"stroke\":\"#0a141e28\"}", "10,20,30,40"},
        // "color" counts only when "stroke" is empty.
        {"{\"stroke\":\"\",\"color\":\"#0000FF\"}", "0,0,255,255"},
        {"{\"stroke\":\"#00FF00\",\"color\":\"#0000FF\"}", "0,255,0,255"},
        // Texts that are no colour leave the default colour.
        {"{\"stroke\":\"#12345\",\"color\":\"#0000FF\"}", "1,2,3,255"},
        {"{\"stroke\":\"#GG000080\"}", "1,2,3,255"},
        {"{\"stroke\":\"#FF00008\"}", "1,2,3,255"},
        {"{\"stroke\":5}", "1,2,3,255"},
        {"{\"stroke\":null}", "1,2,3,255"},
        {"{}", "1,2,3,255"},
    };
    // A default of 1,2,3 marks every case where no colour was read.
    list.defaultColour = wxColour(1, 2, 3);
    for (const Case& c : cases)
    {
        TestLog().Clear();
        ASSERT_TRUE(Load(Feature(Geometry("LineString", "[[1,2],[3,4]]"), c.properties)))
            << c.properties << TestLog().Dump();
        ASSERT_EQ(list.size(), 3u);
        EXPECT_EQ(ColourOf(list.front()), c.colour) << c.properties;
        // Both vertices of the line get the colour, not just the first; the third record is the
        // break.
        EXPECT_EQ(ColourOf(*std::next(list.begin())), c.colour) << c.properties;
        EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
    }

    // A bare geometry takes the default colour; a member of a collection
    // its own colour, else the collection's, else the feature's.
    ASSERT_TRUE(Load(Geometry("Point", "[1,2]")));
    EXPECT_EQ(ColourOf(list.front()), "1,2,3,255");
    // The feature's red stroke reaches the first point, which has no colour of its own, while the
    // second point's green properties win over it.
    ASSERT_TRUE(Load(Feature("{\"type\":\"GeometryCollection\",\"geometries\":[" +
                                 Geometry("Point", "[1,2]") +
                                 ",{\"type\":\"Point\",\"coordinates\":[3,4],\"properties\":{"
                                 "\"stroke\":\"#00FF00\"}}]}",
                             "{\"stroke\":\"#FF0000\"}")));
    std::vector<MapPoint> r = Records(list);
    ASSERT_EQ(r.size(), 4u);
    // Records are point, break, point, break, so r[0] and r[2] are the two points.
    EXPECT_EQ(ColourOf(r[0]), "255,0,0,255");
    EXPECT_EQ(ColourOf(r[2]), "0,255,0,255");
}

TEST_F(GeoJSONTest, FailuresStopTheWalkWithTheirMessage)
{
    struct Case
    {
        std::string json;
        const char* func;
        const char* message;
        const char* records; // what stays in the list
    };
    // The functions expected to log each failure, compared against the function recorded with the
    // error.
    const char* load = "MapList::LoadGeoJSON";
    const char* feature = "MapList::LoadJSONFeature";
    const char* geometry = "MapList::LoadJSONGeometry";
    const char* coords = "MapList::LoadJSONCoordinates";
    const std::string point = Feature(Geometry("Point", "[1,2]"));
    // Each case logs exactly one message, from the function that met the fault, and the walk stops
    // there. Records read before the fault stay, as with the first feature of a collection whose
    // second item is a bare 5. Polygon and MultiPolygon failures report the LineString or
    // MultiLineString message, and coordinates nested too deep fail as Point coordinates.
    const Case cases[] = {
        {"[1,2]", load, "Invalid JSON file.", ""},
        {"\"Point\"", load, "Invalid JSON file.", ""},
        {"{}", load, "Invalid GeoJSON file: GeoJSON object missing \"type\" member.", ""},
        {"{\"type\":\"point\",\"coordinates\":[1,2]}", load,
         "Invalid GeoJSON file: GeoJSON object has invalid type.\npoint\n", ""},
        {"{\"type\":5}", load, "Invalid GeoJSON file: GeoJSON object has invalid type.\n5\n", ""},
        {"{\"type\":\"FeatureCollection\"}", load,
         "Invalid GeoJSON file: FeatureCollection object missing \"features\" member.", ""},
        {"{\"type\":\"FeatureCollection\",\"features\":{}}", load,
         "Invalid GeoJSON file: \"features\" member is not array.", ""},
        {Collection(point + ",5," + point), feature, "Invalid JSON file.", "P 2,1 |"},
        {Collection(point + ",{\"geometry\":null}"), feature,
         "Invalid GeoJSON file: GeoJSON object missing \"type\" member.", "P 2,1 |"},
        {Collection(point + "," + Geometry("Point", "[3,4]") + "," + point), feature,
         "Invalid GeoJSON file: Expected a feature object not Point.", "P 2,1 |"},
        {Collection("{\"type\":\"Feature\",\"properties\":{}}"), feature,
         "Invalid GeoJSON file: Feature object missing \"geometry\" member.", ""},
        {Feature("5"), geometry, "Invalid JSON file.", ""},
        {Feature("{\"coordinates\":[1,2]}"), geometry,
         "Invalid GeoJSON file: GeoJSON object missing \"type\" member.", ""},
        {Feature(Feature("null")), geometry,
         "Invalid GeoJSON file: Geometry object has invalid type.\nFeature\n", ""},
        {Feature(Collection("")), geometry,
         "Invalid GeoJSON file: Geometry object has invalid type.\nFeatureCollection\n", ""},
        {"{\"type\":\"GeometryCollection\"}", geometry,
         "Invalid GeoJSON file: GeometryCollection object missing \"geometries\" member.", ""},
        {"{\"type\":\"GeometryCollection\",\"geometries\":{}}", geometry,
         "Invalid GeoJSON file: \"geometries\" member is not array.", ""},
        {"{\"type\":\"LineString\"}", geometry,
         "Invalid GeoJSON file: Geometry object missing \"coordinates\" member.", ""},
        {"{\"type\":\"LineString\",\"coordinates\":\"1,2\"}", geometry,
         "Invalid GeoJSON file: \"coordinates\" member is not array.", ""},
        {Geometry("Point", "[151]"), coords,
         "Invalid GeoJSON file: invalid Point coordinates format.", ""},
        {Geometry("Point", "[\"151\",-33]"), coords,
         "Invalid GeoJSON file: invalid Point coordinates format.", ""},
        {Geometry("Point", "[151,null]"), coords,
         "Invalid GeoJSON file: invalid Point coordinates format.", ""},
        {Geometry("Point", "[-400,0]"), coords,
         "Invalid GeoJSON file: invalid Point coordinates format.", ""},
        {Geometry("Point", "[0,-90.5]"), coords,
         "Invalid GeoJSON file: invalid Point coordinates format.", ""},
        {Geometry("Point", "[[[[[[[[1,2]]]]]]]]"), coords,
         "Invalid GeoJSON file: invalid Point coordinates format.", ""},
        {Geometry("MultiPoint", "[[1,2],3,[5,6]]"), coords,
         "Invalid GeoJSON file: invalid MultiPoint coordinates format.", "P 2,1 |"},
        {Geometry("LineString", "[[1,2],[3,4],5,[7,8]]"), coords,
         "Invalid GeoJSON file: invalid LineString coordinates format.", "V 2,1 V 4,3 |"},
        {Geometry("LineString", "[[1,2],[3]]"), coords,
         "Invalid GeoJSON file: invalid Point coordinates format.", "V 2,1 |"},
        {Geometry("MultiLineString", "[[[1,2],[3,4]],{}]"), coords,
         "Invalid GeoJSON file: invalid MultiLineString coordinates format.", "V 2,1 V 4,3 |"},
        {Geometry("Polygon", "[1]"), coords,
         "Invalid GeoJSON file: invalid MultiLineString coordinates format.", ""},
        {Geometry("Polygon", "[[1,2]]"), coords,
         "Invalid GeoJSON file: invalid LineString coordinates format.", ""},
        {Geometry("MultiPolygon", "[[[[1,2],[3,4]]],null]"), coords,
         "Invalid GeoJSON file: invalid MultiLineString coordinates format.", "V 2,1 V 4,3 |"},
        // A failed member of a collection is still closed by a break.
        {Feature("{\"type\":\"GeometryCollection\",\"geometries\":[" +
                 Geometry("LineString", "[[1,2],[3,4]]") + "," +
                 Geometry("LineString", "[[5,6],[\"x\",8]]") + "," + Geometry("Point", "[9,9]") +
                 "]}"),
         coords, "Invalid GeoJSON file: invalid Point coordinates format.",
         "V 2,1 V 4,3 | V 6,5 |"},
    };
    for (const Case& c : cases)
    {
        TestLog().Clear();
        EXPECT_FALSE(Load(c.json)) << c.json;
        // Comparing the whole error list shows that nothing above the failing function adds its
        // own message.
        EXPECT_EQ(TestLog().Errors(), std::vector<wxString>{c.message}) << c.json << "\n"
                                                                       << TestLog().Dump();
        EXPECT_TRUE(TestLog().HasError(c.message, c.func)) << c.json << "\n" << TestLog().Dump();
        EXPECT_EQ(Describe(list), c.records) << c.json;
    }
}

TEST_F(GeoJSONTest, DocumentsThatDoNotParse)
{
    struct Case
    {
        std::string json;
        const char* first; // the message of the JSON layer; "Invalid JSON file." follows
        const char* func;
    };
    // A parse error gives two messages: the JSON library's text, then "Invalid JSON file." from
    // LoadGeoJSON. The number overflow is logged by LoadGeoJSON, and the others by
    // LoadJSONFromFile. Nesting deeper than 512 levels is refused, both in coordinates and inside
    // properties.
    const Case cases[] = {
        {"{\"type\":",
         "JSON:  parse error at line 1, column 9: syntax error while parsing value - unexpected "
         "end of input; expected '[', '{', or a literal",
         "vmJSON::LoadJSONFromFile"},
        {"{\"type\":\"Point\",\"coordinates\":[1,2],}",
         "JSON:  parse error at line 1, column 37: syntax error while parsing object key - "
         "unexpected '}'; expected string literal",
         "vmJSON::LoadJSONFromFile"},
        {"<?xml version=\"1.0\"?><kml/>",
         "JSON:  parse error at line 1, column 1: syntax error while parsing value - invalid "
         "literal; last read: '<'",
         "vmJSON::LoadJSONFromFile"},
        {"",
         "JSON:  parse error at line 1, column 1: syntax error while parsing value - unexpected "
         "end of input; expected '[', '{', or a literal",
         "vmJSON::LoadJSONFromFile"},
        // Numbers too large for a double: the library's range error.
        {Geometry("Point", "[1e999,2]"), "JSON:  number overflow parsing '1e999'",
         "MapList::LoadGeoJSON"},
        {Feature(Geometry("Point", "[1,2]"), "{\"ele\":-1e400}"),
         "JSON:  number overflow parsing '-1e400'", "MapList::LoadGeoJSON"},
        {Geometry("Point", "[1," + std::string(10000, '[') + "]"),
         "JSON: objects and arrays nested deeper than 512 levels.", "vmJSON::LoadJSONFromFile"},
        {Feature(Geometry("Point", "[1,2]"), "{\"name\":" + std::string(100000, '[') +
                                                 std::string(100000, ']') + "}"),
         "JSON: objects and arrays nested deeper than 512 levels.", "vmJSON::LoadJSONFromFile"},
    };
    for (const Case& c : cases)
    {
        TestLog().Clear();
        // Only the first 80 bytes are printed, since some inputs run to 200000 characters.
        EXPECT_FALSE(Load(c.json)) << c.json.substr(0, 80);
        EXPECT_EQ(TestLog().Errors(), (std::vector<wxString>{c.first, "Invalid JSON file."}))
            << c.json.substr(0, 80) << "\n" << TestLog().Dump();
        EXPECT_TRUE(TestLog().HasError(c.first, c.func)) << TestLog().Dump();
        EXPECT_TRUE(TestLog().HasError("Invalid JSON file.", "MapList::LoadGeoJSON"));
        EXPECT_TRUE(list.empty());
    }
}

TEST_F(GeoJSONTest, NestedCollectionsAreBounded)
{
    // Wraps the point in depth GeometryCollections; depth 16 gives 16 wrappers around the point.
    auto nested = [](int depth) {
        std::string json = Geometry("Point", "[1,2]");
        for (int i = 0; i < depth; ++i)
            json = "{\"type\":\"GeometryCollection\",\"geometries\":[" + json + "]}";
        return json;
    };
    // Sixteen levels load; the next tests show that 17 is the first depth refused.
    EXPECT_TRUE(Load(nested(16))) << TestLog().Dump();
    EXPECT_EQ(Describe(list), "P 2,1 |");

    for (int depth : {17, 200})
    {
        TestLog().Clear();
        EXPECT_FALSE(Load(nested(depth)));
        EXPECT_EQ(TestLog().Errors(),
                  std::vector<wxString>{"Invalid GeoJSON file: GeometryCollection objects nested "
                                        "deeper than 16 levels."})
            << TestLog().Dump();
        // Nothing is kept from a refused nesting, even though the point sits inside it.
        EXPECT_TRUE(list.empty());
    }
}

// Whatever the file holds, the reader answers: true, or false with a
// message. It never crashes, hangs or asserts.
TEST_F(GeoJSONTest, BrokenFilesFailWithAMessage)
{
    // A valid file that uses most features: a ring with one elevation, an entity in a name, an
    // alpha stroke, a title and a nested GeometryCollection. It must load first, so its broken
    // copies below start from a known-good text.
    const std::string good = Collection(
        Feature(Geometry("Polygon", "[[[151.1,-33.9,12.5],[151.2,-33.9],[151.2,-33.8],[151.1,"
                                    "-33.9]]]"),
                "{\"name\":\"Block &amp; yard\",\"stroke\":\"#FF000080\"}") +
        "," + Feature(Geometry("MultiPoint", "[[150,-34],[150.5,-34.5,3]]"), "{\"title\":\"T\"}") +
        "," +
        Feature("{\"type\":\"GeometryCollection\",\"geometries\":[" +
                Geometry("LineString", "[[1,2],[3,4]]") + "]}"));
    ASSERT_TRUE(Load(good)) << TestLog().Dump();

    // Each of these must be refused with a message. They include a BOM alone or doubled, a NUL
    // byte, UTF-16 text, nesting far past 512 levels, and numbers that overflow a double.
    std::vector<std::string> broken = {
        // Wrong roots and empty things.
        "[]", "{}", "5", "null", "true", "\"FeatureCollection\"", kBOM, kBOM + kBOM + "{}",
        std::string(1, '\0'), std::string("{}\xFF"), "{\"type\":\"Feature\"}",
        Geometry("Point", "[[]]"), Geometry("LineString", "[[[]]]"),
        Geometry("MultiPolygon", "[[[[[]]]]]"),
        // UTF-16 with its byte-order mark.
        std::string("\xFF\xFE{\0}\0", 6),
        // Deep nesting of every kind.
        std::string(100000, '['), std::string(100000, '{'),
        std::string(50000, '[') + std::string(50000, ']'),
        "{\"type\":\"Point\",\"coordinates\":" + std::string(600, '[') + "1" +
            std::string(600, ']') + "}",
        // Huge numbers.
        "[1e999]", Geometry("Point", "[1,2,1e309]"), Geometry("Point", "[-1e99999,2]"),
        Geometry("Point", "[1" + std::string(400, '0') + ",2]"),
    };
    // Every truncation of a good file.
    for (size_t n = 0; n < good.size(); ++n)
        broken.push_back(good.substr(0, n));
    // Binary garbage and damaged copies of the good file (a fixed seed, so
    // that a failure can be repeated).
    std::mt19937 random(20240611);
    for (int i = 0; i < 200; ++i)
    {
        // Random blobs of 1 to 400 bytes, each byte taken from the low eight bits of the
        // generator.
        std::string bytes(1 + random() % 400, '\0');
        for (char& b : bytes)
            b = static_cast<char>(random() & 0xFF);
        broken.push_back(bytes);
    }

    // Counting the failures as well as expecting each one gives a single total to compare with the
    // number of broken inputs.
    size_t failures = 0;
    for (const std::string& bytes : broken)
    {
        TestLog().Clear();
        bool ok = Load(bytes);
        if (!ok)
            ++failures;
        EXPECT_FALSE(ok) << bytes.substr(0, 80);
        EXPECT_FALSE(TestLog().Errors().empty()) << bytes.substr(0, 80);
    }
    EXPECT_EQ(failures, broken.size());

    // Damaged copies may or may not still be GeoJSON; a rejected one always
    // says why.
    const char junk[] = "{}[],:\"\\0e-.x\xFF";
    // One to three bytes of the good file are replaced with JSON punctuation, digits or a byte
    // outside ASCII. sizeof junk - 1 leaves out the array's terminating zero, so that zero is
    // never written in.
    for (int i = 0; i < 1000; ++i)
    {
        std::string bytes = good;
        int changes = 1 + random() % 3;
        for (int k = 0; k < changes; ++k)
            bytes[random() % bytes.size()] = junk[random() % (sizeof junk - 1)];
        TestLog().Clear();
        // A damaged copy may still be valid GeoJSON and load; only a rejection is checked to carry
        // a message.
        if (!Load(bytes))
        {
            EXPECT_FALSE(TestLog().Errors().empty()) << bytes;
        }
    }
}
