// Program entry: everything else lives in the libraries.
#include "MainApp.h"

wxIMPLEMENT_APP(MainApp);
