// RC4's pipeline over pieces in memory, whose reads and writes the tests watch and hold:
// the order of the pieces and their bytes, the threads that read and write, and the ends
// of a pass (a cancel while the others wait, a short or failed read, a failed write). Its
// memory is one ring allocated whole before the pass, whatever the file's size, and its reads
// are as a read-back's handle without the system's cache needs them.
#include "jobs/rc4_pipeline.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cipher/data_cipher.h"
#include "tests/support/deadline.h"
#include "win32/handles.h"

namespace vossbar::testing {
namespace {

constexpr std::size_t P = kRc4Piece;     // handed over
constexpr std::size_t C = kStreamPiece;  // read and written
constexpr std::size_t K = kRc4PiecesInFlight;
const DWORD kGuardMs = kWaitMs;  // only a pipeline that hangs waits this long
constexpr std::size_t kPage = 4096;

ByteString Pattern(std::size_t size) {
  ByteString bytes(size);
  std::uint32_t x = static_cast<std::uint32_t>(size) * 2654435761u + 1;
  for (auto& byte : bytes) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    byte = static_cast<std::uint8_t>(x >> 24);
  }
  return bytes;
}

const ByteString kKey = {'p', 'i', 'p', 'e'};

rc4::State Keyed() {
  rc4::State state;
  rc4::KeySetup(state, kKey.data(), kKey.size());
  return state;
}

// Pieces from and to memory, each call recorded; a read or write of one piece can be made
// to fail, come short or wait for the test.
class WatchedPieces final : public PieceIo {
 public:
  explicit WatchedPieces(ByteString input) : input_(std::move(input)), output_(input_.size()) {}

  // As a handle that bypasses the system's cache reads: whole pieces into pages, the room
  // past `size` filled with what the file or the disk holds there.
  ReadResult Read(std::uint64_t offset, std::uint8_t* into, std::size_t size) override {
    Record(readers_);
    if (offset == holdReadAt) WaitForSingleObject(readGate_.get(), kGuardMs);
    if (offset == shortReadAt) return ReadResult::Short;
    if (offset == failReadAt) return ReadResult::Failed;
    if (reinterpret_cast<std::uintptr_t>(into) % kPage != 0 || offset % C != 0) {
      ++unevenReads_;
      return ReadResult::Failed;
    }
    std::memset(into, 0xEE, C);
    std::memcpy(into, input_.data() + offset, size);
    return ReadResult::Read;
  }

  bool Write(std::uint64_t offset, const std::uint8_t* from, std::size_t size) override {
    Record(writers_);
    if (offset == failWriteAt) return false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      writeOffsets_.push_back(offset);
    }
    std::memcpy(output_.data() + offset, from, size);
    if (++writesDone_ == writesBeforeSignal) SetEvent(written_.get());
    return true;
  }

  // What the test sets before the pass.
  std::uint64_t holdReadAt = ~std::uint64_t{0};  // waits for OpenReadGate
  std::uint64_t shortReadAt = ~std::uint64_t{0};
  std::uint64_t failReadAt = ~std::uint64_t{0};
  std::uint64_t failWriteAt = ~std::uint64_t{0};
  std::size_t writesBeforeSignal = 0;  // Written() is signalled after this many writes

  void OpenReadGate() { SetEvent(readGate_.get()); }
  HANDLE Written() const { return written_.get(); }

  const ByteString& output() const { return output_; }
  std::vector<std::uint64_t> writeOffsets() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writeOffsets_;
  }
  std::vector<DWORD> readers() const { return Threads(readers_); }
  std::vector<DWORD> writers() const { return Threads(writers_); }
  // Reads into memory that is not page-aligned, or at an offset that is no piece's.
  std::size_t unevenReads() const { return unevenReads_.load(); }

 private:
  void Record(std::vector<DWORD>& threads) {
    std::lock_guard<std::mutex> lock(mutex_);
    const DWORD self = GetCurrentThreadId();
    if (std::find(threads.begin(), threads.end(), self) == threads.end()) threads.push_back(self);
  }
  std::vector<DWORD> Threads(const std::vector<DWORD>& threads) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return threads;
  }

  const ByteString input_;
  ByteString output_;
  mutable std::mutex mutex_;
  std::vector<std::uint64_t> writeOffsets_;
  std::vector<DWORD> readers_, writers_;
  std::atomic<std::size_t> writesDone_{0};
  std::atomic<std::size_t> unevenReads_{0};
  UniqueHandle readGate_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  UniqueHandle written_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

// Where the chunks of the first `size` bytes begin.
std::vector<std::uint64_t> ChunkOffsets(std::uint64_t size) {
  std::vector<std::uint64_t> offsets;
  for (std::uint64_t at = 0; at < size; at += C) offsets.push_back(at);
  return offsets;
}

