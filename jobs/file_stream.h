// The file job's pass over the file: the input read in pieces, each piece ciphered and
// written at its own place in the output. The output gets exactly the bytes of the file
// format (data_cipher.h) for the whole input, and memory stays at a few pieces whatever the
// file's size.
//
// DES pieces are independent: several at a time on the job's threads, in any order, each
// staying in the processor's cache from its read to its write; the threads are started once
// per pass, and jobs/stream_plan.h cuts the pass into its pieces. RC4's key stream is
// serial: its pass is the pipeline of jobs/rc4_pipeline.h. The pieces' memory is in pages of
// its own, wiped before it is given back (jobs/page_buffer.h).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "cipher/des.h"
#include "cipher/rc4.h"
#include "jobs/job_progress.h"
#include "jobs/piece_io.h"

namespace vossbar {
class PieceDigests;  // jobs/piece_digests.h
}

namespace vossbar {

// The DES file of the `size` bytes of `input` (size >= 1): the frame's length field is `size`.
// `read`, when given, gets the digest of the input bytes of each piece, by the piece's
// number (DesReadPieces pieces).
StreamEnd EncryptDesStream(HANDLE input, std::uint64_t size, HANDLE output,
                           const des::KeySchedule& schedule, JobProgress& progress,
                           PieceDigests* read = nullptr);

// The n data bytes of the DES file of `frameLength` bytes in `input`, its length field
// already checked (DesFileDataLength gave n).
StreamEnd DecryptDesStream(HANDLE input, std::uint64_t frameLength, std::size_t n, HANDLE output,
                           const des::KeySchedule& schedule, JobProgress& progress);

// The `size` bytes of `input` XORed with the key stream of `state`, which moves on by
// `size` bytes: the pipeline on the processors the process may run on. `read`, when given,
// gets the digest of each kStreamPiece of the input, by its number (Rc4ReadPieces pieces).
StreamEnd Rc4Stream(HANDLE input, std::uint64_t size, HANDLE output, rc4::State& state,
                    JobProgress& progress, PieceDigests* read = nullptr);

// A read-back: the file a job wrote, read again to prove it, in whole pieces at multiples of
// kStreamPiece into memory in pages of its own, as a handle that bypasses the system's cache
// needs (the last read may reach past the file's end). Each piece is deciphered and its data's
// digest recorded in `deciphered` by the piece's number, as the pass that wrote the file
// recorded what it read, and nothing is written. The data counts in `progress`.

// The DES file of n data bytes in `input`, on the threads of a DES pass: InputChanged when its
// length field announces other data or it comes short.
StreamEnd ReadBackDesStream(HANDLE input, std::size_t n, const des::KeySchedule& decryption,
                            JobProgress& progress, PieceDigests& deciphered);

// The RC4 file of `size` bytes in `input`, deciphered under `state` by the pipeline of
// jobs/rc4_pipeline.h.
StreamEnd ReadBackRc4Stream(HANDLE input, std::uint64_t size, rc4::State& state,
                            JobProgress& progress, PieceDigests& deciphered);

// How many pieces the digests of a pass over `size` bytes of data count.
std::size_t DesReadPieces(std::uint64_t size);
std::size_t Rc4ReadPieces(std::uint64_t size);

}  // namespace vossbar
