#include "cipher/std_thread_runner.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace vossbar {

StdThreadRunner::StdThreadRunner(std::size_t workers)
    : workers_(workers != 0 ? workers : std::max(1u, std::thread::hardware_concurrency())) {}

void StdThreadRunner::Run(std::size_t count, Job job, void* context) const noexcept {
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t k; (k = next.fetch_add(1)) < count;) job(context, k);
  };
  std::vector<std::thread> threads;
  try {
    const std::size_t extra = std::min(count, workers_) - (count > 0 ? 1 : 0);
    threads.reserve(extra);
    for (std::size_t t = 0; t < extra; ++t) threads.emplace_back(work);
  } catch (const std::exception&) {  // no more threads or no memory: the others do the rest
  }
  work();
  for (std::thread& thread : threads) thread.join();
}

}  // namespace vossbar
