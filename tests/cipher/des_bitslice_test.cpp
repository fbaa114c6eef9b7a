// The bitsliced DES kernel: its generated S-box circuits against the standard's tables, and
// its bytes against the table kernel's for every length class, alignment and direction.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "cipher/des.h"
#include "cipher/des_sbox_circuits.h"
#include "cipher/des_tables.h"
#include "tests/cipher/des_kernel.h"
#include "tests/cipher/hex.h"

namespace vossbar::des {
namespace {

using test::Kernel;

// 64 lanes, one per S-box input: lane i holds the bits of input i.
struct Bits {
  std::uint64_t v;
};
Bits operator&(Bits a, Bits b) { return {a.v & b.v}; }
Bits operator|(Bits a, Bits b) { return {a.v | b.v}; }
Bits operator^(Bits a, Bits b) { return {a.v ^ b.v}; }
Bits operator~(Bits a) { return {~a.v}; }
Bits& operator^=(Bits& a, Bits b) { return a = a ^ b; }
Bits AndNot(Bits a, Bits b) { return {a.v & ~b.v}; }

using Circuit = void (*)(Bits, Bits, Bits, Bits, Bits, Bits, Bits&, Bits&, Bits&, Bits&);

TEST(DesSBoxCircuits, EveryCircuitComputesItsTableForAll64Inputs) {
  const Circuit circuits[8] = {circuits::S1<Bits>, circuits::S2<Bits>, circuits::S3<Bits>,
                               circuits::S4<Bits>, circuits::S5<Bits>, circuits::S6<Bits>,
                               circuits::S7<Bits>, circuits::S8<Bits>};
  Bits in[6] = {};  // input bit b(k + 1) of every input value
  for (int k = 0; k < 6; ++k) {
    for (int input = 0; input < 64; ++input) in[k].v |= std::uint64_t{(input >> (5 - k)) & 1u} << input;
  }
  for (int box = 0; box < 8; ++box) {
    // Outputs start from ones in lanes of odd input: XORing into them must keep them apart.
    const Bits start = {0xaaaaaaaaaaaaaaaau};
    Bits out[4] = {start, start, start, start};
    circuits[box](in[0], in[1], in[2], in[3], in[4], in[5], out[0], out[1], out[2], out[3]);
    for (int input = 0; input < 64; ++input) {
      const int row = (input >> 4 & 2) | (input & 1);
      const int column = input >> 1 & 15;
      int got = 0;
      for (int bit = 0; bit < 4; ++bit) {
        got = got << 1 | static_cast<int>(((out[bit].v ^ start.v) >> input) & 1);
      }
      ASSERT_EQ(got, kSBoxes[box][row * 16 + column]) << "S" << box + 1 << " input " << input;
    }
  }
}

class DesKernels : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!detail::BitslicedAvailable()) GTEST_SKIP() << "no SSE2 here: only the table kernel runs";
  }

  Key RandomKey() {
    Key key;
    for (auto& byte : key) byte = static_cast<std::uint8_t>(random_());
    return key;
  }

  // Enciphers or deciphers `blocks` blocks at `offset` bytes into a buffer with guard bytes
  // on both sides, by `kernel`, and returns the whole buffer.
  ByteString Crypt(Kernel kernel, const KeySchedule& schedule, const ByteString& data,
                   std::size_t offset) {
    ByteString buffer = data;
    test::CryptBy(kernel, schedule, buffer.data() + offset,
                  (data.size() - offset - kGuard) / kBlockSize);
    return buffer;
  }

  static constexpr std::size_t kGuard = 16;
  std::mt19937 random_{20240611};
};

// Short of one pass, the switch-over in a first and a later pass, whole passes, one more.
constexpr std::size_t kMin = detail::kBitslicedMinBlocks;
const std::size_t kLengths[] = {1,   2,   kMin - 1,       kMin,       kMin + 1,       127, 128,
                                129, 255, 128 + kMin - 1, 128 + kMin, 128 + kMin + 1, 256, 640 + 77};
const std::size_t kOffsets[] = {0, 1, 7, 8, 13};

TEST_F(DesKernels, BitslicedAndAutoGiveTheTableKernelsBytes) {
  for (const std::size_t blocks : kLengths) {
    for (const std::size_t offset : kOffsets) {
      for (const Direction direction : {Direction::Encrypt, Direction::Decrypt}) {
        const KeySchedule schedule = MakeKeySchedule(RandomKey(), direction);
        ByteString data(offset + blocks * kBlockSize + kGuard);
        for (auto& byte : data) byte = static_cast<std::uint8_t>(random_());
        const std::string want = test::ToHex(Crypt(Kernel::Table, schedule, data, offset));
        for (const Kernel kernel : {Kernel::Bitsliced, Kernel::Auto}) {
          ASSERT_EQ(test::ToHex(Crypt(kernel, schedule, data, offset)), want)
              << test::KernelName(kernel) << ": " << blocks << " blocks at offset " << offset
              << (direction == Direction::Encrypt ? ", encrypt" : ", decrypt");
        }
      }
    }
  }
}

// Every block position of a pass meets every bit position: block l has only bit l mod 64
// set, or all bits but that one.
TEST_F(DesKernels, EveryLaneAndBitPositionOfAPass) {
  const KeySchedule schedule = MakeKeySchedule(RandomKey(), Direction::Encrypt);
  for (const bool inverted : {false, true}) {
    ByteString data(128 * kBlockSize + kGuard);
    for (std::size_t l = 0; l < 128; ++l) {
      const std::size_t bit = l % 64;
      data[l * kBlockSize + bit / 8] = static_cast<std::uint8_t>(0x80 >> (bit % 8));
      if (inverted) {
        for (std::size_t k = 0; k < kBlockSize; ++k) data[l * kBlockSize + k] ^= 0xff;
      }
    }
    ASSERT_EQ(test::ToHex(Crypt(Kernel::Bitsliced, schedule, data, 0)),
              test::ToHex(Crypt(Kernel::Table, schedule, data, 0)))
        << (inverted ? "all bits but one" : "one bit");
  }
}

}  // namespace
}  // namespace vossbar::des
