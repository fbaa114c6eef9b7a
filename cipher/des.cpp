#include "cipher/des.h"

#include <algorithm>
#include <bit>

#include "cipher/des_bitslice.h"
#include "cipher/des_tables.h"
#include "cipher/wipe.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace vossbar::des {
namespace {

// Output bit k (from 1, most significant first) of the table's width is input bit
// table[k - 1] of an inWidth-bit word.
template <std::size_t N>
constexpr std::uint64_t Permute(std::uint64_t input, int inWidth,
                                const std::array<std::uint8_t, N>& table) {
  std::uint64_t output = 0;
  for (std::uint8_t from : table) output = output << 1 | ((input >> (inWidth - from)) & 1);
  return output;
}

constexpr detail::SpTables MakeSpTables() {
  detail::SpTables sp{};
  for (int box = 0; box < 8; ++box) {
    for (std::uint32_t input = 0; input < 64; ++input) {
      const std::uint32_t row = ((input >> 4) & 2) | (input & 1);
      const std::uint32_t column = (input >> 1) & 15;
      const std::uint32_t sOutput = kSBoxes[box][row * 16 + column];
      // The S-box outputs stand side by side, S1 in bits 1..4, before P reorders them.
      const auto merged = static_cast<std::uint32_t>(
          Permute(sOutput << (28 - 4 * box), 32, kPermutation));
      sp[box][input] = std::rotl(merged, 1);
    }
  }
  return sp;
}

}  // namespace

// Computed by the compiler: the program carries the merged tables, not the code that makes them.
constexpr detail::SpTables detail::kSpTables = MakeSpTables();

