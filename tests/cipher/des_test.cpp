// The DES block step and key schedule: the derived tables against the printed ones, and
// published known answers.
#include <gtest/gtest.h>

#include <bit>
#include <random>

#include "cipher/des.h"
#include "cipher/des_tables.h"
#include "tests/cipher/des_kernel.h"
#include "tests/cipher/hex.h"

namespace vossbar::des {
namespace {

using test::FromHex;
using test::Kernel;
using test::ToHex;

// Bit `position` (from 1, most significant first) of the 64-bit block left:right.
int BlockBit(std::uint32_t left, std::uint32_t right, int position) {
  const std::uint64_t block = std::uint64_t{left} << 32 | right;
  return static_cast<int>(block >> (64 - position) & 1);
}

void SetBlockBit(std::uint32_t& left, std::uint32_t& right, int position) {
  if (position <= 32) {
    left |= 1u << (32 - position);
  } else {
    right |= 1u << (64 - position);
  }
}

TEST(DesTables, MergedSBoxTablesAreSBoxThenPermutation) {
  const detail::SpTables& sp = detail::kSpTables;
  for (int box = 0; box < 8; ++box) {
    for (int input = 0; input < 64; ++input) {
      const int row = (input >> 4 & 2) | (input & 1);
      const int column = input >> 1 & 15;
      const int sOutput = kSBoxes[box][row * 16 + column];
      const std::uint32_t merged = std::rotr(sp[box][input], 1);
      for (int outBit = 1; outBit <= 32; ++outBit) {
        // P moves bit kPermutation[outBit - 1] of the S-box outputs to outBit; S-box
        // `box` owns bits 4 * box + 1 .. 4 * box + 4, most significant first.
        const int from = kPermutation[outBit - 1] - 1;
        const int want = from / 4 == box ? sOutput >> (3 - from % 4) & 1 : 0;
        const int got = static_cast<int>(merged >> (32 - outBit) & 1);
        ASSERT_EQ(got, want) << "S" << box + 1 << " input " << input << " output bit " << outBit;
      }
    }
  }
}

TEST(DesTables, InitialPermutationMovesEveryBitAsPrinted) {
  for (int bit = 1; bit <= 64; ++bit) {
    std::uint32_t left = 0, right = 0;
    SetBlockBit(left, right, bit);
    detail::InitialPermutation(left, right);
    left = std::rotr(left, 1);  // the rounds keep both halves rotated by one
    right = std::rotr(right, 1);
    for (int out = 1; out <= 64; ++out) {
      ASSERT_EQ(BlockBit(left, right, out), kInitialPermutation[out - 1] == bit ? 1 : 0)
          << "input bit " << bit << " output bit " << out;
    }
  }
}

TEST(DesTables, FinalPermutationMovesEveryBitAsPrinted) {
  for (int bit = 1; bit <= 64; ++bit) {
    std::uint32_t left = 0, right = 0;
    SetBlockBit(left, right, bit);
    left = std::rotl(left, 1);
    right = std::rotl(right, 1);
    detail::FinalPermutation(left, right);
    for (int out = 1; out <= 64; ++out) {
      ASSERT_EQ(BlockBit(left, right, out), kFinalPermutation[out - 1] == bit ? 1 : 0)
          << "input bit " << bit << " output bit " << out;
    }
  }
}

// The 48-bit round key `round` (from 0) reassembled from its two words.
std::uint64_t RoundKey(const KeySchedule& schedule, int round) {
  std::uint64_t key = 0;
  for (int box = 0; box < 8; ++box) {
    const std::uint32_t word = schedule.words[2 * round + box % 2];
    key = key << 6 | (word >> (24 - 8 * (box / 2)) & 0x3f);
  }
  return key;
}

// The round keys of the worked example in J. Orlin Grabbe, "The DES Algorithm
// Illustrated" (key 133457799BBCDFF1).
TEST(DesKeySchedule, RoundKeysOfTheWorkedExample) {
  const Key key = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
  const KeySchedule encrypt = MakeKeySchedule(key, Direction::Encrypt);
  EXPECT_EQ(RoundKey(encrypt, 0), 0x1B02EFFC7072u);
  EXPECT_EQ(RoundKey(encrypt, 1), 0x79AED9DBC9E5u);
  EXPECT_EQ(RoundKey(encrypt, 15), 0xCB3D8B0E17F5u);
  const KeySchedule decrypt = MakeKeySchedule(key, Direction::Decrypt);
  for (int round = 0; round < 16; ++round) {
    EXPECT_EQ(RoundKey(decrypt, round), RoundKey(encrypt, 15 - round)) << "round " << round;
  }
}

TEST(DesKeySchedule, ParityBitsTakeNoPart) {
  const Key key = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
  Key flipped = key;
  for (auto& byte : flipped) byte ^= 0x01;
  EXPECT_EQ(MakeKeySchedule(key, Direction::Encrypt).words,
            MakeKeySchedule(flipped, Direction::Encrypt).words);
}

struct BlockVector {
  const char* key;
  const char* plaintext;
  const char* ciphertext;
};

// NIST SP 800-20: variable plaintext (table 1), variable key (table 2), permutation
// operation (table 3) and substitution (table 4) known-answer tests; FIPS 81 appendix B
// ECB example; the worked example of "The DES Algorithm Illustrated".
const BlockVector kBlockVectors[] = {
    {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
    {"0101010101010101", "4000000000000000", "DD7F121CA5015619"},
    {"0101010101010101", "2000000000000000", "2E8653104F3834EA"},
    {"0101010101010101", "0000000000000001", "166B40B44ABA4BD6"},
    {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
    {"4001010101010101", "0000000000000000", "0EEC1487DD8C26D5"},
    {"1046913489980131", "0000000000000000", "88D55E54F54C97B4"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "7A389D10354BD271"},
    {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
    {"0123456789ABCDEF", "68652074696D6520", "6A271787AB8883F9"},
    {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
};

Key KeyFromHex(const char* hex) {
  const ByteString bytes = FromHex(hex);
  Key key{};
  std::copy(bytes.begin(), bytes.end(), key.begin());
  return key;
}

TEST(DesBlockStep, PublishedKnownAnswers) {
  for (const Kernel kernel : test::RunnableKernels()) {
    for (std::size_t i = 0; i < std::size(kBlockVectors); ++i) {
      const BlockVector& v = kBlockVectors[i];
      const Key key = KeyFromHex(v.key);
      ByteString block = FromHex(v.plaintext);
      test::CryptBy(kernel, MakeKeySchedule(key, Direction::Encrypt), block.data(), 1);
      EXPECT_EQ(ToHex(block), v.ciphertext) << test::KernelName(kernel) << " case #" << i << " encrypt";
      test::CryptBy(kernel, MakeKeySchedule(key, Direction::Decrypt), block.data(), 1);
      EXPECT_EQ(ToHex(block), v.plaintext) << test::KernelName(kernel) << " case #" << i << " decrypt";
    }
  }
}

// Ranges are enciphered two blocks at a time with a single block at the end; every block
// must still come out as if it were alone.
TEST(DesBlockStep, RangesEncipherEveryBlockByItself) {
  std::mt19937 random(7);
  const Key key = KeyFromHex("0123456789ABCDEF");
  const KeySchedule schedule = MakeKeySchedule(key, Direction::Encrypt);
  for (std::size_t blocks : {1u, 2u, 3u, 8u, 9u}) {
    ByteString data(blocks * kBlockSize);
    for (auto& byte : data) byte = static_cast<std::uint8_t>(random());
    ByteString oneByOne = data;
    for (std::size_t k = 0; k < blocks; ++k) CryptBlocks(schedule, &oneByOne[k * kBlockSize], 1);
    CryptBlocks(schedule, data.data(), blocks);
    EXPECT_EQ(ToHex(data), ToHex(oneByOne)) << blocks << " blocks";
  }
}

}  // namespace
}  // namespace vossbar::des
