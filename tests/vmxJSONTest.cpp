// JSON file load and save: the library's messages as the user sees them,
// the nesting bound, byte-order marks, the written bytes and every way a
// save can fail.
#include "TestSupport.h"
#include "vmxJSON.h"

#include <clocale>
#include <locale.h>
#include <unistd.h>
#include <wx/wfstream.h>

using Json = nlohmann::ordered_json;

namespace
{
// Loads the bytes through a real file stream; doc starts as 42 so that a
// failed load can be seen to leave it alone.
bool LoadText(const TempDir& dir, const std::string& bytes, Json& doc)
{
    // Writes the bytes to one fixed file in the temp folder, so each call replaces what the
    // previous case left there.
    wxString path = dir.Write("doc.json", bytes);
    // Opened in binary mode so that the byte-order mark and line ends reach the loader unchanged.
    wxFFileInputStream stream(path, "rb");
    return vmJSON::LoadJSONFromFile(stream, doc);
}

// Builds depth opening brackets followed by the same number of closing ones, e.g. Nested(2) gives
// "[[]]", which is a valid document nested exactly depth levels.
std::string Nested(int depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

} // namespace

// Gives each load test its own temp folder alongside the capturing log from LogTest.
class JSONLoadTest : public LogTest
{
protected:
    TempDir dir;
};

TEST_F(JSONLoadTest, DocumentsThatParse)
{
    struct Case
    {
        std::string bytes;
        const char* dump;
    };
    // Each case pairs input bytes with the expected compact dump; a null dump means only a clean
    // load is checked. The number case shows 1e3 coming back as 1000.0 and the largest unsigned
    // 64-bit value surviving intact.
    const Case cases[] = {
        {kBOM + "{}", "{}"},
        {"{}", "{}"},
        {" \r\n{\"b\":1,\"a\":[true,null,\"x\"]}\n\t ", "{\"b\":1,\"a\":[true,null,\"x\"]}"},
        {"[1.5,-2,1e3,18446744073709551615]", "[1.5,-2,1000.0,18446744073709551615]"},
        {kBOM + "{\"name\":\"Z\xC3\xBCrich\"}", "{\"name\":\"Z\xC3\xBCrich\"}"},
        // Brackets inside strings, also after an escaped quote, are text.
        {"[\"" + std::string(2000, '[') + "\\\"" + std::string(2000, '{') + "\"]",
         nullptr},
        {Nested(vmJSON::MaxDepth), nullptr},
    };
    for (const Case& c : cases)
    {
        // The log is shared across cases, so it is cleared first; otherwise the error check below
        // would see messages from earlier cases.
        TestLog().Clear();
        Json doc = 42;
        // ASSERT ends the test at the first case that fails to load, printing up to 60 input bytes
        // and the captured log.
        ASSERT_TRUE(LoadText(dir, c.bytes, doc)) << c.bytes.substr(0, 60) << TestLog().Dump();
        if (c.dump)
        {
            EXPECT_EQ(doc.dump(), c.dump);
        }
        EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
    }
}

TEST_F(JSONLoadTest, ParseErrorsAreLoggedWithoutTheLibraryIdentifier)
{
    struct Case
    {
        std::string bytes;
        const char* message;
    };
    // The expected texts keep the library's own wording and positions but begin with "JSON: "
    // instead of the library identifier. The mark counts toward the column, so the empty document
    // after kBOM is reported at column 4. Exactly MaxDepth levels load in the cases above, while
    // MaxDepth + 1, deep balanced input, unclosed brackets and nesting under a member all give the
    // single depth message.
    const Case cases[] = {
        {"{\"a\":1} x",
         "JSON:  parse error at line 1, column 9: syntax error while parsing value - invalid "
         "literal; last read: '1} x'; expected end of input"},
        {"// note\n{}",
         "JSON:  parse error at line 1, column 1: syntax error while parsing value - invalid "
         "literal; last read: '/'"},
        {"",
         "JSON:  parse error at line 1, column 1: syntax error while parsing value - unexpected "
         "end of input; expected '[', '{', or a literal"},
        {kBOM,
         "JSON:  parse error at line 1, column 4: syntax error while parsing value - unexpected "
         "end of input; expected '[', '{', or a literal"},
        {"{\"a\" 1}",
         "JSON:  parse error at line 1, column 6: syntax error while parsing object separator - "
         "unexpected number literal; expected ':'"},
        {"[1,2]]",
         "JSON:  parse error at line 1, column 6: syntax error while parsing value - unexpected "
         "']'; expected end of input"},
        {"{\n\"a\":\n[1,\n",
         "JSON:  parse error at line 4, column 1: syntax error while parsing value - unexpected "
         "end of input; expected '[', '{', or a literal"},
        // The library quotes the byte that is no UTF-8; the rest of its text
        // survives.
        {"{\"a\":\"\xFF\"}",
         "JSON:  parse error at line 1, column 7: syntax error while parsing value - invalid "
         "string: ill-formed UTF-8 byte; last read: '\"\xEF\xBF\xBD'"},
        {Nested(vmJSON::MaxDepth + 1), "JSON: objects and arrays nested deeper than 512 levels."},
        {Nested(100000), "JSON: objects and arrays nested deeper than 512 levels."},
        {std::string(100000, '['), "JSON: objects and arrays nested deeper than 512 levels."},
        {"{\"a\":" + std::string(3000, '{'),
         "JSON: objects and arrays nested deeper than 512 levels."},
    };
    for (const Case& c : cases)
    {
        TestLog().Clear();
        Json doc = 42;
        EXPECT_FALSE(LoadText(dir, c.bytes, doc)) << c.bytes.substr(0, 60);
        // Every failure, whether a parse error or a depth error, must leave the target untouched,
        // not partly filled.
        EXPECT_EQ(doc, Json(42)) << "a failed load leaves the document alone";
        // Exactly one error per failed load; HasError then matches both the text and the reporting
        // function's name.
        ASSERT_EQ(TestLog().Errors().size(), 1u) << TestLog().Dump();
        EXPECT_TRUE(TestLog().HasError(wxString::FromUTF8(c.message), "vmJSON::LoadJSONFromFile"))
            << c.bytes.substr(0, 60) << "\n" << TestLog().Dump();
    }
}

TEST_F(JSONLoadTest, ARangeErrorIsLeftToTheCaller)
{
    // A number too large for a double is the library's range error, not a
    // parse error: it reaches the caller (the GeoJSON reader logs it).
    Json doc = 42;
    // The exception escapes LoadJSONFromFile, so the loader neither catches nor logs it, and doc
    // still keeps its starting value.
    EXPECT_THROW(LoadText(dir, "{\"a\":[1e999]}", doc), Json::out_of_range);
    EXPECT_EQ(doc, Json(42));
}

TEST_F(JSONLoadTest, AStreamThatCannotBeReadIsAnError)
{
    {
        // Silences the framework's message about the missing file; the braces end the silence
        // before the error check below runs.
        wxLogNull quiet; // the framework's own report of the failed open
        wxFFileInputStream missing(dir.File("none.json"), "rb");
        Json doc = 42;
        EXPECT_FALSE(vmJSON::LoadJSONFromFile(missing, doc));
        EXPECT_EQ(doc, Json(42));
    }
    EXPECT_TRUE(TestLog().HasError("JSON file input stream error!", "vmJSON::LoadJSONFromFile"))
        << TestLog().Dump();

    // A folder opens but does not read.
    TestLog().Clear();
    {
        wxFFileInputStream folder(dir.Path(), "rb");
        // Whether a folder opens as a file stream depends on the platform, so the second half is
        // skipped where it does not.
        if (!folder.IsOk())
            GTEST_SKIP() << "a folder does not open as a stream here";
        Json doc = 42;
        EXPECT_FALSE(vmJSON::LoadJSONFromFile(folder, doc));
        EXPECT_EQ(doc, Json(42));
    }
    EXPECT_TRUE(TestLog().HasError("JSON file input stream error!", "vmJSON::LoadJSONFromFile"))
        << TestLog().Dump();
}

TEST_F(JSONLoadTest, MemberTexts)
{
    // One member of each JSON kind, plus an empty string, so every branch of GetMemberText is
    // tested.
    Json holder = Json::parse(
        "{\"n\":3,\"f\":12.5,\"a\":[1,2],\"o\":{\"x\":null},\"s\":\"Z\xC3\xBCrich\",\"t\":true,"
        "\"z\":null,\"e\":\"\"}");
    struct Case
    {
        const char* key;
        const char* text;
    };
    // Numbers, arrays, objects, booleans and null come back as their compact JSON text, but
    // strings come back without quotes. Absent keys give an empty text, and so does "N", since key
    // lookup is case-sensitive.
    const Case cases[] = {
        {"n", "3"},      {"f", "12.5"},          {"a", "[1,2]"}, {"o", "{\"x\":null}"},
        {"s", "Z\xC3\xBCrich"}, {"t", "true"},   {"z", "null"},  {"e", ""},
        {"missing", ""}, {"N", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vmJSON::GetMemberText(c.key, holder), wxString::FromUTF8(c.text)) << c.key;
    // A holder that is not an object gives an empty text even for a key it would hold if it were
    // one.
    for (const Json& other : {Json::parse("[1,2]"), Json(3), Json(nullptr), Json("n")})
        EXPECT_EQ(vmJSON::GetMemberText("n", other), "") << other.dump();
}

// Same setup as the load tests: a temp folder for the written files and the capturing log.
class JSONSaveTest : public LogTest
{
protected:
    TempDir dir;
};

TEST_F(JSONSaveTest, WritesUTF8WithAByteOrderMarkInMemberOrder)
{
    Json doc = Json::object();
    doc["type"] = "FeatureCollection";
    doc["features"] = Json::array({1.5, "Z\xC3\xBCrich", Json::object({{"b", 1}, {"a", 2}})});
    const wxString path = dir.File("out.json");

    // An indent of 3 gives three spaces per level, CRLF line ends and no final newline. Members
    // keep insertion order ("b" before "a") because the document type is ordered_json.
    ASSERT_TRUE(vmJSON::SaveJSONToFile(doc, 3, wxFileName(path))) << TestLog().Dump();
    EXPECT_EQ(ReadBytes(path), kBOM +
                                   "{\r\n"
                                   "   \"type\": \"FeatureCollection\",\r\n"
                                   "   \"features\": [\r\n"
                                   "      1.5,\r\n"
                                   "      \"Z\xC3\xBCrich\",\r\n"
                                   "      {\r\n"
                                   "         \"b\": 1,\r\n"
                                   "         \"a\": 2\r\n"
                                   "      }\r\n"
                                   "   ]\r\n"
                                   "}");

    // A negative indent writes everything on one line with no spaces after separators.
    ASSERT_TRUE(vmJSON::SaveJSONToFile(doc, -1, wxFileName(path)));
    EXPECT_EQ(ReadBytes(path),
              kBOM + "{\"type\":\"FeatureCollection\",\"features\":[1.5,\"Z\xC3\xBCrich\","
                     "{\"b\":1,\"a\":2}]}");

    // What was written reads back, byte-order mark and all.
    wxFFileInputStream stream(path, "rb");
    Json back;
    ASSERT_TRUE(vmJSON::LoadJSONFromFile(stream, back));
    EXPECT_EQ(back, doc);
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
}

TEST_F(JSONSaveTest, NumbersIgnoreTheLocale)
{
    // Number text would show a decimal comma only if the writer followed the locale; the snprintf
    // probe below proves that the comma locale is really in force.
    ThreadLocale german("de_DE.UTF-8");
    if (!german.Active())
        GTEST_SKIP() << "no German locale";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5") << "the thread locale is not in force";

    // Values chosen to have exact binary forms apart from 0.1, which must still round-trip as
    // "0.1".
    Json doc = Json::array({1.5, -33.25, 1234567.875, 0.1});
    const wxString path = dir.File("n.json");
    ASSERT_TRUE(vmJSON::SaveJSONToFile(doc, -1, wxFileName(path)));
    EXPECT_EQ(ReadBytes(path), kBOM + "[1.5,-33.25,1234567.875,0.1]");
    wxFFileInputStream stream(path, "rb");
    Json back;
    ASSERT_TRUE(vmJSON::LoadJSONFromFile(stream, back));
    EXPECT_EQ(back, doc);
    EXPECT_EQ(vmJSON::GetMemberText("a", Json::object({{"a", 12.5}})), "12.5");
}

TEST_F(JSONSaveTest, FailuresAreLoggedInOrder)
{
    // A text that is no UTF-8 cannot be written: only the byte-order mark
    // is left.
    {
        const wxString path = dir.File("bad.json");
        // The lone 0xFF byte is not valid UTF-8, so dumping throws type_error 316. Only the mark
        // is left in the file, which shows the mark is written before the document text.
        Json doc = Json::object({{"name", std::string("\xFF")}});
        EXPECT_FALSE(vmJSON::SaveJSONToFile(doc, 3, wxFileName(path)));
        EXPECT_EQ(TestLog().Errors(),
                  std::vector<wxString>{"JSON output error:\n[json.exception.type_error.316] "
                                        "invalid UTF-8 byte at index 0: 0xFF"});
        EXPECT_EQ(ReadBytes(path), kBOM);
    }

    // A folder that does not exist.
    {
        TestLog().Clear();
        const wxString path = dir.File("missing/out.json");
        EXPECT_FALSE(vmJSON::SaveJSONToFile(Json::object(), 3, wxFileName(path)));
        // Two errors in this order: the open failure first, then the general save failure, both
        // naming the full path.
        EXPECT_EQ(TestLog().Errors(),
                  (std::vector<wxString>{"Error - Failed to open file:\n" + path,
                                         "Error saving to JSON file:\n" + path}));
    }

    // No file name at all.
    {
        TestLog().Clear();
        // With an empty name only the general message is logged, and it ends after the line break.
        EXPECT_FALSE(vmJSON::SaveJSONToFile(Json::object(), 3, wxFileName()));
        EXPECT_EQ(TestLog().Errors(), std::vector<wxString>{"Error saving to JSON file:\n"});
    }

    // A full device: the write fails, and no success is reported.
    if (access("/dev/full", W_OK) == 0)
    {
        TestLog().Clear();
        Json doc = Json::array();
        // Twenty thousand values make the text long enough that the write to the always-full
        // device fails during the save.
        for (int i = 0; i < 20000; ++i)
            doc.push_back(i + 0.5);
        // The expected log shows a write error followed by the general save error, and false is
        // returned, never success.
        EXPECT_FALSE(vmJSON::SaveJSONToFile(doc, 3, wxFileName("/dev/full")));
        EXPECT_EQ(TestLog().Errors(),
                  (std::vector<wxString>{"Error Writing to File:\n/dev/full",
                                         "Error saving to JSON file:\n/dev/full"}));
    }
}
