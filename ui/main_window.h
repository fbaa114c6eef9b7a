// The main window: everything a file job needs, built from its unit table.
#pragma once

#include <windows.h>

namespace vossbar {

// Creates the main window, runs the message loop until the program's last window is
// gone and returns the process exit code.
int RunMainWindow(HINSTANCE instance);

}  // namespace vossbar
