// A BlockRangeRunner on std::thread, for the native tests and benchmarks. The shipped
// program has no std::thread (its runtime's thread model has none); it uses the Win32 runner
// of jobs/thread_runner.h.
#pragma once

#include <cstddef>

#include "cipher/block_ranges.h"

namespace vossbar {

class StdThreadRunner final : public BlockRangeRunner {
 public:
  // `workers` threads at most (the calling one among them); 0 means one per hardware thread.
  explicit StdThreadRunner(std::size_t workers = 0);

  std::size_t Workers() const noexcept override { return workers_; }
  void Run(std::size_t count, Job job, void* context) const noexcept override;

 private:
  std::size_t workers_;
};

}  // namespace vossbar
