// The program's entry point: start-up checks, then command-line mode or the window.
#include <windows.h>

#include "jobs/cli_mode.h"
#include "startup/version_check.h"
#include "ui/main_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  if (!vossbar::CheckWindowsVersion()) return 1;
  if (auto exitCode = vossbar::RunCommandLine()) return *exitCode;
  return vossbar::RunMainWindow(instance);
}
