// The online version check with the real libcurl against a server of the
// test's own: the program's line in the version list, failed transfers as
// network errors, and what Help > Check for Updates... tells the user.
#include "CheckUpdatesCurl.h"
#include "EasyCurl.h"
#include "HttpsTestServer.h"
#include "MainApp.h"
#include "MainFrame.h"
#include "ShellTestSupport.h"

#include <atomic>
#include <cstdlib>
#include <optional>
#include <wx/weakref.h>

namespace
{
const std::string ListPath = "/soft/versions.txt";

// A reply carrying body, with every other field left at its default.
TestReply ListReply(const std::string& body)
{
    TestReply reply;
    reply.body = body;
    return reply;
}

// While it lives no web browser can be started: no programs on the PATH and
// no URL handlers in the XDG folders.
class NoBrowser
{
public:
    NoBrowser()
    {
        // Every directory search points at one empty folder, so no program or URL handler can be
        // found. BROWSER is removed by passing nullptr.
        for (const char* name : {"PATH", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS", "XDG_DATA_HOME"})
            environment.Set(name, empty.Path().utf8_str().data());
        environment.Set("BROWSER", nullptr);
    }

private:
    // Declared before environment, so it is destroyed after it: members are destroyed in reverse
    // order, and the variables stop naming the folder before it is removed.
    TempDir empty;
    ScopedEnvironment environment;
};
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
    // The entry is the first line whose first field is exactly the name, letter case included. The
    // version is the second field with blanks, tabs and quotes removed. A name line without a
    // comma does not match, and an empty version counts as not found.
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
        // Starts as old to show that every completed transfer overwrites it, with an empty string
        // when the name is not listed.
        wxString version = "old";
        EXPECT_EQ(CheckUpdates::GetVersion("Ostrabel", &version), c.found);
        EXPECT_EQ(version, c.version);
    }
    // One request per call, so nothing is cached between calls.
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
    // A 13-byte list line plus MaxBodyBytes blanks, so the body exceeds the bound by 13 bytes.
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
    // Short limits keep the stalled case to a few seconds.
    CheckUpdates::SetTestTimeouts(1000, 1500);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestLog().Clear();
        // Only one of a refused port or a server exists per case, and both are destroyed at the
        // end of each pass.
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
        // A failed transfer leaves the output untouched, unlike a completed one.
        EXPECT_EQ(version, "old");
        const std::vector<wxString> errors = TestLog().Errors();
        ASSERT_EQ(errors.size(), 2u) << TestLog().Dump();
        // libcurl's own text for the expected code, plus the status for the error page.
        EXPECT_EQ(errors[0], curl_easy_strerror(static_cast<CURLcode>(c.rc)) + c.detail);
        EXPECT_EQ(errors[1], "Network Error!\n\nURL:\nhttps://" + host + "/soft/versions.txt");
        for (const CapturedRecord& record : TestLog().Records())
            EXPECT_EQ(record.func, "CheckUpdates::GetVersion");
    }
}

// ---------------------------------------------------------------------------
// Help > Check for Updates...

class CheckForUpdatesMenuTest : public HttpsTest
{
protected:
    // The weak reference is null if the frame was already destroyed. Pumping lets the deferred
    // destruction finish before the server fixture is torn down.
    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        Pump(30);
        HttpsTest::TearDown();
    }
    MainFrame* NewFrame()
    {
        frame = new MainFrame;
        // Building the window reports the topography file missing from the
        // test program's folder; that is not what these tests look at.
        TestLog().Clear();
        return frame;
    }
    // Chooses the menu item as the menu bar does.
    void CheckForUpdates()
    {
        SendMenu(frame, MainFrame::ID_MENU_CHECK_UPDATES);
    }

    // wxWeakRef clears itself when the frame is deleted, so TearDown never touches a deleted
    // window.
    wxWeakRef<MainFrame> frame;
};

