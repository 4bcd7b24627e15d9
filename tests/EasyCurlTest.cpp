// One HTTPS GET with the real libcurl against a server of the test's own on
// 127.0.0.1: the body in pieces, its bound, redirects, error statuses,
// certificates, refused and stalled connections.
#include "EasyCurl.h"
#include "HttpsTestServer.h"

#include <wx/stopwatch.h>

namespace
{
const std::string ListPath = "/soft/versions.txt";

wxString UrlOf(const wxString& host)
{
    return "https://" + host + "/soft/versions.txt";
}
} // namespace

class EasyCurlTest : public HttpsTest
{
protected:
    // A client as the version check makes it, trusting the test CA.
    void SetUp() override
    {
        HttpsTest::SetUp();
        curl.SetCAFile(caFile);
    }

    EasyCurl curl{"Mozilla/5.0"};
};

TEST_F(EasyCurlTest, BodyInPiecesIsDecodedWhole)
{
    // One byte per write, so that every character of more than one byte is
    // split between two pieces.
    struct Case
    {
        const char* what;
        std::string body;
        wxString text;
    };
    const Case cases[] = {
        {"UTF-8", "Caf\xC3\xA9,1.0\r\n\xE2\x82\xAC\xF0\x9F\x98\x80,2\r\nOstrabel,2.0\r\n",
         wxString::FromUTF8("Caf\xC3\xA9,1.0\r\n\xE2\x82\xAC\xF0\x9F\x98\x80,2\r\nOstrabel,2.0\r\n")},
        {"Windows-1252", "Caf\xE9,1.0\r\n\x80\x96\x81,2\r\n",
         wxString::FromUTF8("Caf\xC3\xA9,1.0\r\n\xE2\x82\xAC\xE2\x80\x93\xC2\x81,2\r\n")},
        {"UTF-8 cut short", "Ostrabel,2.0 \xC3", wxString::FromUTF8("Ostrabel,2.0 \xC3\x83")},
    };
    HttpsTestServer server(TestPKI().server);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestReply reply;
        reply.body = c.body;
        reply.pieceSize = 1;
        reply.pauseMs = 2;
        server.Answer(ListPath, reply);
        wxString text = "old text";
        ASSERT_EQ(curl.Get(UrlOf(server.Host()), &text), 0) << TestLog().Dump();
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(curl.responseCode, 200);
    }
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), std::size(cases));
    EXPECT_EQ(requests[0].substr(0, requests[0].find("\r\n")), "GET /soft/versions.txt HTTP/1.1");
    EXPECT_NE(requests[0].find("\r\nUser-Agent: Mozilla/5.0"), std::string::npos) << requests[0];
    EXPECT_TRUE(TestLog().Records().empty()) << TestLog().Dump();
}

TEST_F(EasyCurlTest, BodyIsBounded)
{
    // The bound holds whether or not the server says how long the body is.
    const size_t bound = EasyCurl::MaxBodyBytes;
    struct Case
    {
        size_t size;
        bool announced;
        int rc;
    };
    const Case cases[] = {
        {bound, true, CURLE_OK},
        {bound, false, CURLE_OK},
        {bound + 1, true, CURLE_FILESIZE_EXCEEDED},
        {bound + 1, false, CURLE_FILESIZE_EXCEEDED},
    };
    HttpsTestServer server(TestPKI().server);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, announced " << c.announced);
        TestReply reply;
        reply.body = "Ostrabel,2.0\n" + std::string(c.size - 13, 'x');
        reply.announceLength = c.announced;
        reply.pieceSize = 4096;
        server.Answer(ListPath, reply);
        wxString text = "old text";
        EXPECT_EQ(curl.Get(UrlOf(server.Host()), &text), c.rc);
        EXPECT_EQ(text.length(), c.rc == CURLE_OK ? c.size : 0u);
    }
}

