#include "startup/version_check.h"

#include <gtest/gtest.h>

namespace vossbar {
namespace {

struct VersionCase {
  const char* system;
  unsigned major;
  unsigned minor;
  bool supported;
};

constexpr VersionCase kVersions[] = {
    {"Windows 95", 4, 0, false},
    {"Windows NT 4.0", 4, 0, false},
    {"Windows 98", 4, 10, false},
    {"Windows Me", 4, 90, false},
    {"Windows 2000", 5, 0, false},
    {"Windows XP", 5, 1, true},
    {"Windows Server 2003", 5, 2, true},
    {"Windows Vista", 6, 0, true},
    {"Windows 7", 6, 1, true},
    {"Windows 8.1", 6, 3, true},
    {"Windows 10", 10, 0, true},
    // Only equal major numbers compare the minor ones: a high minor number does not
    // lift an old major one, and a low one does not sink a new major one.
    {"major 4, minor 99", 4, 99, false},
    {"major 6, minor 0", 6, 0, true},
    {"major 3, minor 51", 3, 51, false},
};

TEST(VersionCheck, ComparesMajorFirstThenMinor) {
  for (const auto& c : kVersions) {
    EXPECT_EQ(IsSupportedWindowsVersion(c.major, c.minor), c.supported)
        << c.system << " (" << c.major << "." << c.minor << ")";
  }
}

}  // namespace
}  // namespace vossbar
