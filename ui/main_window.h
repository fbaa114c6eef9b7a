// The main window: everything a file job needs, built from its unit table.
#pragma once

#include <windows.h>

#include <string>

namespace vossbar {

// Creates the main window, runs the message loop until the program's last window is
// gone and returns the process exit code. A `handedFile` (given to the program at start)
// is chosen as if it had been dropped on the window.
int RunMainWindow(HINSTANCE instance, const std::wstring& handedFile = {});

}  // namespace vossbar
