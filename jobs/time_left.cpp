#include "jobs/time_left.h"

#include <iterator>

namespace vossbar {
namespace {

using Samples = std::vector<ProgressSample>;

// The sample the rate is measured from: the oldest within the window of the newest one, or
// the one just before the window when there is one, so that the samples span all of it.
Samples::const_iterator WindowStart(const Samples& samples) {
  const std::uint64_t newest = samples.back().elapsedMs;
  auto from = samples.begin();
  while (std::next(from) != samples.end() && newest - std::next(from)->elapsedMs >= kRateWindowMs) {
    ++from;
  }
  return from;
}

}  // namespace

void KeepRecentSamples(std::vector<ProgressSample>& samples, ProgressSample sample) {
  samples.push_back(sample);
  samples.erase(samples.cbegin(), WindowStart(samples));
}

std::optional<std::uint64_t> SecondsLeft(const std::vector<ProgressSample>& samples,
                                         std::uint64_t total) {
  if (samples.empty() || total == 0) return std::nullopt;  // the size is not known yet
  const ProgressSample& last = samples.back();
  if (last.done >= total) return 0;
  const ProgressSample& from = *WindowStart(samples);
  const std::uint64_t spanMs = last.elapsedMs - from.elapsedMs;
  if (spanMs < kStableAfterMs || last.done <= from.done) return std::nullopt;
  const std::uint64_t gained = last.done - from.done;
  const std::uint64_t left = total - last.done;
  // left / (gained / spanMs) milliseconds, rounded up to whole seconds; no overflow short of
  // 2^40 bytes left (a batch of a thousand 1 GiB files) times a window of 2^24 ms (4 hours).
  const std::uint64_t leftMs = (left * spanMs + gained - 1) / gained;
  return (leftMs + 999) / 1000;
}

}  // namespace vossbar
