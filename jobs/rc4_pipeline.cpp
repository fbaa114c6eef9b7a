#include "jobs/rc4_pipeline.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include "cipher/wipe.h"
#include "jobs/page_buffer.h"
#include "jobs/thread_runner.h"
#include "win32/handles.h"

namespace vossbar {
namespace {

struct Piece {
  std::uint64_t offset;
  std::size_t size;
};

// A file's pieces are counted in a size_t even where it is 32 bits: 2^32 pieces of kRc4Piece
// would be a file of 8 PiB.
std::size_t PieceCount(std::uint64_t size) {
  return static_cast<std::size_t>((size + kRc4Piece - 1) / kRc4Piece);
}

// The bytes of a file of `size` bytes from `offset` on, `most` at most: a size_t counts them,
// while the offset may lie past 4 GiB.
Piece PieceFrom(std::uint64_t size, std::uint64_t offset, std::size_t most) {
  return {offset, static_cast<std::size_t>(std::min<std::uint64_t>(most, size - offset))};
}

Piece PieceAt(std::uint64_t size, std::size_t k) {
  return PieceFrom(size, std::uint64_t{k} * kRc4Piece, kRc4Piece);
}

StreamEnd ReadPiece(PieceIo& io, const Piece& piece, std::uint8_t* into) {
  return EndOfRead(io.Read(piece.offset, into, piece.size));
}

// bytes[0, size) ^= keyStream[0, size), a word at a time.
void XorInto(std::uint8_t* bytes, const std::uint8_t* keyStream, std::size_t size) {
  std::size_t k = 0;
  for (; k + sizeof(std::uintptr_t) <= size; k += sizeof(std::uintptr_t)) {
    std::uintptr_t word, stream;
    std::memcpy(&word, bytes + k, sizeof word);
    std::memcpy(&stream, keyStream + k, sizeof stream);
    word ^= stream;
    std::memcpy(bytes + k, &word, sizeof word);
  }
  for (; k < size; ++k) bytes[k] ^= keyStream[k];
}

// The bytes of `piece` from `offset` within it on, kStreamPiece at most.
Piece ChunkAt(const Piece& piece, std::size_t offset) {
  return {piece.offset + offset, std::min(kStreamPiece, piece.size - offset)};
}

// Each chunk read, enciphered and written before the next, in one buffer of kStreamPiece in
// pages of its own (PieceIo).
StreamEnd PlainLoop(PieceIo& io, std::uint64_t size, rc4::State& state, JobProgress& progress,
                    std::uint8_t* buffer) {
  for (std::uint64_t offset = 0; offset < size; offset += kStreamPiece) {
    if (progress.Cancelled()) return StreamEnd::Cancelled;
    const Piece chunk = PieceFrom(size, offset, kStreamPiece);
    const StreamEnd read = ReadPiece(io, chunk, buffer);
    if (read != StreamEnd::Done) return read;
    rc4::Stream(state, buffer, chunk.size);
    if (!io.Write(chunk.offset, buffer, chunk.size)) return StreamEnd::WriteFailed;
    progress.Add(chunk.size);
  }
  return StreamEnd::Done;
}

// RC4's key stream is serial, XOR is not: the calling thread generates the key stream of
// piece after piece into a ring of kRc4PiecesInFlight slots, while one worker reads each
// piece chunk by chunk, XORs the chunk's key stream onto it and writes it. A chunk's data
// stays in the worker's cache from its read to its write (the system's copies in and out
// of a buffer larger than the cache cost system time, as they would for DES), and only the
// key stream passes from one processor to the other. (Reading, enciphering and writing on
// three threads moved each byte between processors twice.) Key stream k lives in slot
// k mod kRc4PiecesInFlight; `free_` counts the slots the worker has used up, `ready_` the
// key streams made, each handed on in batches; both threads take the pieces in their order.
class Ring {
 public:
  Ring(PieceIo& io, std::uint64_t size, rc4::State& state, JobProgress& progress, WaitForAny wait)
      : io_(io), size_(size), pieces_(PieceCount(size)), state_(state), progress_(progress),
        wait_(wait), chunk_(kStreamPiece) {}
  Ring(const Ring&) = delete;
  Ring& operator=(const Ring&) = delete;
  ~Ring() { Wipe(keyStreams_.data(), keyStreams_.size()); }

