// The time left of a job from its progress samples: the rate of the last few seconds, told
// only once the samples span enough of them, nothing for a stall, 0 once done.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "jobs/time_left.h"

namespace vossbar {
namespace {

// Decimal megabytes, so that every step of 100 ms adds a whole number of bytes.
constexpr std::uint64_t kMB = 1000 * 1000;
constexpr std::uint64_t kSampleEveryMs = 100;  // as often as the progress window takes them

// A stretch of a job at one speed.
struct Phase {
  std::uint64_t ms;
  std::uint64_t mbPerSecond;
};

// The samples a window keeps of a job that went through `phases`, from its start on.
std::vector<ProgressSample> Samples(const std::vector<Phase>& phases) {
  std::vector<ProgressSample> samples;
  ProgressSample now{0, 0};
  KeepRecentSamples(samples, now);
  for (const Phase& phase : phases) {
    for (std::uint64_t t = 0; t < phase.ms; t += kSampleEveryMs) {
      now.elapsedMs += kSampleEveryMs;
      now.done += phase.mbPerSecond * kMB * kSampleEveryMs / 1000;
      KeepRecentSamples(samples, now);
    }
  }
  return samples;
}

TEST(TimeLeft, FollowsTheRateOfTheLastFewSeconds) {
  struct Case {
    const char* what;
    std::vector<Phase> phases;
    std::uint64_t totalMb;
    std::optional<std::uint64_t> secondsLeft;
  };
  const Case cases[] = {
      {"steady: 40 MB left at 10 MB/s", {{6000, 10}}, 100, 4},
      {"speeding up: the new speed counts, not the slow start", {{5000, 2}, {5000, 10}}, 100, 4},
      {"slowing down: the new speed counts", {{5000, 10}, {5000, 2}}, 100, 20},
      {"half the window stalled: half the speed", {{5000, 10}, {2500, 0}}, 100, 10},
      {"stalled for the whole window: no end to tell", {{3000, 10}, {6000, 0}}, 100, std::nullopt},
      {"too early to tell", {{1500, 10}}, 100, std::nullopt},
      {"finishing: a part of a second is a whole one", {{6000, 10}}, 61, 1},
      {"finished", {{6000, 10}}, 60, 0},
      {"finished before it could be timed", {{300, 10}}, 3, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::optional<std::uint64_t> got = SecondsLeft(Samples(c.phases), c.totalMb * kMB);
    EXPECT_EQ(got, c.secondsLeft) << "case #" << i << " (" << c.what << ")";
  }
}

TEST(TimeLeft, NoSamplesOrNoSizeYetTellNothing) {
  EXPECT_EQ(SecondsLeft({}, 100 * kMB), std::nullopt);
  // Before the job has set its total, nothing is done of nothing: not "finished".
  EXPECT_EQ(SecondsLeft({{0, 0}, {3000, 0}}, 0), std::nullopt);
}

TEST(TimeLeft, KeepsOnlyTheSamplesOfTheWindow) {
  // A job of an hour keeps as few samples as one of ten seconds.
  const std::vector<ProgressSample> samples = Samples({{3600 * 1000, 1}});
  EXPECT_LE(samples.size(), kRateWindowMs / kSampleEveryMs + 2);
  ASSERT_FALSE(samples.empty());
  EXPECT_GE(samples.back().elapsedMs - samples.front().elapsedMs, kRateWindowMs);
}

}  // namespace
}  // namespace vossbar
