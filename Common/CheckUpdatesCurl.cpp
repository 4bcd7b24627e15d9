#include "CheckUpdatesCurl.h"

#include "EasyCurl.h"
#include "LogHelper.h"
#include "vmxFileCommon.h"

#include <wx/arrstr.h>

namespace
{
// Where the check goes and how long it may take; only the tests change it.
struct CheckSettings
{
    wxString host;   // empty: the maker's host (a build setting)
    wxString caFile; // empty: the system's bundle
    long connectTimeoutMs = 0;  // 0: the limit
    long transferTimeoutMs = 0; // 0: the limit
};

CheckSettings& Settings()
{
    static CheckSettings settings;
    return settings;
}

// What is trimmed from both ends of the product and the version fields.
const wxString FieldBlanks = wxS(" ,\t\r\n");
} // namespace

wxString CheckUpdates::VersionListUrl()
{
    const wxString host = Settings().host.empty() ? wxString(OSTRABEL_MAKER_HOST) : Settings().host;
    return "https://" + host + "/soft/versions.txt";
}

wxString CheckUpdates::FindVersion(const wxString& list, const wxString& productName)
{
    // Line by line, so that a quote or a missing comma cannot join one line
    // to the next.
    for (wxString rest : wxSplit(list, '\n', '\0'))
    {
        wxString product = vmFileCommon::NextField(rest, ',');
        vmFileCommon::TrimLeft(product, FieldBlanks);
        vmFileCommon::TrimRight(product, FieldBlanks);
        if (product != productName)
            continue;
        wxString version = vmFileCommon::NextField(rest, '\n');
        vmFileCommon::TrimLeft(version, FieldBlanks);
        vmFileCommon::TrimRight(version, FieldBlanks);
        return version;
    }
    return wxString();
}

bool CheckUpdates::GetVersion(wxString productName, wxString* version)
{
    EasyCurl curl("Mozilla/5.0");
    if (!curl.handle)
        return false;
    curl.SetTimeouts(Settings().connectTimeoutMs, Settings().transferTimeoutMs);
    curl.SetCAFile(Settings().caFile);

    const wxString url = VersionListUrl();
    wxString list;
    const int rc = curl.Get(url, &list);
    if (rc != 0)
    {
        if (rc > 0)
        {
            wxString reason = curl_easy_strerror(static_cast<CURLcode>(rc));
            if (rc == CURLE_HTTP_RETURNED_ERROR)
                reason += wxString::Format(" (status %ld)", curl.responseCode);
            LOG_ERROR("CheckUpdates::GetVersion", "%s", reason);
        }
        LOG_ERROR("CheckUpdates::GetVersion", "%s", "Network Error!\n\nURL:\n" + url);
        return false;
    }

    const wxString found = FindVersion(list, productName);
    if (version)
        *version = found;
    return !found.empty();
}

void CheckUpdates::SetTestServer(const wxString& host, const wxString& caFile)
{
    Settings().host = host;
    Settings().caFile = caFile;
}

void CheckUpdates::SetTestTimeouts(long connectMs, long transferMs)
{
    Settings().connectTimeoutMs = connectMs;
    Settings().transferTimeoutMs = transferMs;
}
