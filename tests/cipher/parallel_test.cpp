// DES on several threads: the ranges of blocks that the workers get give byte for byte the
// output of one thread, around the split points and the 1 MiB threshold; a wrong password is
// refused after one block. Natively the runner is the std::thread one; under Wine it is the
// shipped program's Win32 runner.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <random>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "cipher/data_cipher.h"
#include "cipher/des.h"
#include "cipher/des_frame.h"
#include "tests/cipher/hex.h"
#include "tests/support/deadline.h"

#ifdef _WIN32
#include <windows.h>

#include "jobs/thread_runner.h"
using ThreadRunner = vossbar::Win32ThreadRunner;
#else
#include "cipher/std_thread_runner.h"
using ThreadRunner = vossbar::StdThreadRunner;
#endif

namespace vossbar {
namespace {

using test::Bytes;

constexpr std::size_t kMiB = std::size_t{1} << 20;

ByteString RandomBytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  ByteString bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

// Runs the jobs one after another on the calling thread, as many workers as it claims, and
// counts what it was asked to do.
class CountingRunner final : public BlockRangeRunner {
 public:
  explicit CountingRunner(std::size_t workers) : workers_(workers) {}
  std::size_t Workers() const noexcept override { return workers_; }
  void Run(std::size_t count, Job job, void* context) const noexcept override {
    ++runs;
    jobs += count;
    for (std::size_t k = count; k-- > 0;) job(context, k);  // backwards: order must not matter
  }
  mutable int runs = 0;
  mutable std::size_t jobs = 0;

