// The online version check: the maker's list of current versions, fetched
// over HTTPS, and the program's entry in it.
#pragma once
#include <wx/string.h>

class CheckUpdates
{
public:
    // Fetches the version list and finds the product's version in it; true
    // when the list was fetched and names a non-empty version. A failed
    // transfer is logged (libcurl's reason, then "Network Error!" with the
    // URL).
    static bool GetVersion(wxString productName, wxString* version);

    // "https://" + the maker's host + "/soft/versions.txt".
    static wxString VersionListUrl();

    // The version of `productName` in a version list: from the first line
    // whose first field (up to a comma, double quotes grouping, blanks
    // trimmed) is exactly the product name, the rest of that line trimmed of
    // " ,\t\r\n". Empty when no line names the product.
    static wxString FindVersion(const wxString& list, const wxString& productName);

    // ---- for the tests only ----
    // The server (a host name, or "localhost:PORT") and a PEM file of CA
    // certificates to trust instead of the system's bundle; certificate and
    // host-name checks stay on. Empty texts give back the maker's host and
    // the system's bundle.
    static void SetTestServer(const wxString& host, const wxString& caFile);
    // Shorter time-outs (see EasyCurl::SetTimeouts); 0 gives back the limits.
    static void SetTestTimeouts(long connectMs, long transferMs);
};
