#include "jobs/file_stream.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <utility>
#include <vector>

#include "jobs/stream_plan.h"
#include "jobs/thread_runner.h"
#include "win32/handles.h"

namespace vossbar {
namespace {

bool SeekTo(HANDLE file, std::uint64_t offset) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) != FALSE;
}

bool WriteAt(HANDLE file, std::uint64_t offset, const std::uint8_t* from, std::size_t size) {
  if (size == 0) return true;
  if (!SeekTo(file, offset)) return false;
  DWORD written = 0;
  return WriteFile(file, from, static_cast<DWORD>(size), &written, nullptr) && written == size;
}

// One handle that the threads of a pass read or write at their own offsets, a seek and the
// call under a lock. Reads and writes at an offset given with the call (OVERLAPPED) would
// need no lock, but cost ten times as much per call under Wine, and the system serialises
// the calls on one synchronous handle anyway.
class SharedFile {
 public:
  explicit SharedFile(HANDLE file) : file_(file) { InitializeCriticalSection(&lock_); }
  SharedFile(const SharedFile&) = delete;
  SharedFile& operator=(const SharedFile&) = delete;
  ~SharedFile() { DeleteCriticalSection(&lock_); }

  ReadResult Read(std::uint64_t offset, std::uint8_t* into, std::size_t size) {
    Locked locked(lock_);
    return ReadAt(file_, offset, into, size);
  }
  bool Write(std::uint64_t offset, const std::uint8_t* from, std::size_t size) {
    Locked locked(lock_);
    return WriteAt(file_, offset, from, size);
  }

 private:
  struct Locked {
    explicit Locked(CRITICAL_SECTION& lock) : lock(lock) { EnterCriticalSection(&lock); }
    ~Locked() { LeaveCriticalSection(&lock); }
    CRITICAL_SECTION& lock;
  };
  HANDLE file_;
  CRITICAL_SECTION lock_;
};

// RC4's key stream runs in the order of the pieces, while their reads and writes overlap:
// the thread of piece i enciphers it only after piece i - 1's turn has passed to it. The
// pieces taken and not yet past their turn are consecutive and at most one per thread, so
// each has a slot of its own (its number modulo the threads) to sleep on.
//
// A turn usually comes within one piece's cipher time, so a thread first yields for a
// while before it sleeps, and the passing thread wakes only a thread that sleeps: under
// Wine every event call is a round trip to the server, which per piece cost more than
// the overlap gained.
class Turns {
 public:
  explicit Turns(std::size_t slots) {
    if (slots < 2) return;
    for (std::size_t k = 0; k < slots; ++k) {
      UniqueHandle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
      if (!event) break;
      events_.push_back(std::move(event));
    }
    if (events_.size() < 2) events_.clear();
    sleepers_ = std::vector<std::atomic<std::size_t>>(events_.size());
    for (auto& sleeper : sleepers_) sleeper.store(kNobody);
  }
  // One thread needs no events; more need one each.
  std::size_t threads() const { return std::max<std::size_t>(1, events_.size()); }

  void Wait(std::size_t piece) {
    for (int round = 0; next_.load() != piece; ++round) {
      if (round < kYieldsBeforeSleep) {
        SwitchToThread();
        continue;
      }
      const std::size_t slot = piece % events_.size();
      sleepers_[slot].store(piece);
      if (next_.load() == piece) break;  // passed meanwhile: Pass may not have seen us
      WaitForSingleObject(events_[slot].get(), INFINITE);
    }
  }
  void Pass(std::size_t piece) {
    next_.store(piece + 1);
    if (events_.empty()) return;
    const std::size_t slot = (piece + 1) % events_.size();
    if (sleepers_[slot].load() == piece + 1) SetEvent(events_[slot].get());
  }

 private:
  static constexpr std::size_t kNobody = ~std::size_t{0};
  // A yield costs about a microsecond; a turn takes one piece's cipher time (some 100 us).
  static constexpr int kYieldsBeforeSleep = 2000;
  std::vector<UniqueHandle> events_;
  std::vector<std::atomic<std::size_t>> sleepers_;
  std::atomic<std::size_t> next_{0};
};

struct Pass {
  PassShape shape;
  SharedFile& input;
  SharedFile& output;
  const des::KeySchedule* schedule;
  rc4::State* rc4;
  JobProgress* progress;
  std::size_t pieces = 0;
  std::uint8_t* buffers = nullptr;
  Turns* turns = nullptr;
  std::atomic<std::size_t> nextPiece{0};
  std::atomic<StreamEnd> end{StreamEnd::Done};

  bool Stopped() const { return end.load() != StreamEnd::Done; }
  void Stop(StreamEnd why) {
    StreamEnd running = StreamEnd::Done;
    end.compare_exchange_strong(running, why);  // the first reason stays
  }
};