 private:
  std::size_t workers_;
};

std::size_t CurrentThreadKey() {
#ifdef _WIN32
  return GetCurrentThreadId();
#else
  return std::hash<std::thread::id>()(std::this_thread::get_id());
#endif
}

// With two workers or more and two jobs or more, a second thread must take a job while the
// first thread's job still runs: each job waits for that (no longer than the deadline, and
// only until it has been seen once), so that one fast thread cannot take them all.
TEST(ThreadRunner, RunsEveryJobOnceOnSeveralThreadsAndWaitsForAll) {
  struct Case {
    std::size_t workers, jobs;
  };
  for (const Case c : {Case{3, 40}, Case{4, 4}, Case{16, 5}, Case{2, 2}, Case{2, 1}, Case{5, 0}}) {
    const ThreadRunner runner(c.workers);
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
TEST(ThreadRunner, DefaultIsOneWorkerPerUsableProcessorCapped) {
  EXPECT_GE(ThreadRunner().Workers(), 1u);
#ifdef _WIN32
  constexpr std::size_t kMax = Win32ThreadRunner::kMaxWorkers;
  const HANDLE self = GetCurrentProcess();
  DWORD_PTR allowed = 0, system = 0;
  ASSERT_TRUE(GetProcessAffinityMask(self, &allowed, &system));
  EXPECT_EQ(ThreadRunner().Workers(), std::min<std::size_t>(std::popcount(allowed), kMax));
  // Held to its first processor, then to its first two, the process gets one and two workers.
  DWORD_PTR held = 0;
  for (std::size_t processors = 1; processors <= 2 && (allowed & ~held) != 0; ++processors) {
    const DWORD_PTR free = allowed & ~held;
    held |= free & (~free + 1);  // the lowest of them
    ASSERT_TRUE(SetProcessAffinityMask(self, held));
    EXPECT_EQ(ThreadRunner().Workers(), processors);
  }
  ASSERT_TRUE(SetProcessAffinityMask(self, allowed));
  EXPECT_EQ(Win32ThreadRunner(1000).Workers(), kMax);
#endif
}

// CryptBlockRanges against CryptBlocks over the same blocks, for block counts that do and do
// not divide by the range count, and for more ranges than blocks.
TEST(BlockRanges, SameBytesAsOneRangeForEveryWayOfSplitting) {
  const des::KeySchedule encrypt =
      des::MakeKeySchedule(des::Key{1, 35, 69, 103, 137, 171, 205, 239}, des::Direction::Encrypt);
  for (std::size_t blocks : {1u, 2u, 3u, 7u, 15u, 16u, 17u, 999u}) {
    const ByteString plain = RandomBytes(blocks * des::kBlockSize, static_cast<std::uint32_t>(blocks));
    ByteString serial = plain;
    des::CryptBlocks(encrypt, serial.data(), blocks);
    for (std::size_t ranges : {1u, 2u, 3u, 4u, 7u, 16u, 1000u}) {
      const ThreadRunner runner(std::min<std::size_t>(ranges, 16));
      ByteString split = plain;
      des::CryptBlockRanges(encrypt, split.data(), blocks, ranges, runner);
      EXPECT_EQ(split, serial) << blocks << " blocks in " << ranges << " ranges";
      // Backwards and on one thread: a range that overlapped another or was left out shows.
      CountingRunner counting(ranges);
      split = plain;
      des::CryptBlockRanges(encrypt, split.data(), blocks, ranges, counting);
      EXPECT_EQ(split, serial) << blocks << " blocks in " << ranges << " ranges, backwards";
      EXPECT_EQ(counting.jobs, ranges > 1 && blocks > 1 ? std::min(ranges, blocks) : 0u)
          << blocks << " blocks in " << ranges << " ranges";
    }
  }
}

// Data lengths whose frames lie just below, at and just above 1 MiB, odd block counts above
// it, and a few MiB: every runner gives the one-thread ciphertext and gets the data back.
TEST(ParallelDes, SameBytesAsOneThreadAroundTheThreshold) {
  const ByteString password = Bytes("并行 password");
  const std::size_t lengths[] = {
      kMiB - 8 - 4,      // frame 1 MiB - 1 block: one thread
      kMiB - 4,          // frame exactly 1 MiB
      kMiB - 3,          // frame 1 MiB + 1 block
      kMiB + 8 * 3 - 4,  // 131075 blocks, odd
      3 * kMiB + 5,      // 393218 blocks, not a multiple of 3, 7 or 16
  };
  const ThreadRunner runners[] = {ThreadRunner(), ThreadRunner(2), ThreadRunner(3),
                                  ThreadRunner(7), ThreadRunner(16)};
  for (const std::size_t n : lengths) {
    const ByteString data = RandomBytes(n, static_cast<std::uint32_t>(n));
    const ByteString serial = EncryptData(data, password, Des);
    ASSERT_EQ(serial.size(), DesFrameLength(n));
    for (const ThreadRunner& runner : runners) {
      const std::size_t workers = runner.Workers();
      const ByteString parallel = EncryptData(data, password, Des, runner);
      EXPECT_TRUE(parallel == serial) << "n = " << n << ", " << workers << " workers";
      EXPECT_TRUE(DecryptData(serial, password, Des, runner) == data)
          << "n = " << n << ", " << workers << " workers";
    }
  }
}

// From 1 MiB on, one range per worker, as long as every range keeps 512 KiB.
TEST(ParallelDes, RunnerIsUsedFromOneMiBOn) {
  const ByteString password = Bytes("pw");
  struct Case {
    std::size_t frameLength, workers;
    int runs;
    std::size_t ranges;
  };
  for (const Case c : {Case{kMiB - 8, 5, 0, 0}, Case{kMiB, 5, 1, 2}, Case{kMiB + 8, 5, 1, 2},
                       Case{8, 5, 0, 0}, Case{3 * kMiB - 8, 16, 1, 5}, Case{4 * kMiB, 5, 1, 5},
                       Case{4 * kMiB, 1, 0, 0}}) {
    const std::size_t n = c.frameLength - 4;
    const ByteString data = RandomBytes(n, 7);
    CountingRunner encryptRunner(c.workers);
    const ByteString ciphertext = EncryptData(data, password, Des, encryptRunner);
    ASSERT_EQ(ciphertext.size(), c.frameLength);
    EXPECT_EQ(encryptRunner.runs, c.runs) << "encrypt, frame " << c.frameLength;
    EXPECT_EQ(encryptRunner.jobs, c.ranges) << "encrypt, frame " << c.frameLength;

    CountingRunner decryptRunner(c.workers);
    EXPECT_TRUE(DecryptData(ciphertext, password, Des, decryptRunner) == data);
    EXPECT_EQ(decryptRunner.runs, c.runs) << "decrypt, frame " << c.frameLength;
    EXPECT_EQ(decryptRunner.jobs, c.ranges) << "decrypt, frame " << c.frameLength;

    CountingRunner rc4Runner(5);
    EncryptData(data, password, Rc4, rc4Runner);
    EXPECT_EQ(rc4Runner.runs, 0) << "RC4 runs on the calling thread";
  }
}

// The length field is checked on the first block before the rest is deciphered: a wrong
// password never reaches the workers.
TEST(ParallelDes, WrongPasswordIsRefusedBeforeTheWorkersStart) {
  const ByteString data = RandomBytes(2 * kMiB, 3);
  const ByteString ciphertext = EncryptData(data, Bytes("right"), Des);
  for (const char* password : {"wrong", "Right", ""}) {
    CountingRunner runner(4);
    EXPECT_TRUE(DecryptData(ciphertext, Bytes(password), Des, runner).empty()) << password;
    EXPECT_EQ(runner.runs, 0) << password;
  }
  CountingRunner runner(4);
  EXPECT_TRUE(DecryptData(ciphertext, Bytes("right"), Des, runner) == data);
  EXPECT_EQ(runner.runs, 1);
}

}  // namespace
}  // namespace vossbar
