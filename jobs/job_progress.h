// What a running file job and the thread that watches it share: how far the job is, and
// whether it has been asked to stop. The job's threads count bytes; the watcher (the
// window's thread) reads the count and may ask for a stop at any time.
#pragma once

#include <atomic>
#include <cstdint>

namespace vossbar {

class JobProgress {
 public:
  JobProgress() = default;
  JobProgress(const JobProgress&) = delete;
  JobProgress& operator=(const JobProgress&) = delete;

  // Set by the job once it knows how many bytes it will work through.
  void SetTotal(std::uint64_t bytes) { total_.store(bytes, std::memory_order_relaxed); }
  // Called by the job's threads as pieces are done.
  void Add(std::uint64_t bytes) { done_.fetch_add(bytes, std::memory_order_relaxed); }

  std::uint64_t Total() const { return total_.load(std::memory_order_relaxed); }
  std::uint64_t Done() const { return done_.load(std::memory_order_relaxed); }

  // Any thread: the job stops at its next piece, deletes what it has written and ends as
  // cancelled.
  void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }
  bool Cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

 private:
  std::atomic<std::uint64_t> total_{0};
  std::atomic<std::uint64_t> done_{0};
  std::atomic<bool> cancelled_{false};
};

}  // namespace vossbar