// The piece's bytes before the cipher: what the input holds for it, and for a DES frame
// being made the length field and the zero fill around them.
ReadResult Fill(const Pass& pass, const PiecePlan& plan, std::uint8_t* buffer) {
  std::uint8_t* const data = PreparePiece(pass.shape, plan, buffer);
  return pass.input.Read(plan.inputOffset, data, plan.inputSize);
}

void Cipher(Pass& pass, std::size_t piece, std::uint8_t* buffer, std::size_t size) {
  if (pass.shape.kind != PassKind::Rc4) {
    if (!pass.Stopped()) des::CryptBlocks(*pass.schedule, buffer, size / des::kBlockSize);
    return;
  }
  // Stopped or not, the turn is passed on: the threads of later pieces wait for it.
  pass.turns->Wait(piece);
  if (!pass.Stopped()) rc4::Stream(*pass.rc4, buffer, size);
  pass.turns->Pass(piece);
}

void Work(Pass& pass, std::size_t worker) {
  std::uint8_t* const buffer = pass.buffers + worker * kStreamPiece;
  for (;;) {
    if (pass.progress->Cancelled()) pass.Stop(StreamEnd::Cancelled);
    if (pass.Stopped()) return;
    const std::size_t piece = pass.nextPiece.fetch_add(1);
    if (piece >= pass.pieces) return;
    const PiecePlan plan = PlanPiece(pass.shape, piece);
    switch (Fill(pass, plan, buffer)) {
      case ReadResult::Read:
        break;
      case ReadResult::Short:
        pass.Stop(StreamEnd::InputChanged);
        break;
      case ReadResult::Failed:
        pass.Stop(StreamEnd::ReadFailed);
        break;
    }
    Cipher(pass, piece, buffer, plan.cipherSize);
    if (pass.Stopped()) continue;
    if (!pass.output.Write(plan.outputOffset, buffer + plan.outputAt, plan.outputSize)) {
      pass.Stop(StreamEnd::WriteFailed);
      continue;
    }
    pass.progress->Add(plan.inputSize);
  }
}

// DES pieces are independent: one thread per processor the process may run on, as long as
// each has enough work to be worth its start. RC4 enciphers one piece at a time, so three
// threads are enough: while one enciphers, one reads the next piece and one writes the last.
std::size_t ThreadsFor(const Pass& pass) {
  const Win32ThreadRunner processors;
  if (pass.shape.kind != PassKind::Rc4) return DesThreads(pass.shape.length, processors.Workers());
  return std::min<std::size_t>({3, processors.Workers(), pass.pieces});
}

StreamEnd Run(Pass& pass) {
  pass.pieces = PieceCount(pass.shape);
  Turns turns(pass.shape.kind == PassKind::Rc4 ? ThreadsFor(pass) : 1);
  const std::size_t threads = pass.shape.kind == PassKind::Rc4 ? turns.threads() : ThreadsFor(pass);
  std::vector<std::uint8_t> buffers;
  try {
    buffers.resize(threads * kStreamPiece);
  } catch (const std::bad_alloc&) {
    return StreamEnd::NoMemory;
  }
  pass.buffers = buffers.data();
  pass.turns = &turns;
  const Win32ThreadRunner runner(threads);
  runner.Run(
      threads, [](void* context, std::size_t worker) { Work(*static_cast<Pass*>(context), worker); },
      &pass);
  return pass.end.load();
}

}  // namespace

ReadResult ReadAt(HANDLE file, std::uint64_t offset, std::uint8_t* into, std::size_t size) {
  if (size == 0) return ReadResult::Read;
  if (!SeekTo(file, offset)) return ReadResult::Failed;
  // A disk file gives all that was asked for unless it ends first.
  DWORD arrived = 0;
  if (!ReadFile(file, into, static_cast<DWORD>(size), &arrived, nullptr)) return ReadResult::Failed;
  return arrived == size ? ReadResult::Read : ReadResult::Short;
}

StreamEnd EncryptDesStream(HANDLE input, std::uint64_t size, HANDLE output,
                           const des::KeySchedule& schedule, JobProgress& progress) {
  SharedFile in(input), out(output);
  Pass pass{DesEncryptPass(static_cast<std::size_t>(size), kStreamPiece), in, out, &schedule,
            nullptr, &progress};
  return Run(pass);
}

StreamEnd DecryptDesStream(HANDLE input, std::uint64_t frameLength, std::size_t n, HANDLE output,
                           const des::KeySchedule& schedule, JobProgress& progress) {
  SharedFile in(input), out(output);
  Pass pass{DesDecryptPass(frameLength, n, kStreamPiece), in, out, &schedule, nullptr, &progress};
  return Run(pass);
}

StreamEnd Rc4Stream(HANDLE input, std::uint64_t size, HANDLE output, rc4::State& state,
                    JobProgress& progress) {
  SharedFile in(input), out(output);
  Pass pass{Rc4Pass(size, kStreamPiece), in, out, nullptr, &state, &progress};
  return Run(pass);
}

}  // namespace vossbar
