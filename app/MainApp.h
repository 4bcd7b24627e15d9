// The application object.
#pragma once
#include <wx/app.h>
#include <wx/string.h>

class MainApp : public wxApp
{
public:
    bool OnInit() override;

    wxString appName = "Ostrabel";
};

// The running application object.
MainApp& GetMainApp();
