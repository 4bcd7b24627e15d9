/*
 * Builds throwaway certificates and a loopback HTTPS server for the version-check tests. TestPKI
 * makes the certificates once per process, and HttpsTest writes the trusted CA as PEM into each
 * test's folder. The server constructor binds a free port and starts a thread that runs Run, which
 * waits on the listening socket and a stop pipe and passes each accepted connection to Serve.
 * Serve completes the handshake, reads the request head, records it, and writes the reply set for
 * that path. The replies, requests and hook are shared between the test thread and the server
 * thread under `lock`.
 */
#include "HttpsTestServer.h"

#include "CheckUpdatesCurl.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// A certificate for `key`, valid from an hour ago for a day, issued by
// `issuer` (itself when null).
X509* MakeCertificate(EVP_PKEY* key, const char* commonName, const TestIdentity* issuer, long serial,
                      bool isCA)
{
    X509* cert = X509_new();
    // Version 2 is the zero-based value for an X.509 v3 certificate, which extensions need. The
    // validity runs from an hour ago, so a client clock a little behind still accepts it.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName),
                               -1, -1, 0);
    // With no issuer, the issuer name is the certificate's own subject, which makes it
    // self-signed.
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer->cert) : name);

    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The issuer certificate goes into the context so that the leaf's "keyid" authority key
    // identifier is copied from the CA's "hash" subject key identifier.
    X509V3_set_ctx(&ctx, issuer ? issuer->cert : cert, cert, nullptr, nullptr, 0);
    const std::vector<std::pair<int, const char*>> extensions =
        isCA ? std::vector<std::pair<int, const char*>>{{NID_basic_constraints, "critical,CA:TRUE"},
                                                        {NID_key_usage, "critical,keyCertSign,cRLSign"},
                                                        {NID_subject_key_identifier, "hash"}}
             : std::vector<std::pair<int, const char*>>{{NID_basic_constraints, "critical,CA:FALSE"},
                                                        {NID_key_usage, "critical,digitalSignature"},
                                                        {NID_ext_key_usage, "serverAuth"},
                                                        {NID_subject_alt_name, "DNS:localhost"},
                                                        {NID_authority_key_identifier, "keyid"}};
    for (const auto& [nid, value] : extensions)
    {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        // An extension that cannot be built is left out without any error.
        if (ext)
        {
            X509_add_ext(cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
    }
    // The certificate is signed with the issuer's key, or with its own key when it is self-signed.
    X509_sign(cert, issuer ? issuer->key : key, EVP_sha256());
    return cert;
}

TestIdentity MakeIdentity(const char* commonName, const TestIdentity* issuer, long serial, bool isCA)
{
    TestIdentity id;
    id.key = EVP_EC_gen("P-256");
    id.cert = MakeCertificate(id.key, commonName, issuer, serial, isCA);
    return id;
}

void Free(TestIdentity& id)
{
    X509_free(id.cert);
    EVP_PKEY_free(id.key);
    // The emptied identity leaves no dangling pointers behind.
    id = TestIdentity();
}

// A TCP socket bound to a free port of 127.0.0.1, which goes to `port`.
int BindLoopback(int& port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The zeroed address has port 0, so the kernel picks a free port; getsockname then reads that
    // port back.
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

bool WriteAll(SSL* ssl, const char* data, size_t length)
{
    while (length > 0)
    {
        const int n = SSL_write(ssl, data, static_cast<int>(length));
        // This fails on the first write the peer does not take, for example after the client has
        // closed or the send time-out has passed.
        if (n <= 0)
            return false;
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}
} // namespace

// ---------------------------------------------------------------------------

TestCertificates::TestCertificates()
{
    // The order matters: each CA must exist before the certificate it signs, and each of the four
    // identities gets its own serial.
    trustedCA = MakeIdentity("Ostrabel Test CA", nullptr, 1, true);
    server = MakeIdentity("localhost", &trustedCA, 2, false);
    strangerCA = MakeIdentity("Stranger CA", nullptr, 3, true);
    stranger = MakeIdentity("localhost", &strangerCA, 4, false);
}

TestCertificates::~TestCertificates()
{
    for (TestIdentity* id : {&trustedCA, &server, &strangerCA, &stranger})
        Free(*id);
}

bool TestCertificates::WriteCAFile(const wxString& path) const
{
    FILE* file = std::fopen(path.fn_str(), "w");
    if (!file)
        return false;
    const bool written = PEM_write_X509(file, trustedCA.cert) == 1;
    // The fclose result is checked as well, so a write that fails while flushing also returns
    // false.
    return std::fclose(file) == 0 && written;
}

const TestCertificates& TestPKI()
{
    // The certificates are made on the first call and live until the process exits.
    static TestCertificates pki;
    return pki;
}

// ---------------------------------------------------------------------------

HttpsTestServer::HttpsTestServer(const TestIdentity& identity)
{
    // A client that gives up while the server writes must not end the test
    // program.
    std::signal(SIGPIPE, SIG_IGN);

    context = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(context, identity.cert);
    SSL_CTX_use_PrivateKey(context, identity.key);

    listenFd = BindLoopback(port);
    listen(listenFd, 8);

    // If pipe2 fails, both ends stay -1; poll ignores a negative descriptor, and the destructor
    // then skips the write.
    if (pipe2(stopFds, O_CLOEXEC) != 0)
        stopFds[0] = stopFds[1] = -1;
    // The thread starts last, so Run sees the context, the socket and the pipe already set up.
    thread = std::thread([this] { Run(); });
}

HttpsTestServer::~HttpsTestServer()
{
    if (stopFds[1] >= 0)
    {
        // One byte makes the stop pipe readable, which ends both Run and any WaitWhileOpen. The
        // join happens before the close calls, so the thread never polls a closed descriptor.
        const char stop = 1;
        (void)!write(stopFds[1], &stop, 1);
    }
    thread.join();
    for (int fd : {listenFd, stopFds[0], stopFds[1]})
        if (fd >= 0)
            close(fd);
    SSL_CTX_free(context);
}

wxString HttpsTestServer::Host() const
{
    return wxString::Format("localhost:%d", port);
}

void HttpsTestServer::Answer(const std::string& path, const TestReply& reply)
{
    std::lock_guard<std::mutex> guard(lock);
    replies[path] = reply;
}

void HttpsTestServer::OnRequest(std::function<void(const std::string& head)> hook)
{
    std::lock_guard<std::mutex> guard(lock);
    requestHook = std::move(hook);
}

std::vector<std::string> HttpsTestServer::Requests()
{
    std::lock_guard<std::mutex> guard(lock);
    return requests;
}

void HttpsTestServer::Run()
{
    for (;;)
    {
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {stopFds[0], POLLIN, 0}};
        // A stop request wins even when a connection is waiting at the same time.
        if (poll(fds, 2, -1) < 0 || fds[1].revents)
            return;
        const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // A client that stops talking cannot hold the server for long.
        timeval wait{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        // Connections are served one at a time; the next client waits in the backlog until Serve
        // returns.
        Serve(fd);
        close(fd);
    }
}

void HttpsTestServer::WaitWhileOpen(int fd)
{
    // A client without a time-out of its own is let go after a while, so
    // that the test fails instead of hanging.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;)
    {
        // The remaining time is worked out again on each pass, so a peer that keeps sending cannot
        // push the wait past 20 s.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
        pollfd fds[2] = {{fd, POLLIN, 0}, {stopFds[0], POLLIN, 0}};
        if (left.count() <= 0 || poll(fds, 2, static_cast<int>(left.count())) <= 0 || fds[1].revents)
            return;
        char buffer[4096];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        // Bytes that arrive are thrown away. A return of EAGAIN from the receive time-out keeps
        // waiting; only a close by the peer or a hard error ends it.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            return;
    }
}

void HttpsTestServer::Serve(int fd)
{
    // The socket stays plain TCP: the client's hello is never answered.
    if (stallHandshakes)
        return WaitWhileOpen(fd);

    SSL* ssl = SSL_new(context);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1)
    {
        // The client turned the certificate down.
        SSL_free(ssl);
        ERR_clear_error();
        return;
    }

    std::string head;
    char buffer[4096];
    // Reading stops at the blank line that ends the head, at 64 KiB, or on a failed read.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536)
    {
        const int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n <= 0)
            break;
        head.append(buffer, static_cast<size_t>(n));
    }
    if (head.find("\r\n\r\n") == std::string::npos)
    {
        // No request came: a client that turned the certificate down (with
        // TLS 1.3 the server may finish its side of the handshake first).
        SSL_free(ssl);
        ERR_clear_error();
        return;
    }
    head = head.substr(0, head.find("\r\n\r\n"));
    // "GET /path HTTP/1.1"
    const size_t pathStart = head.find(' ') + 1;
    // For example, "GET /v.txt HTTP/1.1" gives pathStart 4, and the next space is at 10, so the
    // path is "/v.txt".
    const std::string path = head.substr(pathStart, head.find(' ', pathStart) - pathStart);

    TestReply reply;
    reply.status = "404 Not Found";
    reply.body = "<html><body>Not Found</body></html>\n";
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard<std::mutex> guard(lock);
        requests.push_back(head);
        // The hook is copied and called outside the lock, so it may call Answer or Requests
        // without deadlocking on the non-recursive mutex.
        hook = requestHook;
        auto it = replies.find(path);
        if (it != replies.end())
            reply = it->second;
    }
    if (hook)
        hook(head);

    if (reply.stall)
        WaitWhileOpen(fd);
    else
    {
        // Every connection carries exactly one request, so the reply says it closes the
        // connection.
        std::string top = "HTTP/1.1 " + reply.status + "\r\nContent-Type: text/plain\r\nConnection: close\r\n";
        if (reply.announceLength)
            top += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
        top += reply.headers + "\r\n";
        bool ok = WriteAll(ssl, top.data(), top.size());
        // A pieceSize of 0 sends the body in one write. For example, a 10-byte body with pieceSize
        // 4 goes out as 4, 4 and 2 bytes, with a pause before each piece.
        const size_t piece = reply.pieceSize ? reply.pieceSize : reply.body.size();
        for (size_t at = 0; ok && at < reply.body.size(); at += piece)
        {
            if (reply.pauseMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(reply.pauseMs));
            ok = WriteAll(ssl, reply.body.data() + at, std::min(piece, reply.body.size() - at));
        }
        // The TLS close is sent only after a complete write, so a client reading to the end of the
        // stream sees a clean finish.
        if (ok)
            SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    // Clearing the error queue keeps one connection's OpenSSL errors from showing up on the next
    // connection on this thread.
    ERR_clear_error();
}

RefusedPort::RefusedPort()
{
    // Bound but never listening: a connection is refused, and no other
    // program can take the port while this object lives.
    fd = BindLoopback(port);
}

RefusedPort::~RefusedPort()
{
    if (fd >= 0)
        close(fd);
}

// ---------------------------------------------------------------------------

void HttpsTest::SetUp()
{
    LogTest::SetUp();
    // The CA file sits in the test's own temporary folder.
    caFile = dir.File("ca.pem");
    ASSERT_TRUE(TestPKI().WriteCAFile(caFile));
}

void HttpsTest::TearDown()
{
    // The version check's test server and time-outs are reset, so the next test starts from the
    // defaults.
    CheckUpdates::SetTestServer(wxString(), wxString());
    CheckUpdates::SetTestTimeouts(0, 0);
}
