// The seam through which DES of a large buffer reaches every processor core without the
// cipher knowing about threads: the caller hands in a runner that runs a number of
// independent jobs and waits for them. The cipher splits the blocks into contiguous ranges,
// one job each; ECB gives the same bytes whichever way the blocks are split.
#pragma once

#include <cstddef>

namespace vossbar {

class BlockRangeRunner {
 public:
  // One job: job(context, index).
  using Job = void (*)(void* context, std::size_t index);

  // How many jobs the runner runs at the same time at most; 1 means one after another.
  virtual std::size_t Workers() const noexcept = 0;

  // Calls job(context, k) exactly once for every k in 0 .. count - 1, in any order and
  // possibly at the same time on other threads, and returns only when all calls have
  // returned. Never fails: a job that cannot get a thread of its own runs on the calling one.
  virtual void Run(std::size_t count, Job job, void* context) const noexcept = 0;

 protected:
  ~BlockRangeRunner() = default;
};

// Runs every job in turn on the calling thread.
const BlockRangeRunner& SerialRunner() noexcept;

}  // namespace vossbar