namespace {

constexpr const detail::SpTables& kSp = detail::kSpTables;

constexpr std::uint32_t Rotate28(std::uint32_t half, int count) {
  return ((half << count) | (half >> (28 - count))) & 0x0fffffff;
}

// f(R, K) of one round. The half comes rotated left by one bit, so rotating it right by
// four more puts E's six bits for S1 (32, 1..5) at bits 24..29, those of S3 at 16..21 and
// so on; the unrotated half has those of S2, S4, S6, S8 at the same places.
inline std::uint32_t Feistel(std::uint32_t half, const std::uint32_t* roundKey) {
  std::uint32_t w = std::rotr(half, 4) ^ roundKey[0];
  std::uint32_t f = kSp[0][(w >> 24) & 0x3f] | kSp[2][(w >> 16) & 0x3f] |
                    kSp[4][(w >> 8) & 0x3f] | kSp[6][w & 0x3f];
  w = half ^ roundKey[1];
  f |= kSp[1][(w >> 24) & 0x3f] | kSp[3][(w >> 16) & 0x3f] | kSp[5][(w >> 8) & 0x3f] |
       kSp[7][w & 0x3f];
  return f;
}

inline std::uint32_t LoadBigEndian(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

inline void StoreBigEndian(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

// Swaps the bits of a selected by mask << shift with the bits of b selected by mask.
inline void Exchange(std::uint32_t& a, std::uint32_t& b, int shift, std::uint32_t mask) {
  const std::uint32_t t = ((a >> shift) ^ b) & mask;
  b ^= t;
  a ^= t << shift;
}

// Lanes blocks at once: their rounds are independent chains, which the processor can
// overlap.
// The lane loops are unrolled so that the halves stay in registers.
template <int Lanes>
inline void CryptLanes(const std::uint32_t* keys, std::uint8_t* blocks) {
  std::uint32_t left[Lanes], right[Lanes];
#pragma GCC unroll 4
  for (int k = 0; k < Lanes; ++k) {
    left[k] = LoadBigEndian(blocks + 8 * k);
    right[k] = LoadBigEndian(blocks + 8 * k + 4);
    detail::InitialPermutation(left[k], right[k]);
  }
  for (int pass = 0; pass < 8; ++pass) {
    const std::uint32_t* roundKeys = keys + 4 * pass;
#pragma GCC unroll 4
    for (int k = 0; k < Lanes; ++k) left[k] ^= Feistel(right[k], roundKeys);
#pragma GCC unroll 4
    for (int k = 0; k < Lanes; ++k) right[k] ^= Feistel(left[k], roundKeys + 2);
  }
#pragma GCC unroll 4
  for (int k = 0; k < Lanes; ++k) {
    detail::FinalPermutation(right[k], left[k]);
    StoreBigEndian(blocks + 8 * k, right[k]);
    StoreBigEndian(blocks + 8 * k + 4, left[k]);
  }
}

bool ProcessorHasSse2() {
#if defined(__i386__) || defined(__x86_64__)
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  constexpr unsigned kSse2 = 1u << 26;  // CPUID leaf 1, EDX bit 26
  return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (edx & kSse2) != 0;
#else
  return false;
#endif
}

// Once, at start: CPUID is slow where a hypervisor answers it.
const bool kBitslicedAvailable = bitslice::CompiledIn() && ProcessorHasSse2();

// How many of the first blocks of a run go through the bitsliced kernel.
std::size_t BitslicedBlocks(std::size_t blockCount) {
  if (!detail::BitslicedAvailable()) return 0;
  const std::size_t shortPass = blockCount % bitslice::kLanes;
  return shortPass >= detail::kBitslicedMinBlocks ? blockCount : blockCount - shortPass;
}

}  // namespace

KeySchedule::~KeySchedule() { Wipe(words.data(), sizeof words); }

KeySchedule MakeKeySchedule(const Key& key, Direction direction) {
  std::uint64_t keyBits = 0;
  for (std::uint8_t byte : key) keyBits = keyBits << 8 | byte;
  const std::uint64_t cd = Permute(keyBits, 64, kPermutedChoice1);
  auto c = static_cast<std::uint32_t>(cd >> 28);
  auto d = static_cast<std::uint32_t>(cd & 0x0fffffff);

  KeySchedule schedule;
  for (int round = 0; round < 16; ++round) {
    c = Rotate28(c, kKeyShifts[round]);
    d = Rotate28(d, kKeyShifts[round]);
    const std::uint64_t roundKey = Permute(std::uint64_t{c} << 28 | d, 56, kPermutedChoice2);
    const auto bitsOf = [roundKey](int box) {  // the six bits that meet S-box box + 1
      return static_cast<std::uint32_t>(roundKey >> (42 - 6 * box)) & 0x3f;
    };
    const int slot = direction == Direction::Encrypt ? round : 15 - round;
    schedule.words[2 * slot] = bitsOf(0) << 24 | bitsOf(2) << 16 | bitsOf(4) << 8 | bitsOf(6);
    schedule.words[2 * slot + 1] = bitsOf(1) << 24 | bitsOf(3) << 16 | bitsOf(5) << 8 | bitsOf(7);
  }
  Wipe(&keyBits, sizeof keyBits);
  return schedule;
}

void CryptBlocks(const KeySchedule& schedule, std::uint8_t* blocks, std::size_t blockCount) {
  const std::size_t sliced = BitslicedBlocks(blockCount);
  if (sliced > 0) bitslice::CryptBlocks(schedule.words.data(), blocks, sliced);
  detail::CryptTableBlocks(schedule, blocks + sliced * kBlockSize, blockCount - sliced);
}

namespace detail {

void CryptTableBlocks(const KeySchedule& schedule, std::uint8_t* blocks, std::size_t blockCount) {
  const std::uint32_t* keys = schedule.words.data();
  for (; blockCount >= 2; blockCount -= 2, blocks += 2 * kBlockSize) CryptLanes<2>(keys, blocks);
  if (blockCount == 1) CryptLanes<1>(keys, blocks);
}

bool BitslicedAvailable() { return kBitslicedAvailable; }

void InitialPermutation(std::uint32_t& left, std::uint32_t& right) {
  Exchange(left, right, 4, 0x0f0f0f0f);
  Exchange(left, right, 16, 0x0000ffff);
  Exchange(right, left, 2, 0x33333333);
  Exchange(right, left, 8, 0x00ff00ff);
  right = std::rotl(right, 1);
  Exchange(left, right, 0, 0xaaaaaaaa);
  left = std::rotl(left, 1);
}

void FinalPermutation(std::uint32_t& left, std::uint32_t& right) {
  left = std::rotr(left, 1);
  Exchange(right, left, 0, 0xaaaaaaaa);
  right = std::rotr(right, 1);
  Exchange(right, left, 8, 0x00ff00ff);
  Exchange(right, left, 2, 0x33333333);
  Exchange(left, right, 16, 0x0000ffff);
  Exchange(left, right, 4, 0x0f0f0f0f);
}

}  // namespace detail
}  // namespace vossbar::des
