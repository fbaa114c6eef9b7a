// Refuses systems older than Windows XP.
#pragma once

namespace vossbar {

// True when (major, minor) is Windows XP (5.1) or later.
bool IsSupportedWindowsVersion(unsigned major, unsigned minor);

// Reads the system version; on a system that is too old, shows the refusal message
// and returns false.
bool CheckWindowsVersion();

}  // namespace vossbar
