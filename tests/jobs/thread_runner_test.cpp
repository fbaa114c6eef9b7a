// The program's thread runner: every job once, on several threads, all done when Run
// returns; as many workers as asked for, and by default one per processor.
#include "jobs/thread_runner.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <vector>

#include "tests/support/deadline.h"

namespace vossbar {
namespace {

std::size_t CurrentThreadKey() { return GetCurrentThreadId(); }

// With two workers or more and two jobs or more, a second thread must take a job while the
// first thread's job still runs: each job waits for that (no longer than the deadline, and
// only until it has been seen once), so that one fast thread cannot take them all.
TEST(Win32ThreadRunner, RunsEveryJobOnceOnSeveralThreadsAndWaitsForAll) {
  struct Case {
    std::size_t workers, jobs;
  };
  for (const Case c : {Case{3, 40}, Case{4, 4}, Case{16, 5}, Case{2, 2}, Case{2, 1}, Case{5, 0}}) {
    const Win32ThreadRunner runner(c.workers);
    ASSERT_EQ(runner.Workers(), c.workers);
    struct Log {
      explicit Log(std::size_t jobs, bool several) : calls(jobs), awaitSecondThread(several) {}
      std::vector<std::atomic<int>> calls;
      std::atomic<std::size_t> finished{0};
      std::mutex mutex;
      std::condition_variable changed;
      std::set<std::size_t> threads;
      bool awaitSecondThread;
    } log(c.jobs, c.workers >= 2 && c.jobs >= 2);
    runner.Run(c.jobs, [](void* context, std::size_t k) {
      Log& log = *static_cast<Log*>(context);
      ++log.calls[k];
      {
        std::unique_lock<std::mutex> lock(log.mutex);
        log.threads.insert(CurrentThreadKey());
        log.changed.notify_all();
        if (log.awaitSecondThread) {
          log.changed.wait_for(lock, std::chrono::milliseconds(vossbar::testing::kWaitMs),
                               [&] { return log.threads.size() > 1; });
          log.awaitSecondThread = false;
        }
      }
      ++log.finished;
    }, &log);
    EXPECT_EQ(log.finished.load(), c.jobs) << c.workers << " workers, " << c.jobs << " jobs";
    for (std::size_t k = 0; k < c.jobs; ++k) EXPECT_EQ(log.calls[k].load(), 1) << "job " << k;
    if (c.workers >= 2 && c.jobs >= 2) {
      EXPECT_GT(log.threads.size(), 1u) << c.workers << " workers, " << c.jobs << " jobs";
    }
    EXPECT_LE(log.threads.size(), std::max<std::size_t>(1, std::min(c.workers, c.jobs)));
  }
}

// The promise: one worker per processor the process may run on (its affinity mask, which
// `start /affinity`, Task Manager or taskset narrow), never more than kMaxWorkers.
TEST(Win32ThreadRunner, DefaultIsOneWorkerPerUsableProcessorCapped) {
  constexpr std::size_t kMax = Win32ThreadRunner::kMaxWorkers;
  const HANDLE self = GetCurrentProcess();
  DWORD_PTR allowed = 0, system = 0;
  ASSERT_TRUE(GetProcessAffinityMask(self, &allowed, &system));
  EXPECT_EQ(Win32ThreadRunner().Workers(), std::min<std::size_t>(std::popcount(allowed), kMax));
  // Held to its first processor, then to its first two, the process gets one and two workers.
  DWORD_PTR held = 0;
  for (std::size_t processors = 1; processors <= 2 && (allowed & ~held) != 0; ++processors) {
    const DWORD_PTR free = allowed & ~held;
    held |= free & (~free + 1);  // the lowest of them
    ASSERT_TRUE(SetProcessAffinityMask(self, held));
    EXPECT_EQ(Win32ThreadRunner().Workers(), processors);
  }
  ASSERT_TRUE(SetProcessAffinityMask(self, allowed));
  EXPECT_EQ(Win32ThreadRunner(1000).Workers(), kMax);
}

}  // namespace
}  // namespace vossbar
