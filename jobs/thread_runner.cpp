#include "jobs/thread_runner.h"

#include <algorithm>

namespace vossbar {
namespace {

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

}  // namespace

std::size_t ProcessorsOfProcess() {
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

UniqueHandle StartThread(LPTHREAD_START_ROUTINE main, void* context, std::size_t stackBytes) {
  return UniqueHandle(CreateThread(nullptr, stackBytes, main, context,
                                   stackBytes != 0 ? STACK_SIZE_PARAM_IS_A_RESERVATION : 0, nullptr));
}

Win32ThreadRunner::Win32ThreadRunner(std::size_t workers, std::size_t stackBytes)
    : workers_(std::clamp<std::size_t>(workers != 0 ? workers : ProcessorsOfProcess(), 1, kMaxWorkers)),
      stackBytes_(stackBytes) {}

void Win32ThreadRunner::Run(std::size_t count, Job job, void* context) const noexcept {
  if (count == 0) return;
  Shared shared{job, context, static_cast<LONG>(count), 0};
  UniqueHandle threads[kMaxWorkers];
  HANDLE started[kMaxWorkers];
  DWORD startedCount = 0;
  const std::size_t extra = std::min(count, workers_) - 1;
  for (std::size_t t = 0; t < extra; ++t) {
    threads[t] = StartThread(WorkerMain, &shared, stackBytes_);
    if (!threads[t]) break;  // the threads there are, this one among them, do it all
    started[startedCount++] = threads[t].get();
  }
  Work(shared);
  if (startedCount > 0) WaitForMultipleObjects(startedCount, started, TRUE, INFINITE);
}

}  // namespace vossbar
