// RC4's pass over a file. The key stream is serial, reading, XORing and writing are not: the
// job's own thread generates the key stream piece after piece, while a worker reads each
// piece, XORs its key stream onto it and writes it. Key streams pass between them through a
// ring of kRc4PiecesInFlight slots, handed over by semaphores: a thread with nothing to do
// sleeps in the system and costs nothing. On one processor the two would only take turns on
// it, so the pass is a plain loop on the job's thread, with no hand-over at all.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cipher/rc4.h"
#include "jobs/job_progress.h"
#include "jobs/piece_io.h"

namespace vossbar {

// Bytes of one piece, the unit of hand-over. Each hand-over that finds the other thread
// asleep wakes it through the system (under Wine, a round trip to its server, slow on a
// busy machine), and the worker sleeps at nearly every piece, the key stream being the
// slower side: large pieces, few hand-overs. The worker reads, XORs and writes a piece in
// chunks of kStreamPiece, which stay in its cache.
inline constexpr std::size_t kRc4Piece = std::size_t{2} << 20;
static_assert(kRc4Piece % kStreamPiece == 0);
// The ring: the key stream may be this many pieces ahead of the worker, so memory stays at
// this many pieces and a chunk whatever the file's size.
inline constexpr std::size_t kRc4PiecesInFlight = 8;
// Pieces are handed on in batches of this many, so that each thread sleeps and is woken at
// most once a batch; two batches fit the ring, one for each thread to work on.
inline constexpr std::size_t kRc4Batch = kRc4PiecesInFlight / 2;

// How the ring's two threads wait for each other: for any of `count` objects, as
// WaitForMultipleObjects. The pass takes the system's; the tests give one that fails.
using WaitForAny = DWORD (*)(DWORD count, const HANDLE* objects, DWORD milliseconds);
inline DWORD SystemWaitForAny(DWORD count, const HANDLE* objects, DWORD milliseconds) {
  return WaitForMultipleObjects(count, objects, FALSE, milliseconds);
}

// The `size` bytes of `io` XORed with the key stream of `state`, which moves on by `size`
// bytes; the first failure, or a cancel seen between pieces, ends the pass. `processors`:
// those the process may run on (1: the plain loop).
StreamEnd Rc4Pipeline(PieceIo& io, std::uint64_t size, rc4::State& state, JobProgress& progress,
                      std::size_t processors, WaitForAny wait = SystemWaitForAny);

}  // namespace vossbar