  // False when the system gives no semaphore, event or memory for the ring.
  bool Make() {
    free_.reset(CreateSemaphoreW(nullptr, kRc4PiecesInFlight, kRc4PiecesInFlight, nullptr));
    ready_.reset(CreateSemaphoreW(nullptr, 0, kRc4PiecesInFlight, nullptr));
    stopped_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!free_ || !ready_ || !stopped_ || !chunk_.get()) return false;
    try {
      keyStreams_.resize(kRc4PiecesInFlight * kRc4Piece);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  // The pass, or the plain loop when the worker cannot be started.
  StreamEnd Run() {
    // The worker only reads, XORs and writes.
    UniqueHandle worker = StartThread(WorkerMain, this, kSmallStack);
    if (!worker) return PlainLoop(io_, size_, state_, progress_, chunk_.get());
    GenerateAll();
    WaitForSingleObject(worker.get(), INFINITE);
    return end_.load();
  }

 private:
  static DWORD WINAPI WorkerMain(void* ring) {
    static_cast<Ring*>(ring)->WorkAll();
    return 0;
  }

  std::uint8_t* KeyStream(std::size_t piece) {
    return keyStreams_.data() + piece % kRc4PiecesInFlight * kRc4Piece;
  }

  // Waits for a slot or key stream handed on through `semaphore`: false once the pass stops.
  // A wait that fails stops the pass too: the other thread may be asleep waiting for this
  // one, and the pieces this one leaves undone must never pass for a whole output.
  bool Take(const UniqueHandle& semaphore) {
    const HANDLE either[] = {semaphore.get(), stopped_.get()};
    const DWORD woken = wait_(2, either, INFINITE);
    if (woken == WAIT_OBJECT_0) return true;
    if (woken != WAIT_OBJECT_0 + 1) Stop(StreamEnd::WriteFailed);
    return false;
  }
  // Hands on the pieces up to and including `piece` once a batch of kRc4Batch is complete,
  // or the last piece is: the other thread, asleep at the end of the last batch, wakes once
  // a batch, not once a piece.
  void GiveBatch(const UniqueHandle& semaphore, std::size_t piece) {
    const bool last = piece + 1 == pieces_;
    if ((piece + 1) % kRc4Batch != 0 && !last) return;
    const auto count = static_cast<LONG>(last ? (piece % kRc4Batch) + 1 : kRc4Batch);
    ReleaseSemaphore(semaphore.get(), count, nullptr);
  }

  // The first reason stays; the other thread wakes and leaves.
  void Stop(StreamEnd why) {
    StreamEnd running = StreamEnd::Done;
    end_.compare_exchange_strong(running, why);
    SetEvent(stopped_.get());
  }
  // Between pieces: a cancel stops the pass; false once it is stopped.
  bool Going() {
    if (progress_.Cancelled()) Stop(StreamEnd::Cancelled);
    return end_.load() == StreamEnd::Done;
  }

  // The key stream over zeros, a chunk at a time while the chunk is in the cache.
  void GenerateAll() {
    for (std::size_t k = 0; k < pieces_ && Going() && Take(free_); ++k) {
      const Piece piece = PieceAt(size_, k);
      for (std::size_t offset = 0; offset < piece.size; offset += kStreamPiece) {
        std::uint8_t* const keyStream = KeyStream(k) + offset;
        const std::size_t chunkSize = ChunkAt(piece, offset).size;
        std::fill(keyStream, keyStream + chunkSize, std::uint8_t{0});
        rc4::Stream(state_, keyStream, chunkSize);
      }
      GiveBatch(ready_, k);
    }
  }

  // The first chunk of a piece is read before its key stream is waited for.
  void WorkAll() {
    for (std::size_t k = 0; k < pieces_ && Going(); ++k) {
      const Piece piece = PieceAt(size_, k);
      for (std::size_t offset = 0; offset < piece.size; offset += kStreamPiece) {
        if (offset > 0 && !Going()) return;
        const Piece chunk = ChunkAt(piece, offset);
        const StreamEnd read = ReadPiece(io_, chunk, chunk_.get());
        if (read != StreamEnd::Done) return Stop(read);
        if (offset == 0 && !Take(ready_)) return;
        XorInto(chunk_.get(), KeyStream(k) + offset, chunk.size);
        if (!io_.Write(chunk.offset, chunk_.get(), chunk.size)) {
          return Stop(StreamEnd::WriteFailed);
        }
        progress_.Add(chunk.size);
      }
      GiveBatch(free_, k);
    }
  }

  PieceIo& io_;
  const std::uint64_t size_;
  const std::size_t pieces_;
  rc4::State& state_;
  JobProgress& progress_;
  const WaitForAny wait_;
  UniqueHandle free_, ready_, stopped_;
  std::vector<std::uint8_t> keyStreams_;
  const PageBuffer chunk_;
  std::atomic<StreamEnd> end_{StreamEnd::Done};
};

}  // namespace

StreamEnd Rc4Pipeline(PieceIo& io, std::uint64_t size, rc4::State& state, JobProgress& progress,
                      std::size_t processors, WaitForAny wait) {
  if (processors > 1 && size > kRc4Piece) {
    Ring ring(io, size, state, progress, wait);
    if (ring.Make()) return ring.Run();
  }
  const PageBuffer buffer(kStreamPiece);
  if (!buffer.get()) return StreamEnd::NoMemory;
  return PlainLoop(io, size, state, progress, buffer.get());
}

}  // namespace vossbar
