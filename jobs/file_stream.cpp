#include "jobs/file_stream.h"

#include <atomic>

#include "cipher/des_frame.h"
#include "jobs/page_buffer.h"
#include "jobs/piece_digests.h"
#include "jobs/rc4_pipeline.h"
#include "jobs/stream_plan.h"
#include "jobs/thread_runner.h"
#include "win32/handles.h"
#include "win32/lock.h"

namespace vossbar {
namespace {

// One handle that the threads of a pass read or write at their own offsets, a seek and the
// call under a lock. Reads and writes at an offset given with the call (OVERLAPPED) would
// need no lock, but cost far more per call under Wine (bench/RESULTS.md), and the system
// serialises the calls on one synchronous handle anyway.
class SharedFile {
 public:
  explicit SharedFile(HANDLE file) : file_(file) {}

  ReadResult Read(std::uint64_t offset, std::uint8_t* into, std::size_t size, std::size_t room) {
    Locked locked(lock_);
    return ReadAtLeast(file_, offset, into, size, room);
  }
  bool Write(std::uint64_t offset, const std::uint8_t* from, std::size_t size) {
    Locked locked(lock_);
    return WriteAt(file_, offset, from, size);
  }

 private:
  HANDLE file_;
  Lock lock_;  // not copyable: neither is the file it guards
};

// One DES pass over a file: what every worker shares. The ciphered pieces are written at
// their places in `output`, or, for a read-back, go nowhere: the digest of each piece's data
// is recorded in `readBack` instead.
struct DesPass {
  PassShape shape;
  SharedFile& input;
  const des::KeySchedule* schedule;
  JobProgress* progress;
  SharedFile* output = nullptr;
  PieceDigests* read = nullptr;      // the digest of each piece's input bytes, as read
  PieceDigests* readBack = nullptr;  // the digest of each piece's data, deciphered
  std::size_t pieces = 0;
  std::uint8_t* buffers = nullptr;  // one of bufferSize bytes for each worker
  std::size_t bufferSize = 0;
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
// Its digest, when the pass keeps them, is taken of the bytes as they were read. A read-back
// reads the whole piece, as a handle that bypasses the system's cache must (ReadAtLeast).
ReadResult ReadPiece(const DesPass& pass, std::size_t piece, const PiecePlan& plan,
                     std::uint8_t* buffer) {
  std::uint8_t* const data = PreparePiece(pass.shape, plan, buffer);
  const std::size_t room = pass.readBack ? pass.shape.pieceSize : plan.inputSize;
  const ReadResult read = pass.input.Read(plan.inputOffset, data, plan.inputSize, room);
  if (read == ReadResult::Read && pass.read) pass.read->Record(piece, data, plan.inputSize);
  return read;
}

// A file read back must announce the data the pass wrote into it. The length field is no data
// byte, so no digest covers it: it is checked on its own, before the piece is deciphered.
bool LengthFieldHolds(const DesPass& pass, std::size_t piece, const std::uint8_t* buffer) {
  if (!pass.readBack || piece != 0) return true;
  return DesFileDataLength(buffer, pass.shape.length, *pass.schedule) == pass.shape.n;
}

// The ciphered piece into the output, or its data's digest for a read-back.
StreamEnd PutPiece(const DesPass& pass, std::size_t piece, const PiecePlan& plan,
                   const std::uint8_t* buffer) {
  const std::uint8_t* const bytes = buffer + plan.outputAt;
  if (pass.readBack) {
    pass.readBack->Record(piece, bytes, plan.outputSize);
    return StreamEnd::Done;
  }
  return pass.output->Write(plan.outputOffset, bytes, plan.outputSize) ? StreamEnd::Done
                                                                       : StreamEnd::WriteFailed;
}

// A read-back counts the data it proved: after the pass that wrote the file, the job's
// input once more.
std::size_t CountedBytes(const DesPass& pass, const PiecePlan& plan) {
  return pass.readBack ? plan.outputSize : plan.inputSize;
}

void Work(DesPass& pass, std::size_t worker) {
  std::uint8_t* const buffer = pass.buffers + worker * pass.bufferSize;
  for (;;) {
    if (pass.progress->Cancelled()) pass.Stop(StreamEnd::Cancelled);
    if (pass.Stopped()) return;
    const std::size_t piece = pass.nextPiece.fetch_add(1);
    if (piece >= pass.pieces) return;
    const PiecePlan plan = PlanPiece(pass.shape, piece);
    const StreamEnd read = EndOfRead(ReadPiece(pass, piece, plan, buffer));
    if (read != StreamEnd::Done) {
      pass.Stop(read);
    } else if (!LengthFieldHolds(pass, piece, buffer)) {
      pass.Stop(StreamEnd::InputChanged);
    }
    if (pass.Stopped()) continue;
    des::CryptBlocks(*pass.schedule, buffer, plan.cipherSize / des::kBlockSize);
    const StreamEnd put = PutPiece(pass, piece, plan, buffer);
    if (put != StreamEnd::Done) {
      pass.Stop(put);
      continue;
    }
    pass.progress->Add(CountedBytes(pass, plan));
  }
}

StreamEnd Run(DesPass& pass) {
  pass.pieces = PieceCount(pass.shape);
  // Pieces are independent: one thread per processor the process may run on, as long as
  // each has enough work to be worth its start.
  const std::size_t threads = DesThreads(pass.shape.length, ProcessorsOfProcess());
  // A read-back reads whole pieces (ReadPiece); a pass that writes touches no more than the
  // frame, so that a small file's job neither takes nor wipes a whole piece's worth.
  pass.bufferSize = pass.readBack ? pass.shape.pieceSize : PieceBufferSize(pass.shape);
  const PageBuffer buffers(threads * pass.bufferSize);
  if (!buffers.get()) return StreamEnd::NoMemory;
  pass.buffers = buffers.get();
  const Win32ThreadRunner runner(threads);
  runner.Run(
      threads, [](void* context, std::size_t worker) { Work(*static_cast<DesPass*>(context), worker); },
      &pass);
  return pass.end.load();
}

}  // namespace

StreamEnd EncryptDesStream(HANDLE input, std::uint64_t size, HANDLE output,
                           const des::KeySchedule& schedule, JobProgress& progress,
                           PieceDigests* read) {
  SharedFile in(input), out(output);
  // The job's checks hold a DES input to kMaxDesDataLength, which a size_t counts.
  DesPass pass{DesEncryptPass(static_cast<std::size_t>(size), kStreamPiece), in, &schedule,
               &progress};
  pass.output = &out;
  pass.read = read;
  return Run(pass);
}

StreamEnd DecryptDesStream(HANDLE input, std::uint64_t frameLength, std::size_t n, HANDLE output,
                           const des::KeySchedule& schedule, JobProgress& progress) {
  SharedFile in(input), out(output);
  DesPass pass{DesDecryptPass(frameLength, n, kStreamPiece), in, &schedule, &progress};
  pass.output = &out;
  return Run(pass);
}

StreamEnd ReadBackDesStream(HANDLE input, std::size_t n, const des::KeySchedule& decryption,
                            JobProgress& progress, PieceDigests& deciphered) {
  SharedFile in(input);
  DesPass pass{DesDecryptPass(DesFrameLength(n), n, kStreamPiece), in, &decryption, &progress};
  pass.readBack = &deciphered;
  return Run(pass);
}

StreamEnd Rc4Stream(HANDLE input, std::uint64_t size, HANDLE output, rc4::State& state,
                    JobProgress& progress, PieceDigests* read) {
  // One thread reads the input and one writes the output: neither handle is shared. The
  // pipeline reads in chunks of kStreamPiece at multiples of it, which number the digests.
  class Files final : public PieceIo {
   public:
    Files(HANDLE input, HANDLE output, PieceDigests* read)
        : input_(input), output_(output), read_(read) {}
    ReadResult Read(std::uint64_t offset, std::uint8_t* into, std::size_t size) override {
      const ReadResult result = ReadAt(input_, offset, into, size);
      if (result == ReadResult::Read && read_) {
        read_->Record(static_cast<std::size_t>(offset / kStreamPiece), into, size);
      }
      return result;
    }
    bool Write(std::uint64_t offset, const std::uint8_t* from, std::size_t size) override {
      return WriteAt(output_, offset, from, size);
    }

   private:
    HANDLE input_;
    HANDLE output_;
    PieceDigests* read_;
  } files(input, output, read);
  return Rc4Pipeline(files, size, state, progress, ProcessorsOfProcess());
}

StreamEnd ReadBackRc4Stream(HANDLE input, std::uint64_t size, rc4::State& state,
                            JobProgress& progress, PieceDigests& deciphered) {
  // The pipeline's reads are whole pieces' worth of memory, at multiples of kStreamPiece:
  // each reads its whole piece, and its piece's data is only digested.
  class ReadBack final : public PieceIo {
   public:
    ReadBack(HANDLE input, PieceDigests& deciphered) : input_(input), deciphered_(deciphered) {}
    ReadResult Read(std::uint64_t offset, std::uint8_t* into, std::size_t size) override {
      return ReadAtLeast(input_, offset, into, size, kStreamPiece);
    }
    bool Write(std::uint64_t offset, const std::uint8_t* from, std::size_t size) override {
      deciphered_.Record(static_cast<std::size_t>(offset / kStreamPiece), from, size);
      return true;
    }

   private:
    HANDLE input_;
    PieceDigests& deciphered_;
  } file(input, deciphered);
  return Rc4Pipeline(file, size, state, progress, ProcessorsOfProcess());
}

std::size_t DesReadPieces(std::uint64_t size) {
  return PieceCount(DesEncryptPass(static_cast<std::size_t>(size), kStreamPiece));
}

std::size_t Rc4ReadPieces(std::uint64_t size) {
  return static_cast<std::size_t>((size + kStreamPiece - 1) / kStreamPiece);
}

}  // namespace vossbar
