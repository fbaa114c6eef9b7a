// How long a test waits for something that happens at once on a quiet machine (a window
// appears, a short job ends): one generous deadline for every such wait, which the
// environment variable VOSSBAR_TEST_DEADLINE_SCALE multiplies on a slow machine (2 doubles
// it). A wait ends the moment its event happens, so the deadline decides only how long a
// failing test takes, never whether a passing one passes.
#pragma once

#include <cstdlib>

namespace vossbar::testing {

inline double DeadlineScale() {
  const char* text = std::getenv("VOSSBAR_TEST_DEADLINE_SCALE");
  const double scale = text ? std::atof(text) : 0.0;
  return scale > 0 ? scale : 1.0;
}

// `ms` on a quiet machine, as long as this machine needs.
inline unsigned long ScaledMs(unsigned long ms) {
  return static_cast<unsigned long>(ms * DeadlineScale());
}

inline const unsigned long kWaitMs = ScaledMs(30000);

}  // namespace vossbar::testing
