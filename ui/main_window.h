// The main window: everything a file job needs, built from its unit table.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace vossbar {

// Creates the main window, runs the message loop until the program's last window is
// gone and returns the process exit code. `handedPaths` (given to the program at start) are
// chosen as if they had been dropped on the window; a window that a copy started with paths a
// moment before still gathers takes them instead (ui/gathering.h), and this copy returns 0.
int RunMainWindow(HINSTANCE instance, const std::vector<std::wstring>& handedPaths = {});

}  // namespace vossbar
