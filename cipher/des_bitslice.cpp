// Compiled for SSE2 (the 32-bit build adds -msse2 to this file alone). Everything here has
// internal linkage and no standard-library template is used: an inline function compiled
// here with SSE2 could otherwise be the copy the linker keeps for the whole program, and run
// on a processor without SSE2.
#include "cipher/des_bitslice.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include <cstring>

#include "cipher/des_sbox_circuits.h"
#include "cipher/des_tables.h"
#include "cipher/wipe.h"

namespace vossbar::des::bitslice {
namespace {

// One bit of 128 blocks; lane l is bit l of the register, little-endian, and holds block l
// of the pass.
struct Lanes {
  __m128i v;
};

inline Lanes operator&(Lanes a, Lanes b) { return {_mm_and_si128(a.v, b.v)}; }
inline Lanes operator|(Lanes a, Lanes b) { return {_mm_or_si128(a.v, b.v)}; }
inline Lanes operator^(Lanes a, Lanes b) { return {_mm_xor_si128(a.v, b.v)}; }
inline Lanes operator~(Lanes a) { return {_mm_xor_si128(a.v, _mm_set1_epi32(-1))}; }
inline Lanes& operator^=(Lanes& a, Lanes b) { return a = a ^ b; }
inline Lanes AndNot(Lanes a, Lanes b) { return {_mm_andnot_si128(b.v, a.v)}; }

// The standard's permutations as indexes into the sliced state: words 0..31 are L1..L32
// (the left half after IP), words 32..63 R1..R32.
struct Wiring {
  unsigned char inputOf[48];         // the word of the half that feeds S-box input i (E)
  unsigned char outputTo[32];        // the word that S-box output bit q goes to (P)
  unsigned char slotOfBlockBit[64];  // where bit p + 1 of an input block lands (IP)
  unsigned char slotOfOutputBit[64]; // what becomes bit p + 1 of the output block (IP^-1)
};

constexpr Wiring MakeWiring() {
  Wiring w{};
  for (int i = 0; i < 48; ++i) w.inputOf[i] = static_cast<unsigned char>(kExpansion[i] - 1);
  for (int k = 0; k < 32; ++k) w.outputTo[kPermutation[k] - 1] = static_cast<unsigned char>(k);
  for (int k = 0; k < 64; ++k) {
    w.slotOfBlockBit[kInitialPermutation[k] - 1] = static_cast<unsigned char>(k);
  }
  // The rounds leave L16 in the left words and R16 in the right ones; IP^-1 takes R16 L16.
  for (int p = 0; p < 64; ++p) {
    const int q = kFinalPermutation[p];
    w.slotOfOutputBit[p] = static_cast<unsigned char>(q <= 32 ? 32 + q - 1 : q - 33);
  }
  return w;
}

constexpr Wiring kWiring = MakeWiring();

// A round key bit as a whole register: all ones or all zeros.
struct SlicedKeys {
  Lanes bit[16][48];
};

struct Workspace {
  SlicedKeys keys;
  Lanes state[64];
  Lanes partial[64];  // the last pass when it is short of 128 blocks
};

void ExpandKeys(const std::uint32_t* words, SlicedKeys& keys) {
  for (int round = 0; round < 16; ++round) {
    for (int box = 0; box < 8; ++box) {
      const std::uint32_t six = words[2 * round + box % 2] >> (24 - 8 * (box / 2)) & 0x3f;
      for (int k = 0; k < 6; ++k) {
        const int bit = static_cast<int>(six >> (5 - k) & 1);
        keys.bit[round][6 * box + k].v = _mm_set1_epi32(-bit);
      }
    }
  }
}

// Sixteen rows of 16 bytes: row r byte c goes to row c byte r. Each step interleaves rows
// r and r + 8, which rotates the 8-bit position (r, c) left by one bit; four steps swap r
// and c.
inline void TransposeBytes(__m128i* rows) {
#pragma GCC unroll 4
  for (int step = 0; step < 4; ++step) {
    __m128i next[16];
#pragma GCC unroll 8
    for (int r = 0; r < 8; ++r) {
      next[2 * r] = _mm_unpacklo_epi8(rows[r], rows[r + 8]);
      next[2 * r + 1] = _mm_unpackhi_epi8(rows[r], rows[r + 8]);
    }
#pragma GCC unroll 16
    for (int r = 0; r < 16; ++r) rows[r] = next[r];
  }
}

inline void StoreLaneBits(Lanes& word, int group, int bits) {
  const auto sixteen = static_cast<std::uint16_t>(bits);
  std::memcpy(reinterpret_cast<unsigned char*>(&word) + 2 * group, &sixteen, 2);
}

// Blocks 16 * group .. 16 * group + 15 of the pass into lanes of the same numbers: the top
// bit of each byte of a row, gathered by PMOVMSKB, is one block bit of 16 blocks.
void SliceGroup(const std::uint8_t* blocks, int group, Lanes* state) {
  __m128i rows[16];
#pragma GCC unroll 16
  for (int j = 0; j < 16; ++j) {
    rows[j] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(blocks + 8 * j));
  }
  TransposeBytes(rows);  // rows[c] byte j: byte c of block j
#pragma GCC unroll 8
  for (int c = 0; c < 8; ++c) {
    __m128i column = rows[c];
#pragma GCC unroll 8
    for (int s = 0; s < 8; ++s) {
      StoreLaneBits(state[kWiring.slotOfBlockBit[8 * c + s]], group, _mm_movemask_epi8(column));
      column = _mm_add_epi8(column, column);
    }
  }
}

// Bytes 2 * half and 2 * half + 1 of every block from the 16 words of their bits: row i
// is the word that becomes bit value 1 << (i % 8) of byte 2 * half + i / 8.
void UnsliceHalfWords(const Lanes* state, int half, std::uint8_t* blocks) {
  __m128i rows[16];
#pragma GCC unroll 16
  for (int i = 0; i < 16; ++i) {
    const int bit = 8 * (2 * half + i / 8) + 7 - i % 8;  // from 0, most significant first
    rows[i] = state[kWiring.slotOfOutputBit[bit]].v;
  }
  TransposeBytes(rows);  // rows[k] byte i: lanes 8k .. 8k + 7 of word i
#pragma GCC unroll 16
  for (int k = 0; k < 16; ++k) {
    __m128i lanes = rows[k];
#pragma GCC unroll 8
    for (int s = 0; s < 8; ++s) {
      const auto sixteen = static_cast<std::uint16_t>(_mm_movemask_epi8(lanes));
      std::memcpy(blocks + 8 * (8 * k + 7 - s) + 2 * half, &sixteen, 2);
      lanes = _mm_add_epi8(lanes, lanes);
    }
  }
}

// The six inputs of S-box `Box` are loaded from the source half and keyed; its four outputs
// are XORed straight into the target half, so that only the circuit's own values need
// registers (the 32-bit build has eight).
template <auto Circuit, int Box>
inline void ApplySBox(const Lanes* source, Lanes* target, const Lanes* key) {
  const unsigned char* in = kWiring.inputOf + 6 * Box;
  const unsigned char* out = kWiring.outputTo + 4 * Box;
  const Lanes* k = key + 6 * Box;
  Circuit(source[in[0]] ^ k[0], source[in[1]] ^ k[1], source[in[2]] ^ k[2], source[in[3]] ^ k[3],
          source[in[4]] ^ k[4], source[in[5]] ^ k[5], target[out[0]], target[out[1]],
          target[out[2]], target[out[3]]);
}

// target ^= f(source, key).
void Round(const Lanes* source, Lanes* target, const Lanes* key) {
  ApplySBox<circuits::S1<Lanes>, 0>(source, target, key);
  ApplySBox<circuits::S2<Lanes>, 1>(source, target, key);
  ApplySBox<circuits::S3<Lanes>, 2>(source, target, key);
  ApplySBox<circuits::S4<Lanes>, 3>(source, target, key);
  ApplySBox<circuits::S5<Lanes>, 4>(source, target, key);
  ApplySBox<circuits::S6<Lanes>, 5>(source, target, key);
  ApplySBox<circuits::S7<Lanes>, 6>(source, target, key);
  ApplySBox<circuits::S8<Lanes>, 7>(source, target, key);
}

// 128 blocks in place. IP and IP^-1 cost nothing: they are where the slicing puts the bits.
void CryptPass(const SlicedKeys& keys, Lanes* state, std::uint8_t* blocks) {
  for (int group = 0; group < 8; ++group) SliceGroup(blocks + 128 * group, group, state);
  Lanes* left = state;
  Lanes* right = state + 32;
  for (int round = 0; round < 16; round += 2) {
    Round(right, left, keys.bit[round]);
    Round(left, right, keys.bit[round + 1]);
  }
  for (int half = 0; half < 4; ++half) UnsliceHalfWords(state, half, blocks);
}

}  // namespace

bool CompiledIn() { return true; }

void CryptBlocks(const std::uint32_t* roundKeyWords, std::uint8_t* blocks, std::size_t blockCount) {
  constexpr std::size_t kPassBytes = kLanes * 8;
  Workspace workspace;
  ExpandKeys(roundKeyWords, workspace.keys);
  for (; blockCount >= kLanes; blockCount -= kLanes, blocks += kPassBytes) {
    CryptPass(workspace.keys, workspace.state, blocks);
  }
  if (blockCount > 0) {
    auto* partial = reinterpret_cast<std::uint8_t*>(workspace.partial);
    std::memset(partial, 0, kPassBytes);
    std::memcpy(partial, blocks, blockCount * 8);
    CryptPass(workspace.keys, workspace.state, partial);
    std::memcpy(blocks, partial, blockCount * 8);
  }
  Wipe(&workspace, sizeof workspace);
}

}  // namespace vossbar::des::bitslice

#else  // no SSE2 in this build: des.cpp never calls the kernel

namespace vossbar::des::bitslice {

bool CompiledIn() { return false; }
void CryptBlocks(const std::uint32_t*, std::uint8_t*, std::size_t) {}

}  // namespace vossbar::des::bitslice

#endif
