// The online version check with the real libcurl against a server of the
// test's own: the program's line in the version list, and failed transfers
// as network errors.
#include "CheckUpdatesCurl.h"
#include "EasyCurl.h"
#include "HttpsTestServer.h"

#include <functional>
#include <optional>

namespace
{
const std::string ListPath = "/soft/versions.txt";

TestReply ListReply(const std::string& body)
{
    TestReply reply;
    reply.body = body;
    return reply;
}
} // namespace

class CheckUpdatesTest : public HttpsTest
{
};

TEST_F(CheckUpdatesTest, VersionIsTheRestOfTheProductsLine)
{
    struct Case
    {
        const char* what;
        std::string list;
        bool found;
        wxString version;
    };
    const Case cases[] = {
        {"one line", "Ostrabel,2.1\n", true, "2.1"},
        {"among others", "Quildorn,1.4\nOstrabel,2.1\nVantello,5.0\n", true, "2.1"},
        {"name inside another entry first", "OstrabelPro,3.0\nOstrabel,2.0\n", true, "2.0"},
        {"name after another word first", "Old Ostrabel,9.9\nOstrabel,2.0\n", true, "2.0"},
        {"name in a later field", "Vantello,Ostrabel,3.0\n", false, ""},
        {"CR LF and blanks", "Quildorn,1.4\r\n  Ostrabel , 2.5 \t\r\nVantello,5.0\r\n", true, "2.5"},
        {"last line without a line end", "Quildorn,1.4\r\nOstrabel,2.5", true, "2.5"},
        {"quoted fields", "\"Ostrabel\",\"2.2\"\r\n", true, "2.2"},
        {"trailing commas", "Ostrabel,2.3,,\r\n", true, "2.3"},
        {"no comma: the next line is not read", "Ostrabel\nVantello,3.0\n", false, ""},
        {"empty version", "Ostrabel, \r\n", false, ""},
        {"other letter case", "OSTRABEL,3.0\n", false, ""},
        {"empty list", "", false, ""},
    };
    HttpsTestServer server(TestPKI().server);
    CheckUpdates::SetTestServer(server.Host(), caFile);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        server.Answer(ListPath, ListReply(c.list));
        wxString version = "old";
        EXPECT_EQ(CheckUpdates::GetVersion("Ostrabel", &version), c.found);
        EXPECT_EQ(version, c.version);
    }
    EXPECT_EQ(server.Requests().size(), std::size(cases));
    EXPECT_TRUE(TestLog().Records().empty()) << TestLog().Dump();
}

TEST_F(CheckUpdatesTest, FailedTransferIsANetworkError)
{
    // Each failure logs libcurl's reason (with the status for an error
    // page), then the URL; the list is not searched.
    struct Case
    {
        const char* what;
        std::function<void(HttpsTestServer&)> prepare; // null: no server listens
        const TestIdentity* identity;
        int rc;
        wxString detail;
    };
    const std::string tooLong = "Ostrabel,3.0\n" + std::string(EasyCurl::MaxBodyBytes, ' ');
    const Case cases[] = {
        {"refused", nullptr, nullptr, CURLE_COULDNT_CONNECT, ""},
        {"error page",
         [](HttpsTestServer& s) {
             TestReply reply = ListReply("Ostrabel,3.0\n");
             reply.status = "404 Not Found";
             s.Answer(ListPath, reply);
         },
         &TestPKI().server, CURLE_HTTP_RETURNED_ERROR, " (status 404)"},
        {"body over the bound", [&](HttpsTestServer& s) { s.Answer(ListPath, ListReply(tooLong)); },
         &TestPKI().server, CURLE_FILESIZE_EXCEEDED, ""},
        {"untrusted certificate", [](HttpsTestServer& s) { s.Answer(ListPath, ListReply("Ostrabel,3.0\n")); },
         &TestPKI().stranger, CURLE_PEER_FAILED_VERIFICATION, ""},
        {"no answer",
         [](HttpsTestServer& s) {
             TestReply reply;
             reply.stall = true;
             s.Answer(ListPath, reply);
         },
         &TestPKI().server, CURLE_OPERATION_TIMEDOUT, ""},
    };
    CheckUpdates::SetTestTimeouts(1000, 1500);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestLog().Clear();
        std::optional<RefusedPort> closed;
        std::optional<HttpsTestServer> server;
        wxString host;
        if (c.prepare)
        {
            server.emplace(*c.identity);
            c.prepare(*server);
            host = server->Host();
        }
        else
        {
            closed.emplace();
            host = wxString::Format("localhost:%d", closed->Port());
        }
        CheckUpdates::SetTestServer(host, caFile);

        wxString version = "old";
        EXPECT_FALSE(CheckUpdates::GetVersion("Ostrabel", &version));
        EXPECT_EQ(version, "old");
        const std::vector<wxString> errors = TestLog().Errors();
        ASSERT_EQ(errors.size(), 2u) << TestLog().Dump();
        EXPECT_EQ(errors[0], curl_easy_strerror(static_cast<CURLcode>(c.rc)) + c.detail);
        EXPECT_EQ(errors[1], "Network Error!\n\nURL:\nhttps://" + host + "/soft/versions.txt");
        for (const CapturedRecord& record : TestLog().Records())
            EXPECT_EQ(record.func, "CheckUpdates::GetVersion");
    }
}
