// The file job's pass over the file: the input read in pieces, each piece ciphered and
// written at its own place in the output, several pieces at a time on the job's threads.
// Memory stays at one piece per thread whatever the file's size, and each piece stays in
// the processor's cache from its read to its write.
//
// Every piece is read and written at its own offset, so pieces may be done in any order;
// the threads are started once per pass. The output gets exactly the bytes of the file format
// (data_cipher.h) for the whole input; jobs/stream_plan.h cuts the pass into its pieces.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "cipher/des.h"
#include "cipher/rc4.h"
#include "jobs/job_progress.h"

namespace vossbar {

// The bytes a piece covers: small enough to stay in the processor's cache from its read to its
// write, large enough that the per-piece calls cost little. Under Wine every read and write is
// several calls deep, and the writes of all threads go through one lock: 1 GiB DES jobs took
// 1.2-1.6 s with 256 KiB pieces against 1.6-1.8 s with 64 KiB on a quiet machine.
// A multiple of the DES block.
inline constexpr std::size_t kStreamPiece = std::size_t{256} << 10;
static_assert(kStreamPiece % des::kBlockSize == 0);

enum class StreamEnd {
  Done,
  InputChanged,  // a read came short: the input is not the size it was
  ReadFailed,    // the system could not read the input (a device error, a lock)
  WriteFailed,   // a write failed or came short (a full disk)
  Cancelled,     // JobProgress::Cancel, seen between pieces
  NoMemory,      // no memory for the pieces
};

enum class ReadResult { Read, Short, Failed };

// Reads exactly `size` bytes at `offset` (moving the file position): Short when the file
// ends first.
ReadResult ReadAt(HANDLE file, std::uint64_t offset, std::uint8_t* into, std::size_t size);

// The DES file of the `size` bytes of `input` (size >= 1): the frame's length field is `size`.
StreamEnd EncryptDesStream(HANDLE input, std::uint64_t size, HANDLE output,
                           const des::KeySchedule& schedule, JobProgress& progress);

// The n data bytes of the DES file of `frameLength` bytes in `input`, its length field
// already checked (DesFileDataLength gave n).
StreamEnd DecryptDesStream(HANDLE input, std::uint64_t frameLength, std::size_t n, HANDLE output,
                           const des::KeySchedule& schedule, JobProgress& progress);

// The `size` bytes of `input` XORed with the key stream of `state`, which moves on by
// `size` bytes.
StreamEnd Rc4Stream(HANDLE input, std::uint64_t size, HANDLE output, rc4::State& state,
                    JobProgress& progress);

}  // namespace vossbar
