// DES (FIPS 46-3): the key schedule and the block step, over whole 8-byte blocks.
//
// Blocks are read as two big-endian 32-bit halves (bit 1 of a block is the most
// significant bit of its first byte) and written back the same way. Key bits are numbered
// the same way; the parity bits 8, 16, ..., 64 take no part in the key schedule.
// Decryption is the same block step under the round keys in reverse order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "cipher/block_ranges.h"

namespace vossbar::des {

inline constexpr std::size_t kBlockSize = 8;

using Key = std::array<std::uint8_t, 8>;

enum class Direction { Encrypt, Decrypt };

// The 16 round keys, two words each: the first word holds the six key bits of S1, S3, S5
// and S7 in bits 24..29, 16..21, 8..13 and 0..5, the second those of S2, S4, S6 and S8.
// Wiped when it goes out of scope.
struct KeySchedule {
  std::array<std::uint32_t, 32> words{};
  ~KeySchedule();
};

KeySchedule MakeKeySchedule(const Key& key, Direction direction);

// Enciphers or deciphers (as the schedule was made) blockCount contiguous blocks in place,
// each by itself (electronic codebook). Ranges of blocks are independent of each other.
// Runs of detail::kBitslicedMinBlocks blocks and more go through the bitsliced kernel
// where the processor has SSE2 (chosen once, at start), the rest through the table kernel;
// the bytes are the same either way.
void CryptBlocks(const KeySchedule& schedule, std::uint8_t* blocks, std::size_t blockCount);

// Buffers of this many bytes and more are worked on by the workers of the runner, each on a
// range of its own; smaller ones by one thread.
inline constexpr std::size_t kParallelBytes = std::size_t{1} << 20;
// The least work worth a thread of its own: starting a thread costs about a millisecond
// under some systems (Wine), which is what DES takes for some 100 KiB.
inline constexpr std::size_t kMinRangeBytes = std::size_t{512} << 10;

// How many ranges a buffer of `bufferBytes` is split into: 1 below kParallelBytes, from
// there on one per worker of the runner as long as each range keeps kMinRangeBytes.
std::size_t RangeCount(std::size_t bufferBytes, const BlockRangeRunner& runner);

// CryptBlocks over `ranges` contiguous ranges of whole blocks, as equal as they can be (as
// many ranges as blocks when there are fewer blocks), each one job of `runner`. One range
// runs on the calling thread without the runner. The bytes are those of CryptBlocks.
void CryptBlockRanges(const KeySchedule& schedule, std::uint8_t* blocks, std::size_t blockCount,
                      std::size_t ranges, const BlockRangeRunner& runner);

// The fast forms of the standard's tables, for the tests that check them bit by bit.
namespace detail {

// S1..S8 merged with P: entry [box][six input bits b1..b6] is P of that S-box's output,
// rotated left by one bit as the halves are during the rounds.
using SpTables = std::array<std::array<std::uint32_t, 64>, 8>;
const SpTables& SpTable();

// IP by five masked exchanges; leaves both halves rotated left by one bit for the rounds.
void InitialPermutation(std::uint32_t& left, std::uint32_t& right);
// IP^-1 of the (rotated) halves R16, L16, by the same exchanges in reverse.
void FinalPermutation(std::uint32_t& left, std::uint32_t& right);

// The bitsliced kernel works 128 blocks per pass and a short pass costs a full one (and a
// call about half a pass more, for its key bits); it takes a run, and the last short pass of
// a run, from this many blocks on. Measured (bench/cipher_bench.cpp, short runs): the table
// kernel needs as long for some 40 blocks as the bitsliced one for a call of one pass.
inline constexpr std::size_t kBitslicedMinBlocks = 40;

// Which kernel CryptBlocks runs: Auto as above, or one of the two for every length (tests).
enum class Kernel { Auto, Table, Bitsliced };
// Whether this build and this processor can run the bitsliced kernel.
bool BitslicedAvailable();
// For tests; Bitsliced only where BitslicedAvailable(). Not synchronised: set it while no
// other thread enciphers.
void ForceKernel(Kernel kernel);

}  // namespace detail
}  // namespace vossbar::des
