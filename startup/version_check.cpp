#include "startup/version_check.h"

namespace vossbar {

bool IsSupportedWindowsVersion(unsigned major, unsigned minor) {
  return major > 5 || (major == 5 && minor >= 1);
}

bool CheckWindowsVersion() { return true; }

}  // namespace vossbar
