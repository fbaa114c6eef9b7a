// The program's thread runner: every job once, on several threads, all done when Run
// returns; as many workers as asked for, and by default one per processor.
#include "jobs/thread_runner.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <vector>

namespace vossbar {
namespace {

std::size_t CurrentThreadKey() { return GetCurrentThreadId(); }

void Pause() { Sleep(2); }

TEST(Win32ThreadRunner, RunsEveryJobOnceOnSeveralThreadsAndWaitsForAll) {
  struct Case {
    std::size_t workers, jobs;
  };
  for (const Case c : {Case{3, 40}, Case{4, 4}, Case{16, 5}, Case{2, 1}, Case{5, 0}}) {
    const Win32ThreadRunner runner(c.workers);
    ASSERT_EQ(runner.Workers(), c.workers);
    struct Log {
      explicit Log(std::size_t jobs) : calls(jobs) {}
      std::vector<std::atomic<int>> calls;
      std::atomic<std::size_t> finished{0};
      std::mutex mutex;
      std::set<std::size_t> threads;
    } log(c.jobs);
    runner.Run(c.jobs, [](void* context, std::size_t k) {
      Log& log = *static_cast<Log*>(context);
      ++log.calls[k];
      Pause();  // long enough for every worker to take some jobs
      {
        std::lock_guard<std::mutex> lock(log.mutex);
        log.threads.insert(CurrentThreadKey());
      }
      ++log.finished;
    }, &log);
    EXPECT_EQ(log.finished.load(), c.jobs) << c.workers << " workers, " << c.jobs << " jobs";
    for (std::size_t k = 0; k < c.jobs; ++k) EXPECT_EQ(log.calls[k].load(), 1) << "job " << k;
    if (c.jobs >= 2 * c.workers) {
      EXPECT_GT(log.threads.size(), 1u) << c.workers << " workers, " << c.jobs << " jobs";
    }
    EXPECT_LE(log.threads.size(), c.workers);
  }
}

TEST(Win32ThreadRunner, DefaultIsOneWorkerPerCoreCapped) {
  const std::size_t cores = Win32ThreadRunner().Workers();
  EXPECT_GE(cores, 1u);
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  EXPECT_EQ(cores, std::min<std::size_t>(info.dwNumberOfProcessors, Win32ThreadRunner::kMaxWorkers));
  EXPECT_EQ(Win32ThreadRunner(1000).Workers(), Win32ThreadRunner::kMaxWorkers);
}

}  // namespace
}  // namespace vossbar
