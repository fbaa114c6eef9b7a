// The program's threads, all started here: the runtime's thread model is win32, so it has no
// std::thread, and every thread is a Win32 one (CreateThread). A runner of independent jobs
// on one thread per processor the process may run on, and the start of a single thread.
#pragma once

#include <windows.h>

#include <cstddef>

#include "win32/handles.h"

namespace vossbar {

// The processors this process may run on: more threads than these only take turns on them
// (under `start /affinity` or taskset a job would otherwise be slowed, not sped up).
std::size_t ProcessorsOfProcess();

// A stack reservation for threads that only encipher, read or write: it keeps the address
// space of a 32-bit process free for the files' buffers.
inline constexpr std::size_t kSmallStack = 64 * 1024;

// Starts main(context) on a new thread reserving `stackBytes` of stack (0: the program's
// default); empty when the system gives no thread.
UniqueHandle StartThread(LPTHREAD_START_ROUTINE main, void* context, std::size_t stackBytes = 0);

class Win32ThreadRunner {
 public:
  static constexpr std::size_t kMaxWorkers = 16;

  // One job: job(context, index).
  using Job = void (*)(void* context, std::size_t index);

  // `workers` threads at most (the calling one among them); 0 means ProcessorsOfProcess().
  // Capped at kMaxWorkers. The threads it starts reserve `stackBytes` of stack each.
  explicit Win32ThreadRunner(std::size_t workers = 0, std::size_t stackBytes = kSmallStack);

  // How many jobs run at the same time at most; 1 means one after another.
  std::size_t Workers() const noexcept { return workers_; }

  // Calls job(context, k) exactly once for every k in 0 .. count - 1, in any order and
  // possibly at the same time on other threads, and returns only when all calls have
  // returned. Never fails: a job that cannot get a thread of its own runs on the calling one.
  void Run(std::size_t count, Job job, void* context) const noexcept;

 private:
  std::size_t workers_;
  std::size_t stackBytes_;
};

}  // namespace vossbar
