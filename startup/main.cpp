// The program's entry point: start-up checks, then command-line mode or the window.
#include <windows.h>

#include <string>
#include <vector>

#include "skin/skin.h"
#include "startup/dll_search.h"
#include "startup/system_dlls.h"
#include "startup/version_check.h"
#include "ui/cli_mode.h"
#include "ui/main_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  vossbar::RestrictDllSearch();
  if (!vossbar::BindSystemDlls()) return 1;
  if (!vossbar::CheckWindowsVersion()) return 1;
  // Before any window, so that the password prompt and the message boxes of
  // command-line mode wear the skin too. A skin that cannot be attached leaves the
  // system's look, silently.
  vossbar::AttachBuiltinSkin();
  std::vector<std::wstring> handedPaths;
  if (auto exitCode = vossbar::RunCommandLine(&handedPaths)) {
    return *exitCode;
  }
  if (!vossbar::BindMainWindowDlls()) return 1;
  return vossbar::RunMainWindow(instance, handedPaths);
}
