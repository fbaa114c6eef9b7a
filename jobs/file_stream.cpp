#include "jobs/file_stream.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <utility>
#include <vector>

#include "cipher/des_frame.h"
#include "jobs/rc4_pipeline.h"
#include "jobs/thread_runner.h"
#include "win32/handles.h"

namespace vossbar {
namespace {

bool SeekTo(HANDLE file, std::uint64_t offset) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) != FALSE;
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

enum class Kind { DesEncrypt, DesDecrypt };

// Where one piece's bytes come from and where they go. The cipher works on
// buffer[0, cipherSize); the input lands at buffer + inputAt and the output leaves from
// buffer + outputAt, so that the DES frame's length field and fill need no copy.
struct PiecePlan {
  std::uint64_t inputOffset = 0;
  std::size_t inputSize = 0;
  std::size_t inputAt = 0;
  std::size_t cipherSize = 0;
  std::uint64_t outputOffset = 0;
  std::size_t outputSize = 0;
  std::size_t outputAt = 0;
};

struct Pass {
  Kind kind;
  SharedFile& input;
  SharedFile& output;
  std::uint64_t length;  // the frame, which is cut into pieces
  std::size_t n;         // the frame's data bytes
  const des::KeySchedule* schedule;
  JobProgress* progress;
  std::size_t pieces = 0;
  std::uint8_t* buffers = nullptr;
  std::atomic<std::size_t> nextPiece{0};
  std::atomic<StreamEnd> end{StreamEnd::Done};

  bool Stopped() const { return end.load() != StreamEnd::Done; }
  void Stop(StreamEnd why) {
    StreamEnd running = StreamEnd::Done;
    end.compare_exchange_strong(running, why);  // the first reason stays
  }
};

PiecePlan Plan(const Pass& pass, std::size_t piece) {
  const std::uint64_t begin = std::uint64_t{piece} * kStreamPiece;
  const std::uint64_t end = std::min<std::uint64_t>(begin + kStreamPiece, pass.length);
  const auto size = static_cast<std::size_t>(end - begin);
  const DataInFrame data = DataInFrameRange(pass.n, static_cast<std::size_t>(begin),
                                            static_cast<std::size_t>(end));
  if (pass.kind == Kind::DesEncrypt) {
    return {data.dataBegin, data.size(), data.offset, size, begin, size, 0};
  }
  return {begin, size, 0, size, data.dataBegin, data.size(), data.offset};
}

// The piece's bytes before the cipher: what the input holds for it, and for a DES frame
// being made the length field and the zero fill around them.
ReadResult Fill(const Pass& pass, const PiecePlan& plan, std::uint8_t* buffer) {
  std::uint8_t* const data = buffer + plan.inputAt;
  std::fill(buffer, data, std::uint8_t{0});
  std::fill(data + plan.inputSize, buffer + plan.cipherSize, std::uint8_t{0});
  if (pass.kind == Kind::DesEncrypt && plan.outputOffset == 0) StoreDesLengthField(buffer, pass.n);
  return pass.input.Read(plan.inputOffset, data, plan.inputSize);
}

void Work(Pass& pass, std::size_t worker) {
  std::uint8_t* const buffer = pass.buffers + worker * kStreamPiece;
  for (;;) {
    if (pass.progress->Cancelled()) pass.Stop(StreamEnd::Cancelled);
    if (pass.Stopped()) return;
    const std::size_t piece = pass.nextPiece.fetch_add(1);
    if (piece >= pass.pieces) return;
    const PiecePlan plan = Plan(pass, piece);
    const StreamEnd read = EndOfRead(Fill(pass, plan, buffer));
    if (read != StreamEnd::Done) pass.Stop(read);
    if (pass.Stopped()) continue;
    des::CryptBlocks(*pass.schedule, buffer, plan.cipherSize / des::kBlockSize);
    if (!pass.output.Write(plan.outputOffset, buffer + plan.outputAt, plan.outputSize)) {
      pass.Stop(StreamEnd::WriteFailed);
      continue;
    }
    pass.progress->Add(plan.inputSize);
  }
}

StreamEnd Run(Pass& pass) {
  pass.pieces = static_cast<std::size_t>((pass.length + kStreamPiece - 1) / kStreamPiece);
  // Pieces are independent: one thread per processor the process may run on, as long as
  // each has enough work to be worth its start.
  const std::size_t threads =
      des::RangeCount(static_cast<std::size_t>(pass.length), Win32ThreadRunner());
  std::vector<std::uint8_t> buffers;
  try {
    buffers.resize(threads * kStreamPiece);
  } catch (const std::bad_alloc&) {
    return StreamEnd::NoMemory;
  }
  pass.buffers = buffers.data();
  const Win32ThreadRunner runner(threads);
  runner.Run(
      threads, [](void* context, std::size_t worker) { Work(*static_cast<Pass*>(context), worker); },
      &pass);
  return pass.end.load();
}

}  // namespace

bool WriteAt(HANDLE file, std::uint64_t offset, const std::uint8_t* from, std::size_t size) {
  if (size == 0) return true;
  if (!SeekTo(file, offset)) return false;
  DWORD written = 0;
  return WriteFile(file, from, static_cast<DWORD>(size), &written, nullptr) && written == size;
}

StreamEnd EndOfRead(ReadResult read) {
  switch (read) {
    case ReadResult::Read:
      return StreamEnd::Done;
    case ReadResult::Short:
      return StreamEnd::InputChanged;
    case ReadResult::Failed:
      break;
  }
  return StreamEnd::ReadFailed;
}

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
  Pass pass{Kind::DesEncrypt, in, out, DesFrameLength(static_cast<std::size_t>(size)),
            static_cast<std::size_t>(size), &schedule, &progress};
  return Run(pass);
}

StreamEnd DecryptDesStream(HANDLE input, std::uint64_t frameLength, std::size_t n, HANDLE output,
                           const des::KeySchedule& schedule, JobProgress& progress) {
  SharedFile in(input), out(output);
  Pass pass{Kind::DesDecrypt, in, out, frameLength, n, &schedule, &progress};
  return Run(pass);
}

StreamEnd Rc4Stream(HANDLE input, std::uint64_t size, HANDLE output, rc4::State& state,
                    JobProgress& progress) {
  // One thread reads the input and one writes the output: neither handle is shared.
  class Files final : public PieceIo {
   public:
    Files(HANDLE input, HANDLE output) : input_(input), output_(output) {}
    ReadResult Read(std::uint64_t offset, std::uint8_t* into, std::size_t size) override {
      return ReadAt(input_, offset, into, size);
    }
    bool Write(std::uint64_t offset, const std::uint8_t* from, std::size_t size) override {
      return WriteAt(output_, offset, from, size);
    }

   private:
    HANDLE input_;
    HANDLE output_;
  } files(input, output);
  return Rc4Pipeline(files, size, state, progress, Win32ThreadRunner().Workers());
}

}  // namespace vossbar