TEST_F(CheckForUpdatesMenuTest, TellsWhatItFound)
{
    // The running version that every listed version below is compared with.
    ASSERT_EQ(GetMainApp().version, "2.0");
    const wxString upToDate = "Ostrabel is up to date.";
    const wxString noUpdates = "No updates found.";
    const wxString question =
        "A newer version of Ostrabel (2.10) is available.\n\nDo you want to go online to download it?\n";
    const wxString browserFailed = "Failed to open link in browser:\n" + GetMainApp().homeUrl + "\n";
    struct Case
    {
        const char* what;
        std::string list;
        int answer;           // to the question; 0: no question is asked
        wxString message;     // the plain message; empty: none
        wxString error;       // the error; empty: none
        const char* locale = nullptr;
    };
    // Versions compare as numbers: 2.00 equals 2.0, 1.9 is older and 2.10 is newer. 2.0.1 is no
    // number and gives No updates found, as a missing entry does. Under a decimal-comma locale
    // 2.10 must still read as newer.
    const Case cases[] = {
        {"same text", "Ostrabel,2.0\r\n", 0, upToDate, ""},
        {"same number", "Ostrabel, 2.00\r\n", 0, upToDate, ""},
        {"older", "Ostrabel,1.9\r\n", 0, upToDate, ""},
        {"newer, No", "Ostrabel,2.10\r\n", wxID_NO, "", ""},
        {"newer, Yes, no browser", "Ostrabel,2.10\r\n", wxID_YES, "", browserFailed},
        {"newer, decimal-comma locale", "Ostrabel,2.10\r\n", wxID_NO, "", "", "de_DE.UTF-8"},
        {"not a number", "Ostrabel,2.0.1\r\n", 0, noUpdates, ""},
        {"first field decides", "OstrabelPro,3.0\r\nOstrabel,2.0\r\n", 0, upToDate, ""},
        {"not listed", "Quildorn,1.4\r\n", 0, noUpdates, ""},
    };
    HttpsTestServer server(TestPKI().server);
    CheckUpdates::SetTestServer(server.Host(), caFile);
    std::atomic<bool> busyDuringRequest{false};
    // Records whether the busy cursor is on when each request arrives. The flag is atomic because
    // the server may run the callback on another thread.
    server.OnRequest([&](const std::string&) { busyDuringRequest = wxIsBusy(); });
    NewFrame();
    // With no browser available, answering Yes must end in the failed-link error.
    NoBrowser noBrowser;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::optional<ThreadLocale> locale;
        if (c.locale)
        {
            locale.emplace(c.locale);
            // Cases needing a locale the system lacks are skipped.
            if (!locale->Active())
                continue;
        }
        TestLog().Clear();
        server.Answer(ListPath, ListReply(c.list));
        busyDuringRequest = false;
        bool busyAtQuestion = true;
        DialogRecorder recorder([&](wxDialog*, const ShownDialog&) {
            busyAtQuestion = wxIsBusy();
            // Answers the question as the case says, and cancels any other dialog.
            return c.answer ? c.answer : wxID_CANCEL;
        });

        CheckForUpdates();

        EXPECT_TRUE(busyDuringRequest) << "the busy cursor is on while the request runs";
        EXPECT_FALSE(wxIsBusy());
        if (c.answer)
        {
            ASSERT_EQ(recorder.shown.size(), 1u);
            const ShownDialog& asked = recorder.shown[0];
            EXPECT_EQ(asked.className, "wxMessageDialog");
            EXPECT_EQ(asked.title, "Update Available");
            EXPECT_EQ(asked.message, question);
            // Yes and No only, with no Cancel button.
            EXPECT_EQ(asked.style & (wxYES_NO | wxCANCEL), wxYES_NO);
            EXPECT_FALSE(busyAtQuestion) << "the busy cursor is off while the user is asked";
        }
        else
            EXPECT_TRUE(recorder.shown.empty());
        const std::vector<wxString> messages = TestLog().Texts(wxLOG_Message);
        EXPECT_EQ(messages, c.message.empty() ? std::vector<wxString>() : std::vector<wxString>{c.message});
        EXPECT_EQ(TestLog().Errors(), c.error.empty() ? std::vector<wxString>() : std::vector<wxString>{c.error});
        // At most one log record: the message or the error, never both.
        EXPECT_EQ(TestLog().Records().size(), c.message.empty() && c.error.empty() ? 0u : 1u) << TestLog().Dump();
    }
}

TEST_F(CheckForUpdatesMenuTest, NetworkErrorThenNoUpdates)
{
    // A refused connection logs libcurl's reason and the network error from GetVersion. The menu
    // then reports no updates found, and the busy cursor is off again afterwards.
    RefusedPort closed;
    CheckUpdates::SetTestServer(wxString::Format("localhost:%d", closed.Port()), caFile);
    NewFrame();
    CheckForUpdates();
    EXPECT_FALSE(wxIsBusy());
    const std::vector<CapturedRecord>& records = TestLog().Records();
    ASSERT_EQ(records.size(), 3u) << TestLog().Dump();
    EXPECT_EQ(records[0].level, wxLOG_Error);
    EXPECT_EQ(records[1].level, wxLOG_Error);
    EXPECT_TRUE(records[1].text.StartsWith("Network Error!\n\nURL:\nhttps://localhost:")) << records[1].text;
    EXPECT_EQ(records[2].level, wxLOG_Message);
    EXPECT_EQ(records[2].text, "No updates found.");
}
