// Runs a number of independent jobs on Win32 threads (CreateThread and
// WaitForMultipleObjects), one per processor the process may run on, up to kMaxWorkers.
// The program's runtime has no std::thread (its thread model is win32), so this is the one
// runner of the program's threads.
#pragma once

#include <cstddef>

namespace vossbar {

class Win32ThreadRunner {
 public:
  static constexpr std::size_t kMaxWorkers = 16;

  // One job: job(context, index).
  using Job = void (*)(void* context, std::size_t index);

  // `workers` threads at most (the calling one among them); 0 means one per processor in
  // the process's affinity mask. Capped at kMaxWorkers.
  explicit Win32ThreadRunner(std::size_t workers = 0);

  // How many jobs run at the same time at most; 1 means one after another.
  std::size_t Workers() const noexcept { return workers_; }

  // Calls job(context, k) exactly once for every k in 0 .. count - 1, in any order and
  // possibly at the same time on other threads, and returns only when all calls have
  // returned. Never fails: a job that cannot get a thread of its own runs on the calling one.
  void Run(std::size_t count, Job job, void* context) const noexcept;

 private:
  std::size_t workers_;
};

}  // namespace vossbar
