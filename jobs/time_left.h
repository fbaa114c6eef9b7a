// How long a running job still needs, from how fast it went over the last few seconds: the
// rate since the start would promise too much after a slow start and too little after a
// stall, and a single step between two figures jumps about.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace vossbar {

// How far a job was at a moment: `elapsedMs` after its start, `done` bytes of its total.
struct ProgressSample {
  std::uint64_t elapsedMs;
  std::uint64_t done;
};

// The rate is taken over this much of the newest samples, and only once they span enough
// of it to be worth telling.
inline constexpr std::uint64_t kRateWindowMs = 5000;
inline constexpr std::uint64_t kStableAfterMs = 2000;

// Adds `sample` (not older than the last one) to `samples` and drops those that lie further
// back than the rate window and are not needed to span it.
void KeepRecentSamples(std::vector<ProgressSample>& samples, ProgressSample sample);

// The whole seconds still needed for `total` bytes, rounded up; nothing while the total is not
// known (0), while the samples span less than kStableAfterMs, or when the job made no headway
// across the window (a stall has no end to foretell). A finished job needs 0.
std::optional<std::uint64_t> SecondsLeft(const std::vector<ProgressSample>& samples,
                                         std::uint64_t total);

}  // namespace vossbar
