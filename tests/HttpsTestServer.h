// A small HTTPS server on 127.0.0.1 for the version-check tests, with
// throwaway certificates made at run time.
#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <wx/string.h>

#include "TestSupport.h"

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;
typedef struct ssl_ctx_st SSL_CTX;

// A certificate with its private key.
struct TestIdentity
{
    X509* cert = nullptr;
    EVP_PKEY* key = nullptr;
};

// The certificates of a test run: a CA the client is told to trust, a
// server certificate from it, and one from a CA nobody trusts. Both server
// certificates name "localhost" only (no IP address).
class TestCertificates
{
public:
    TestCertificates();
    ~TestCertificates();
    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;

    // Writes the trusted CA's certificate as PEM; false on failure.
    bool WriteCAFile(const wxString& path) const;

    TestIdentity trustedCA;
    TestIdentity server;   // issued by trustedCA
    TestIdentity strangerCA;
    TestIdentity stranger; // issued by strangerCA
};

// The certificates of this test process, made on first use.
const TestCertificates& TestPKI();

// What the server does with one request.
struct TestReply
{
    std::string status = "200 OK";
    std::string headers;      // extra header lines, each ending "\r\n"
    std::string body;
    bool announceLength = true; // Content-Length; else the body ends when the connection closes
    size_t pieceSize = 0;       // body written in pieces of this many bytes (0: at once)
    int pauseMs = 0;            // pause before each piece
    bool stall = false;         // read the request and never answer
};

class HttpsTestServer
{
public:
    // Listens on 127.0.0.1 at a free port and serves with `identity`.
    explicit HttpsTestServer(const TestIdentity& identity);
    // Stops serving (ends a stalled connection) and waits for the thread.
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    int Port() const { return port; }
    // "localhost:PORT"
    wxString Host() const;

    // The reply for a path; other paths get "404 Not Found".
    void Answer(const std::string& path, const TestReply& reply);
    // Accept connections and never start TLS (a server that hangs in the
    // handshake).
    void StallHandshakes() { stallHandshakes = true; }
    // Called on the server's thread when a request has been read.
    void OnRequest(std::function<void(const std::string& head)> hook);

    // The heads (request line and headers) of the requests read so far.
    std::vector<std::string> Requests();

private:
    void Run();
    void Serve(int fd);
    // Waits until the peer closes the connection or the server stops (at
    // most 20 s).
    void WaitWhileOpen(int fd);

    SSL_CTX* context = nullptr;
    int listenFd = -1;
    int stopFds[2] = {-1, -1};
    int port = 0;
    std::atomic<bool> stallHandshakes{false};
    std::mutex lock;
    std::map<std::string, TestReply> replies;
    std::vector<std::string> requests;
    std::function<void(const std::string&)> requestHook;
    std::thread thread;
};

// A 127.0.0.1 port that nothing listens on, for the life of the object.
class RefusedPort
{
public:
    RefusedPort();
    ~RefusedPort();
    RefusedPort(const RefusedPort&) = delete;
    RefusedPort& operator=(const RefusedPort&) = delete;
    int Port() const { return port; }

private:
    int fd = -1;
    int port = 0;
};

// Base fixture of the version-check tests: an empty log, a folder of the
// test's own with the trusted CA's file, and the version check's test
// settings given back at the end.

class HttpsTest : public LogTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    TempDir dir;
    wxString caFile;
};