TEST_F(EasyCurlTest, RedirectIsNotFollowed)
{
    HttpsTestServer server(TestPKI().server);
    TestReply moved;
    moved.status = "302 Found";
    moved.headers = "Location: /soft/moved.txt\r\n";
    moved.body = "<html><body>Moved</body></html>\n";
    server.Answer(ListPath, moved);
    TestReply list;
    list.body = "Ostrabel,3.0\n";
    server.Answer("/soft/moved.txt", list);

    wxString text;
    EXPECT_EQ(curl.Get(UrlOf(server.Host()), &text), 0);
    EXPECT_EQ(curl.responseCode, 302);
    EXPECT_EQ(text, wxString(moved.body));
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(EasyCurlTest, ErrorStatusIsAFailedTransfer)
{
    // An error page is not a version list, even when it reads like one.
    HttpsTestServer server(TestPKI().server);
    for (const char* status : {"404 Not Found", "400 Bad Request", "503 Service Unavailable"})
    {
        SCOPED_TRACE(status);
        TestReply reply;
        reply.status = status;
        reply.body = "Ostrabel,3.0\n";
        server.Answer(ListPath, reply);
        wxString text = "old text";
        EXPECT_EQ(curl.Get(UrlOf(server.Host()), &text), CURLE_HTTP_RETURNED_ERROR);
        EXPECT_EQ(curl.responseCode, std::stol(status));
        EXPECT_EQ(text, "");
    }
}

TEST_F(EasyCurlTest, PeerIsChecked)
{
    // Both server certificates name localhost and nothing else.
    struct Case
    {
        const char* what;
        const TestIdentity& identity;
        const char* hostName;
        bool trustTestCA;
        int rc;
    };
    const Case cases[] = {
        {"trusted, right name", TestPKI().server, "localhost", true, CURLE_OK},
        {"from a CA nobody trusts", TestPKI().stranger, "localhost", true, CURLE_PEER_FAILED_VERIFICATION},
        {"name does not match", TestPKI().server, "127.0.0.1", true, CURLE_PEER_FAILED_VERIFICATION},
        {"test CA not given: the system's bundle", TestPKI().server, "localhost", false,
         CURLE_PEER_FAILED_VERIFICATION},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HttpsTestServer server(c.identity);
        TestReply reply;
        reply.body = "Ostrabel,2.0\n";
        server.Answer(ListPath, reply);
        EasyCurl client("Mozilla/5.0");
        if (c.trustTestCA)
            client.SetCAFile(caFile);
        wxString text;
        EXPECT_EQ(client.Get(UrlOf(wxString::Format("%s:%d", c.hostName, server.Port())), &text), c.rc);
        EXPECT_EQ(server.Requests().size(), c.rc == CURLE_OK ? 1u : 0u) << "nothing is sent to a refused peer";
    }
}

TEST_F(EasyCurlTest, RefusedConnection)
{
    RefusedPort closed;
    wxString text = "old text";
    EXPECT_EQ(curl.Get(UrlOf(wxString::Format("127.0.0.1:%d", closed.Port())), &text), CURLE_COULDNT_CONNECT);
    EXPECT_EQ(curl.responseCode, 0);
    EXPECT_EQ(text, "");
}

TEST_F(EasyCurlTest, StalledServerTimesOut)
{
    // Short time-outs through the test setter. A server that never finishes
    // the TLS handshake is ended by the connection time-out, well before the
    // whole-transfer one; one that takes the request and never answers, by
    // the whole-transfer time-out.
    struct Case
    {
        const char* what;
        bool inHandshake;
        long connectMs;
        long transferMs;
    };
    const Case cases[] = {
        {"in the handshake", true, 1000, EasyCurl::MaxTransferTimeoutMs},
        {"after the request", false, 1000, 1500},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HttpsTestServer server(TestPKI().server);
        if (c.inHandshake)
            server.StallHandshakes();
        TestReply reply;
        reply.stall = true;
        server.Answer(ListPath, reply);
        curl.SetTimeouts(c.connectMs, c.transferMs);
        wxString text = "old text";
        wxStopWatch watch;
        EXPECT_EQ(curl.Get(UrlOf(server.Host()), &text), CURLE_OPERATION_TIMEDOUT);
        if (c.inHandshake)
        {
            EXPECT_LT(watch.Time(), c.transferMs / 2) << "ended by the connection time-out";
        }
        EXPECT_EQ(server.Requests().size(), c.inHandshake ? 0u : 1u);
        EXPECT_EQ(text, "");
    }
}