// Every piece written once, in order, with the bytes of one call of the stream over the
// whole input, and the state moved on as far as that call moves it; on one processor every
// read and write on the calling thread, on more all of them on one other thread.
TEST(Rc4Pipeline, WritesEachPieceOnceInOrderWithTheBytesOfOneStreamCall) {
  const std::size_t sizes[] = {1, P - 1, P, P + 1, 3 * P + 5, (K + 3) * P - 3};
  for (const std::size_t processors : {1u, 2u, 4u}) {
    for (const std::size_t size : sizes) {
      const std::string what =
          std::to_string(size) + " bytes on " + std::to_string(processors) + " processors";
      const ByteString input = Pattern(size);
      WatchedPieces pieces(input);
      rc4::State state = Keyed();
      JobProgress progress;
      const StreamEnd end = Rc4Pipeline(pieces, size, state, progress, processors);
      EXPECT_EQ(pieces.unevenReads(), 0u) << what << ": reads as a handle without the cache needs them";
      ASSERT_EQ(end, StreamEnd::Done) << what;

      rc4::State expected = Keyed();
      ByteString once = input;
      rc4::Stream(expected, once.data(), once.size());
      EXPECT_EQ(pieces.output(), once) << what;
      EXPECT_EQ(pieces.writeOffsets(), ChunkOffsets(size)) << what;
      EXPECT_EQ(progress.Done(), size) << what;
      ByteString after(64), expectedAfter(64);
      rc4::Stream(state, after.data(), after.size());
      rc4::Stream(expected, expectedAfter.data(), expectedAfter.size());
      EXPECT_EQ(after, expectedAfter) << what << ": the state moved on by the whole input";

      const std::vector<DWORD> caller{GetCurrentThreadId()};
      if (processors == 1 || size <= P) {
        EXPECT_EQ(pieces.readers(), caller) << what;
        EXPECT_EQ(pieces.writers(), caller) << what;
      } else {
        EXPECT_EQ(pieces.readers().size(), 1u) << what;
        EXPECT_NE(pieces.readers(), caller) << what;
        EXPECT_EQ(pieces.writers(), pieces.readers()) << what;
      }
    }
  }
}

// A file too large for memory, whose bytes do not matter: it counts where each read and
// write lands, which must be in order from 0 on, each piece at its own offset, never at its
// offset modulo 2^32. (What the bytes of a file past 4 GiB become, the end-to-end run of the
// program compares with the reference.)
class UnheldFile final : public PieceIo {
 public:
  explicit UnheldFile(std::uint64_t size) : size_(size) {}

  ReadResult Read(std::uint64_t offset, std::uint8_t*, std::size_t size) override {
    return Next(read_, offset, size) ? ReadResult::Read : ReadResult::Failed;
  }
  bool Write(std::uint64_t offset, const std::uint8_t*, std::size_t size) override {
    return Next(written_, offset, size);
  }

  std::uint64_t read() const { return read_; }        // the bytes read in order from 0
  std::uint64_t written() const { return written_; }  // and written
  std::size_t misplaced() const { return misplaced_; }

 private:
  bool Next(std::uint64_t& end, std::uint64_t offset, std::size_t size) {
    if (offset != end || size > size_ - end) {
      ++misplaced_;
      return false;
    }
    end += size;
    return true;
  }

  const std::uint64_t size_;
  std::uint64_t read_ = 0;
  std::uint64_t written_ = 0;
  std::size_t misplaced_ = 0;
};

// Past 4 GiB every byte is still read and written at its own offset, in the plain loop of one
// processor and in the ring of two.
TEST(Rc4Pipeline, AFilePast4GiBIsStreamedWholeAtItsOwnOffsets) {
  const std::uint64_t size = (std::uint64_t{1} << 32) + 1;
  for (const std::size_t processors : {1u, 2u}) {
    SCOPED_TRACE(std::to_string(processors) + " processors");
    UnheldFile file(size);
    rc4::State state = Keyed();
    JobProgress progress;
    EXPECT_EQ(Rc4Pipeline(file, size, state, progress, processors), StreamEnd::Done);
    EXPECT_EQ(file.read(), size);
    EXPECT_EQ(file.written(), size);
    EXPECT_EQ(file.misplaced(), 0u);
    EXPECT_EQ(progress.Done(), size);
  }
}

// The thread of the latest pass RunAside started: the one that makes the key stream.
std::atomic<DWORD> keyStreamThread{0};

