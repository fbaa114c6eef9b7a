// What a running file job and the thread that watches it share: how far the job is, and
// whether it has been asked to stop. The job's threads count bytes; the watcher (the
// window's thread) reads the count and may ask for a stop at any time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vossbar {

class JobProgress {
 public:
  JobProgress() = default;
  // One file's share of the batch counted by `batch`: its bytes count into the batch's too,
  // and a cancel of the batch stops it.
  explicit JobProgress(JobProgress& batch) : batch_(&batch) {}
  JobProgress(const JobProgress&) = delete;
  JobProgress& operator=(const JobProgress&) = delete;

  // The total is a job's bytes, or a batch's files while its list is made and checked.

  // A file job's bytes, set once it knows them. Ignored inside a batch (SetBatch), whose
  // total of all its files' bytes stands.
  void SetFileBytes(std::uint64_t bytes) {
    if (files_.load(std::memory_order_relaxed) == 0) total_.store(bytes, std::memory_order_relaxed);
  }
  // While a batch's list is made: the files found so far; each checked one is Add(1).
  void SetFilesFound(std::size_t files) { total_.store(files, std::memory_order_relaxed); }
  // A batch of `files` files and `bytes` bytes in all: one count over its files' jobs.
  void SetBatch(std::size_t files, std::uint64_t bytes) {
    total_.store(bytes, std::memory_order_relaxed);
    files_.store(files, std::memory_order_relaxed);
  }
  // The batch's file `number` (from 1, in the batch's order) starts. Several may be under way:
  // FileNumber() is the latest started, so that it never goes back.
  void StartFile(std::size_t number) {
    std::size_t latest = file_.load(std::memory_order_relaxed);
    while (latest < number && !file_.compare_exchange_weak(latest, number, std::memory_order_relaxed)) {
    }
  }
  // The batch's file of `size` bytes has ended with `counted` of them counted by its share:
  // the batch counts it whole, whatever share of it its job got through.
  void EndFile(std::uint64_t counted, std::uint64_t size) {
    if (counted < size) {
      done_.fetch_add(size - counted, std::memory_order_relaxed);
    } else {
      done_.fetch_sub(counted - size, std::memory_order_relaxed);
    }
  }
  std::size_t Files() const { return files_.load(std::memory_order_relaxed); }
  std::size_t FileNumber() const { return file_.load(std::memory_order_relaxed); }
  // Called by the job's threads as pieces are done.
  void Add(std::uint64_t bytes) {
    done_.fetch_add(bytes, std::memory_order_relaxed);
    if (batch_) batch_->Add(bytes);
  }

  std::uint64_t Total() const { return total_.load(std::memory_order_relaxed); }
  std::uint64_t Done() const { return done_.load(std::memory_order_relaxed); }

  // Any thread: the job stops at its next piece, deletes what it has written and ends as
  // cancelled.
  void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }
  bool Cancelled() const {
    return cancelled_.load(std::memory_order_relaxed) || (batch_ && batch_->Cancelled());
  }

 private:
  JobProgress* const batch_ = nullptr;
  std::atomic<std::uint64_t> total_{0};
  std::atomic<std::uint64_t> done_{0};
  std::atomic<bool> cancelled_{false};
  std::atomic<std::size_t> files_{0};  // 0: one file's job
  std::atomic<std::size_t> file_{0};
};

}  // namespace vossbar
