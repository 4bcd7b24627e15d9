// One libcurl easy handle that performs an HTTPS GET into a text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <curl/curl.h>
#include <string>
#include <wx/string.h>

class EasyCurl
{
public:
    // The limits of one request: it can never hold the window for longer,
    // nor take more memory.
    static constexpr long MaxConnectTimeoutMs = 10000;  // TCP connection and TLS handshake
    static constexpr long MaxTransferTimeoutMs = 30000; // the whole request
    static constexpr size_t MaxBodyBytes = 64 * 1024;

    // One libcurl global initialisation and one easy handle; a handle that
    // cannot be made is logged and left null.
    explicit EasyCurl(wxString userAgent);
    // The handle, then the global clean-up.
    ~EasyCurl();
    EasyCurl(const EasyCurl&) = delete;
    EasyCurl& operator=(const EasyCurl&) = delete;

    // GETs `url` and puts the body, decoded as UTF-8 (Windows-1252 when it is
    // not UTF-8), into *result. Returns 0 on success, a CURLcode on failure,
    // or -1 without a handle. Besides libcurl's own failures:
    // CURLE_FILESIZE_EXCEEDED for a body over MaxBodyBytes, and
    // CURLE_HTTP_RETURNED_ERROR for an HTTP status of 400 or more (see
    // responseCode). On failure *result is empty. Redirects are not
    // followed: a redirect answer is the document.
    int Get(wxString url, wxString* result);

    // libcurl's write function. `userData` is the Body of the transfer;
    // every byte is kept (the text is decoded once the transfer has ended).
    // Without user data, or when the body would grow beyond its bound, it
    // takes nothing and libcurl ends the transfer.
    static size_t WriteCallback(char* data, size_t size, size_t count, void* userData);

    // Follow-location and the redirect limit from followRedirects and
    // maxRedirects. The first non-zero libcurl code, CURLE_FAILED_INIT
    // without a handle, else 0.
    int SetRedirectOptions();

    // For the tests: shorter time-outs than the limits above. A value that is
    // not positive, or is above its limit, leaves the limit.
    void SetTimeouts(long connectMs, long transferMs);
    // For the tests: a PEM file of CA certificates to trust instead of the
    // system's bundle. Certificate and host-name checks stay on.
    void SetCAFile(const wxString& file);

    // What the write callback collects.
    struct Body
    {
        std::string bytes;
        size_t limit = MaxBodyBytes;
        bool overLimit = false; // the server sent more than `limit` bytes
    };

    // ---- fields, in this order ----
    wxString userAgent;
    CURL* handle = nullptr; // owned
    bool followRedirects = false;
    int32_t maxRedirects = -1; // used only when following
    long responseCode = 0;     // HTTP status of the last answer; 0 when none came
    long connectTimeoutMs = MaxConnectTimeoutMs;
    long transferTimeoutMs = MaxTransferTimeoutMs;
    wxString caFile; // empty: libcurl's own trust store
};
