// The shipped program's BlockRangeRunner: Win32 threads (CreateThread and
// WaitForMultipleObjects), one per processor the process may run on, up to kMaxWorkers.
#pragma once

#include <cstddef>

#include "cipher/block_ranges.h"

namespace vossbar {

class Win32ThreadRunner final : public BlockRangeRunner {
 public:
  static constexpr std::size_t kMaxWorkers = 16;

  // `workers` threads at most (the calling one among them); 0 means one per processor in
  // the process's affinity mask. Capped at kMaxWorkers.
  explicit Win32ThreadRunner(std::size_t workers = 0);

  std::size_t Workers() const noexcept override { return workers_; }
  void Run(std::size_t count, Job job, void* context) const noexcept override;

 private:
  std::size_t workers_;
};

}  // namespace vossbar
