#include "EasyCurl.h"

#include "LogHelper.h"

#include <wx/strconv.h>

namespace
{
// Windows-1252 from 0x80 to 0x9F; the five bytes it leaves undefined stand
// for the control character of the same number, as on Windows. Every other
// byte is the code point of the same number.
const wchar_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The body as text: UTF-8 when it is valid UTF-8, else Windows-1252.
wxString DecodeBody(const std::string& bytes)
{
    if (bytes.empty())
        return wxString();
    wxString text(bytes.data(), wxConvUTF8, bytes.size());
    if (!text.empty())
        return text;
    text.reserve(bytes.size());
    for (unsigned char c : bytes)
        text += wxUniChar(c >= 0x80 && c < 0xA0 ? Windows1252High[c - 0x80] : c);
    return text;
}

long Limited(long value, long limit)
{
    return value > 0 && value < limit ? value : limit;
}
} // namespace

EasyCurl::EasyCurl(wxString userAgent) : userAgent(userAgent)
{
    curl_global_init(CURL_GLOBAL_ALL);
    handle = curl_easy_init();
    if (!handle)
        LOG_ERROR("EasyCurl::EasyCurl", "Failed to initialise CURL!");
}

EasyCurl::~EasyCurl()
{
    if (handle)
        curl_easy_cleanup(handle);
    curl_global_cleanup();
}

void EasyCurl::SetTimeouts(long connectMs, long transferMs)
{
    connectTimeoutMs = Limited(connectMs, MaxConnectTimeoutMs);
    transferTimeoutMs = Limited(transferMs, MaxTransferTimeoutMs);
}

void EasyCurl::SetCAFile(const wxString& file)
{
    caFile = file;
}

int EasyCurl::Get(wxString url, wxString* result)
{
    if (!handle)
        return -1;
    curl_easy_reset(handle);
    responseCode = 0;

    // libcurl copies the option strings.
    const wxScopedCharBuffer urlText = url.utf8_str();
    const wxScopedCharBuffer agentText = userAgent.utf8_str();
    const wxScopedCharBuffer caText = caFile.utf8_str();
    Body body;
    if (result)
        result->clear();

    CURLcode rc = curl_easy_setopt(handle, CURLOPT_URL, urlText.data());
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(handle, CURLOPT_USERAGENT, agentText.data());
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &EasyCurl::WriteCallback);
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(handle, CURLOPT_WRITEDATA, result ? &body : nullptr);
    if (rc != CURLE_OK)
        return rc;
    if (int redirect = SetRedirectOptions())
        return redirect;

    // Bounds, so that a bad network or server cannot hold the window: the
    // connection (the TLS handshake included), the whole request and the
    // size of the body. libcurl's time-outs use no signals here, as the
    // program has other threads.
    rc = curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, transferTimeoutMs);
    // A body whose announced size is too large is refused before it comes;
    // the write callback bounds one whose size is not announced.
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(body.limit));
    // Certificate and host-name checks are libcurl's defaults (on) and are
    // never changed; a CA file only says whom to trust.
    if (rc == CURLE_OK && !caFile.empty())
        rc = curl_easy_setopt(handle, CURLOPT_CAINFO, caText.data());
    if (rc != CURLE_OK)
        return rc;

    rc = curl_easy_perform(handle);
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &responseCode);
    if (rc == CURLE_WRITE_ERROR && body.overLimit)
        rc = CURLE_FILESIZE_EXCEEDED;
    if (rc == CURLE_OK && responseCode >= 400)
        rc = CURLE_HTTP_RETURNED_ERROR;
    if (rc == CURLE_OK && result)
        *result = DecodeBody(body.bytes);
    return rc;
}

size_t EasyCurl::WriteCallback(char* data, size_t size, size_t count, void* userData)
{
    Body* body = static_cast<Body*>(userData);
    if (!body)
        return 0;
    const size_t length = size * count;
    if (length > body->limit - body->bytes.size())
    {
        body->overLimit = true;
        return 0;
    }
    body->bytes.append(data, length);
    return length;
}

int EasyCurl::SetRedirectOptions()
{
    if (!handle)
        return CURLE_FAILED_INIT;
    CURLcode rc = curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, followRedirects ? 1L : 0L);
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(handle, CURLOPT_MAXREDIRS, followRedirects ? static_cast<long>(maxRedirects) : 0L);
    return rc;
}
