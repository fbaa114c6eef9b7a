// The file job's pass over the file: the input read in pieces, each piece ciphered and
// written at its own place in the output. The output gets exactly the bytes of the file
// format (data_cipher.h) for the whole input, and memory stays at a few pieces whatever the
// file's size.
//
// DES pieces are independent: several at a time on the job's threads, in any order, each
// staying in the processor's cache from its read to its write; the threads are started once
// per pass, and jobs/stream_plan.h cuts the pass into its pieces. RC4's key stream is
// serial: its pass is the pipeline of jobs/rc4_pipeline.h.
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

// How a read ends the pass: Done when it does not.
StreamEnd EndOfRead(ReadResult read);

// Reads exactly `size` bytes at `offset` (moving the file position): Short when the file
// ends first.
ReadResult ReadAt(HANDLE file, std::uint64_t offset, std::uint8_t* into, std::size_t size);
// Writes `size` bytes at `offset` (moving the file position): false on an error or a short
// write (a full disk).
bool WriteAt(HANDLE file, std::uint64_t offset, const std::uint8_t* from, std::size_t size);

// The DES file of the `size` bytes of `input` (size >= 1): the frame's length field is `size`.
StreamEnd EncryptDesStream(HANDLE input, std::uint64_t size, HANDLE output,
                           const des::KeySchedule& schedule, JobProgress& progress);

// The n data bytes of the DES file of `frameLength` bytes in `input`, its length field
// already checked (DesFileDataLength gave n).
StreamEnd DecryptDesStream(HANDLE input, std::uint64_t frameLength, std::size_t n, HANDLE output,
                           const des::KeySchedule& schedule, JobProgress& progress);

// The `size` bytes of `input` XORed with the key stream of `state`, which moves on by
// `size` bytes: the pipeline on the processors the process may run on.
StreamEnd Rc4Stream(HANDLE input, std::uint64_t size, HANDLE output, rc4::State& state,
                    JobProgress& progress);

}  // namespace vossbar
