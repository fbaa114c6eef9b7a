// How the file job's DES pass cuts the frame into pieces: which bytes of the input each piece
// reads, which bytes of the output it writes, and how many threads share the pieces.
// Portable arithmetic, no file and no thread: the pass in file_stream.cpp does the reads,
// the cipher and the writes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vossbar {

enum class PassKind { DesEncrypt, DesDecrypt };

// One pass: the frame of `length` bytes holding n data bytes, cut into pieces of `pieceSize`
// bytes (a multiple of the DES block).
struct PassShape {
  PassKind kind;
  std::uint64_t length;
  std::size_t n;
  std::size_t pieceSize;
};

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

// The passes of the two kinds: the DES file of n data bytes made, the n data bytes of a DES
// file of `frameLength` bytes (its first block checked) recovered.
PassShape DesEncryptPass(std::size_t n, std::size_t pieceSize);
PassShape DesDecryptPass(std::uint64_t frameLength, std::size_t n, std::size_t pieceSize);

std::size_t PieceCount(const PassShape& shape);

// The memory any piece of the pass works in: a whole piece, or the frame when it is shorter.
std::size_t PieceBufferSize(const PassShape& shape);

PiecePlan PlanPiece(const PassShape& shape, std::size_t piece);

// Makes buffer[0, plan.cipherSize) ready for the input bytes: for a frame being made the
// length field and the zero fill around them. Returns where the plan.inputSize input bytes go.
std::uint8_t* PreparePiece(const PassShape& shape, const PiecePlan& plan, std::uint8_t* buffer);

// DES frames of this many bytes and more are shared among several threads.
inline constexpr std::size_t kParallelBytes = std::size_t{1} << 20;
// The least work worth a thread of its own: several times what DES does in the time a thread
// takes to start under some systems (Wine; bench/RESULTS.md).
inline constexpr std::size_t kMinThreadBytes = std::size_t{512} << 10;

// The threads a DES pass over a frame of `frameLength` bytes runs on: 1 below
// kParallelBytes, from there on one per processor as long as each keeps kMinThreadBytes.
std::size_t DesThreads(std::uint64_t frameLength, std::size_t processors);

}  // namespace vossbar
