#include "startup/version_check.h"

#include <windows.h>

#include "resources/texts.h"
#include "win32/message_box.h"

namespace vossbar {

bool IsSupportedWindowsVersion(unsigned major, unsigned minor) {
  // Windows XP reports itself as 5.1; the minor number counts only when the major
  // numbers are equal.
  constexpr unsigned kMinMajor = 5;
  constexpr unsigned kMinMinor = 1;
  if (major != kMinMajor) return major > kMinMajor;
  return minor >= kMinMinor;
}

bool CheckWindowsVersion() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  // A system that cannot tell its version is not refused: every system this program
  // can run on answers the call.
  if (!GetVersionExA(&info)) return true;
  if (IsSupportedWindowsVersion(info.dwMajorVersion, info.dwMinorVersion)) return true;
  ShowMessageBox({texts::kSystemTooOld});
  return false;
}

}  // namespace vossbar
