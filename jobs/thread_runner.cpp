#include "jobs/thread_runner.h"

#include <windows.h>

#include <algorithm>

namespace vossbar {
namespace {

// The workers only encipher; a small stack reservation keeps the address space of a 32-bit
// process free for the file's buffer.
constexpr SIZE_T kStackReservation = 64 * 1024;

struct Shared {
  Win32ThreadRunner::Job job;
  void* context;
  LONG count;
  volatile LONG next;
};

// Takes jobs until none is left.
void Work(Shared& shared) {
  for (LONG k; (k = InterlockedIncrement(&shared.next) - 1) < shared.count;) {
    shared.job(shared.context, static_cast<std::size_t>(k));
  }
}

DWORD WINAPI WorkerMain(void* parameter) {
  Work(*static_cast<Shared*>(parameter));
  return 0;
}

// The processors this process may run on: more threads than these only take turns on
// them (under `start /affinity` or taskset a job would otherwise be slowed, not sped up).
std::size_t ProcessorCount() {
  DWORD_PTR processMask = 0;
  DWORD_PTR systemMask = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask) && processMask != 0) {
    std::size_t count = 0;
    for (; processMask != 0; processMask &= processMask - 1) ++count;
    return count;
  }
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors;
}

}  // namespace

Win32ThreadRunner::Win32ThreadRunner(std::size_t workers)
    : workers_(std::clamp<std::size_t>(workers != 0 ? workers : ProcessorCount(), 1, kMaxWorkers)) {}

void Win32ThreadRunner::Run(std::size_t count, Job job, void* context) const noexcept {
  if (count == 0) return;
  Shared shared{job, context, static_cast<LONG>(count), 0};
  HANDLE threads[kMaxWorkers];
  DWORD started = 0;
  const std::size_t extra = std::min(count, workers_) - 1;
  for (std::size_t t = 0; t < extra; ++t) {
    HANDLE thread = CreateThread(nullptr, kStackReservation, WorkerMain, &shared,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == nullptr) break;  // the threads there are, this one among them, do it all
    threads[started++] = thread;
  }
  Work(shared);
  if (started > 0) WaitForMultipleObjects(started, threads, TRUE, INFINITE);
  for (DWORD t = 0; t < started; ++t) CloseHandle(threads[t]);
}

}  // namespace vossbar
