#include "jobs/rc4_pipeline.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

#include "win32/handles.h"

namespace vossbar {
namespace {

// The reader and the writer only copy to and from the system's file calls.
constexpr SIZE_T kStackReservation = 64 * 1024;

struct Piece {
  std::uint64_t offset;
  std::size_t size;
};

std::size_t PieceCount(std::uint64_t size) {
  return static_cast<std::size_t>((size + kRc4Piece - 1) / kRc4Piece);
}

Piece PieceAt(std::uint64_t size, std::size_t k) {
  const std::uint64_t offset = std::uint64_t{k} * kRc4Piece;
  return {offset, static_cast<std::size_t>(std::min<std::uint64_t>(kRc4Piece, size - offset))};
}

StreamEnd ReadPiece(PieceIo& io, const Piece& piece, std::uint8_t* into) {
  return EndOfRead(io.Read(piece.offset, into, piece.size));
}

// Each piece read, enciphered and written before the next, in one buffer.
StreamEnd PlainLoop(PieceIo& io, std::uint64_t size, rc4::State& state, JobProgress& progress,
                    std::uint8_t* buffer) {
  for (std::size_t k = 0, pieces = PieceCount(size); k < pieces; ++k) {
    if (progress.Cancelled()) return StreamEnd::Cancelled;
    const Piece piece = PieceAt(size, k);
    const StreamEnd read = ReadPiece(io, piece, buffer);
    if (read != StreamEnd::Done) return read;
    rc4::Stream(state, buffer, piece.size);
    if (!io.Write(piece.offset, buffer, piece.size)) return StreamEnd::WriteFailed;
    progress.Add(piece.size);
  }
  return StreamEnd::Done;
}

// The ring of pieces between the reader, the cipher (the calling thread) and the writer.
// Piece k lives in slot k mod kRc4PiecesInFlight. Each semaphore counts the pieces one
// thread has handed on to the next: `free_` the slots written (the reader's), `read_` the
// pieces read (the cipher's), `ciphered_` those enciphered (the writer's). Every thread
// takes the pieces in their order, so they are enciphered and written in it.
class Ring {
 public:
  Ring(PieceIo& io, std::uint64_t size, rc4::State& state, JobProgress& progress)
      : io_(io), size_(size), pieces_(PieceCount(size)), state_(state), progress_(progress) {}
  Ring(const Ring&) = delete;
  Ring& operator=(const Ring&) = delete;

  // False when the system gives no semaphore, event or memory for the ring.
  bool Make() {
    free_.reset(CreateSemaphoreW(nullptr, kRc4PiecesInFlight, kRc4PiecesInFlight, nullptr));
    read_.reset(CreateSemaphoreW(nullptr, 0, kRc4PiecesInFlight, nullptr));
    ciphered_.reset(CreateSemaphoreW(nullptr, 0, kRc4PiecesInFlight, nullptr));
    stopped_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!free_ || !read_ || !ciphered_ || !stopped_) return false;
    try {
      buffers_.resize(kRc4PiecesInFlight * kRc4Piece);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  // The pass, or the plain loop when a thread cannot be started: until both run, nothing
  // has been enciphered or written.
  StreamEnd Run() {
    UniqueHandle writer(Start(WriterMain));
    if (!writer) return PlainLoop(io_, size_, state_, progress_, Slot(0));
    UniqueHandle reader(Start(ReaderMain));
    if (!reader) {
      SetEvent(stopped_.get());
      WaitForSingleObject(writer.get(), INFINITE);
      return PlainLoop(io_, size_, state_, progress_, Slot(0));
    }
    CipherAll();
    const HANDLE threads[] = {reader.get(), writer.get()};
    WaitForMultipleObjects(2, threads, TRUE, INFINITE);
    return end_.load();
  }

 private:
  static DWORD WINAPI ReaderMain(void* ring) {
    static_cast<Ring*>(ring)->ReadAll();
    return 0;
  }
  static DWORD WINAPI WriterMain(void* ring) {
    static_cast<Ring*>(ring)->WriteAll();
    return 0;
  }
  HANDLE Start(LPTHREAD_START_ROUTINE main) {
    return CreateThread(nullptr, kStackReservation, main, this, STACK_SIZE_PARAM_IS_A_RESERVATION,
                        nullptr);
  }

  std::uint8_t* Slot(std::size_t piece) {
    return buffers_.data() + piece % kRc4PiecesInFlight * kRc4Piece;
  }

  // Waits for a piece (or slot) handed on through `semaphore`: false once the pass stops.
  bool Take(const UniqueHandle& semaphore) {
    const HANDLE either[] = {semaphore.get(), stopped_.get()};
    return WaitForMultipleObjects(2, either, FALSE, INFINITE) == WAIT_OBJECT_0;
  }
  static void Give(const UniqueHandle& semaphore) { ReleaseSemaphore(semaphore.get(), 1, nullptr); }

  // The first reason stays; every thread wakes and leaves.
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

  void ReadAll() {
    for (std::size_t k = 0; k < pieces_ && Going() && Take(free_); ++k) {
      const StreamEnd read = ReadPiece(io_, PieceAt(size_, k), Slot(k));
      if (read != StreamEnd::Done) return Stop(read);
      Give(read_);
    }
  }

  void CipherAll() {
    for (std::size_t k = 0; k < pieces_ && Going() && Take(read_); ++k) {
      rc4::Stream(state_, Slot(k), PieceAt(size_, k).size);
      Give(ciphered_);
    }
  }

  void WriteAll() {
    for (std::size_t k = 0; k < pieces_ && Going() && Take(ciphered_); ++k) {
      const Piece piece = PieceAt(size_, k);
      if (!io_.Write(piece.offset, Slot(k), piece.size)) return Stop(StreamEnd::WriteFailed);
      progress_.Add(piece.size);
      Give(free_);
    }
  }

  PieceIo& io_;
  const std::uint64_t size_;
  const std::size_t pieces_;
  rc4::State& state_;
  JobProgress& progress_;
  UniqueHandle free_, read_, ciphered_, stopped_;
  std::vector<std::uint8_t> buffers_;
  std::atomic<StreamEnd> end_{StreamEnd::Done};
};

}  // namespace

StreamEnd Rc4Pipeline(PieceIo& io, std::uint64_t size, rc4::State& state, JobProgress& progress,
                      std::size_t processors) {
  if (processors > 1 && size > kRc4Piece) {
    Ring ring(io, size, state, progress);
    if (ring.Make()) return ring.Run();
  }
  std::vector<std::uint8_t> buffer;
  try {
    buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, kRc4Piece)));
  } catch (const std::bad_alloc&) {
    return StreamEnd::NoMemory;
  }
  return PlainLoop(io, size, state, progress, buffer.data());
}

}  // namespace vossbar
