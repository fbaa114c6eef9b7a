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

// What CryptBlocks is made of: the fast forms of the standard's tables and the two kernels
// it chooses between (the tests check each against the printed tables and the other).
namespace detail {

// S1..S8 merged with P: entry [box][six input bits b1..b6] is P of that S-box's output,
// rotated left by one bit as the halves are during the rounds.
using SpTables = std::array<std::array<std::uint32_t, 64>, 8>;
extern const SpTables kSpTables;

// IP by five masked exchanges; leaves both halves rotated left by one bit for the rounds.
void InitialPermutation(std::uint32_t& left, std::uint32_t& right);
// IP^-1 of the (rotated) halves R16, L16, by the same exchanges in reverse.
void FinalPermutation(std::uint32_t& left, std::uint32_t& right);

// CryptBlocks by the table kernel alone, for every length.
void CryptTableBlocks(const KeySchedule& schedule, std::uint8_t* blocks, std::size_t blockCount);

// Whether this build and this processor can run the bitsliced kernel (des_bitslice.h).
bool BitslicedAvailable();

// The bitsliced kernel works 128 blocks per pass and a short pass costs a full one (and a
// call about half a pass more, for its key bits); it takes a run, and the last short pass of
// a run, from this many blocks on: the table kernel needs as long for some 40 blocks as the
// bitsliced one for a call of one pass (bench/RESULTS.md).
inline constexpr std::size_t kBitslicedMinBlocks = 40;

}  // namespace detail
}  // namespace vossbar::des