// A pass on a thread of its own; its end, or a failure when it does not end.
StreamEnd RunAside(WatchedPieces& pieces, std::uint64_t size, JobProgress& progress,
                   std::size_t processors, const std::function<void()>& meanwhile,
                   WaitForAny wait = SystemWaitForAny) {
  std::atomic<StreamEnd> end{StreamEnd::Done};
  UniqueHandle ended(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  std::thread pass([&] {
    keyStreamThread = GetCurrentThreadId();
    rc4::State state = Keyed();
    end = Rc4Pipeline(pieces, size, state, progress, processors, wait);
    SetEvent(ended.get());
  });
  meanwhile();
  const bool done = WaitForSingleObject(ended.get(), kGuardMs) == WAIT_OBJECT_0;
  EXPECT_TRUE(done) << "the pass does not end";
  if (!done)
    pass.detach();  // it hangs: leave it, the test has failed
  else
    pass.join();
  return end.load();
}

// The worker is held in the read of the third piece until it has written the first two and
// the key stream has run ahead until the ring is full; then the job is cancelled and the read
// returns. Whichever thread sees the cancel first must wake the other.
TEST(Rc4Pipeline, ACancelWhileTheOthersWaitEndsThePass) {
  const std::size_t size = (K + 4) * P;
  WatchedPieces pieces(Pattern(size));
  pieces.holdReadAt = 2 * P;
  pieces.writesBeforeSignal = 2 * P / C;
  JobProgress progress;
  const StreamEnd end = RunAside(pieces, size, progress, 2, [&] {
    ASSERT_EQ(WaitForSingleObject(pieces.Written(), kGuardMs), WAIT_OBJECT_0);
    progress.Cancel();
    pieces.OpenReadGate();
  });
  EXPECT_EQ(end, StreamEnd::Cancelled);
  EXPECT_LE(pieces.writeOffsets().size(), 2 * P / C + 1);
}

// Which of the ring's waits fail: the thread the pass was called on makes the key stream, the
// other reads and writes.
enum class FailingWaits { All, KeyStreams, Worker };
std::atomic<FailingWaits> failingWaits{FailingWaits::All};

DWORD FailingWait(DWORD count, const HANDLE* objects, DWORD milliseconds) {
  const bool keyStreams = GetCurrentThreadId() == keyStreamThread.load();
  const FailingWaits failing = failingWaits.load();
  if (failing == FailingWaits::All || (failing == FailingWaits::KeyStreams) == keyStreams) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return SystemWaitForAny(count, objects, milliseconds);
}

// A wait that fails on either side stops the other side too, which may be asleep waiting for
// it, and the pass never passes for a whole one.
TEST(Rc4Pipeline, AFailedWaitOnEitherSideEndsThePass) {
  const struct {
    const char* what;
    FailingWaits failing;
  } cases[] = {
      {"every wait", FailingWaits::All},
      {"the key stream's waits", FailingWaits::KeyStreams},
      {"the worker's waits", FailingWaits::Worker},
  };
  const std::size_t size = (K + 4) * P;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    failingWaits = c.failing;
    WatchedPieces pieces(Pattern(size));
    JobProgress progress;
    EXPECT_EQ(RunAside(pieces, size, progress, 2, [] {}, FailingWait), StreamEnd::WriteFailed);
    EXPECT_LT(progress.Done(), size);
  }
}

// A read or write that fails in the middle ends the pass with its reason, on one processor
// and on more: the pieces before it are written in order, none from it on.
TEST(Rc4Pipeline, AFailedPieceEndsThePassAndNothingFromItOnIsWritten) {
  struct Case {
    const char* what;
    std::uint64_t WatchedPieces::*fault;
    StreamEnd end;
  };
  const Case cases[] = {
      {"a short read", &WatchedPieces::shortReadAt, StreamEnd::InputChanged},
      {"a failed read", &WatchedPieces::failReadAt, StreamEnd::ReadFailed},
      {"a failed write", &WatchedPieces::failWriteAt, StreamEnd::WriteFailed},
  };
  const std::size_t size = (K + 3) * P + 7;
  const std::uint64_t at = (K + 1) * P;
  for (const Case& c : cases) {
    for (const std::size_t processors : {1u, 2u}) {
      const std::string what = std::string(c.what) + " on " + std::to_string(processors);
      WatchedPieces pieces(Pattern(size));
      pieces.*c.fault = at;
      rc4::State state = Keyed();
      JobProgress progress;
      EXPECT_EQ(Rc4Pipeline(pieces, size, state, progress, processors), c.end) << what;
      const std::vector<std::uint64_t> written = pieces.writeOffsets();
      const std::vector<std::uint64_t> before = ChunkOffsets(at);
      EXPECT_TRUE(std::equal(written.begin(), written.end(), before.begin(),
                             before.begin() + std::min(written.size(), before.size())) &&
                  written.size() <= before.size())
          << what;
      EXPECT_EQ(progress.Done(), written.size() * C) << what;
    }
  }
}

}  // namespace
}  // namespace vossbar::testing
