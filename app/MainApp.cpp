#include "MainApp.h"

#include <wx/frame.h>

bool MainApp::OnInit()
{
    SetAppName(appName);
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, appName, wxDefaultPosition, wxSize(640, 480));
    SetTopWindow(frame);
    frame->Show();
    return true;
}

MainApp& GetMainApp()
{
    return *static_cast<MainApp*>(wxApp::GetInstance());
}
