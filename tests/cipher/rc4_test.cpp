// RC4 key setup and stream step: published known answers and the empty key.
#include <gtest/gtest.h>

#include <algorithm>

#include "cipher/rc4.h"
#include "tests/cipher/hex.h"

namespace vossbar::rc4 {
namespace {

using test::FromHex;
using test::ToHex;

ByteString Apply(const ByteString& key, ByteString data) {
  State state;
  KeySetup(state, key.data(), key.size());
  Stream(state, data.data(), data.size());
  return data;
}

struct StreamVector {
  const char* key;
  const char* plaintext;
  const char* ciphertext;
};

// RFC 6229 (key stream at offset 0, so the plaintext is zeros) and the three ARCFOUR
// examples that circulate with the algorithm ("Key"/"Plaintext", "Wiki"/"pedia",
// "Secret"/"Attack at dawn").
const StreamVector kStreamVectors[] = {
    {"0102030405", "00000000000000000000000000000000", "B2396305F03DC027CCC3524A0A1118A8"},
    {"01020304050607", "00000000000000000000000000000000", "293F02D47F37C9B633F2AF5285FEB46B"},
    {"0102030405060708", "00000000000000000000000000000000",
     "97AB8A1BF0AFB96132F2F67258DA15A8"},
    {"0102030405060708090A0B0C0D0E0F10", "00000000000000000000000000000000",
     "9AC7CC9A609D1EF7B2932899CDE41B97"},
    {"4B6579", "506C61696E74657874", "BBF316E8D940AF0AD3"},
    {"57696B69", "7065646961", "1021BF0420"},
    {"536563726574", "41747461636B206174206461776E", "45A01F645FC35B383552544B9BF5"},
};

TEST(Rc4, PublishedKnownAnswers) {
  for (std::size_t i = 0; i < std::size(kStreamVectors); ++i) {
    const StreamVector& v = kStreamVectors[i];
    EXPECT_EQ(ToHex(Apply(FromHex(v.key), FromHex(v.plaintext))), v.ciphertext) << "case #" << i;
  }
}

// With S the identity: i=1 j=1 out S[2]=02; i=2 j=3, swap, out S[5]=05; i=3 j=5, swap,
// out S[7]=07; i=4 j=9, swap, out S[13]=0D; i=5 j=11, swap, out S[13]=0D.
TEST(Rc4, EmptyKeyLeavesTheIdentityPermutation) {
  State state;
  KeySetup(state, nullptr, 0);
  for (int x = 0; x < 256; ++x) ASSERT_EQ(state.s[x], x);
  EXPECT_EQ(ToHex(Apply({}, ByteString(5))), "0205070D0D");
}

TEST(Rc4, KeyBytesPastTheFirst256HaveNoEffect) {
  ByteString key(300);
  for (std::size_t k = 0; k < key.size(); ++k) key[k] = static_cast<std::uint8_t>(k * 7 + 1);
  ByteString changedTail = key;
  for (std::size_t k = 256; k < key.size(); ++k) changedTail[k] ^= 0x5A;
  const ByteString zeros(1024);
  EXPECT_EQ(Apply(key, zeros), Apply(changedTail, zeros));
  ByteString changed256th = key;
  changed256th[255] ^= 0x01;
  EXPECT_NE(Apply(key, zeros), Apply(changed256th, zeros));
}

TEST(Rc4, StreamContinuesAcrossCalls) {
  const ByteString key = FromHex("0102030405");
  State state;
  KeySetup(state, key.data(), key.size());
  ByteString data(32);
  Stream(state, data.data(), 5);
  Stream(state, data.data() + 5, 27);
  EXPECT_EQ(data, Apply(key, ByteString(32)));
}

// The generator exactly as published, one byte per step, for long streams: the stream step
// reorders its reads, and the reordering only matters when j meets i + 1.
ByteString TextbookStream(const ByteString& key, std::size_t size) {
  std::uint8_t s[256];
  for (int x = 0; x < 256; ++x) s[x] = static_cast<std::uint8_t>(x);
  std::uint8_t j = 0;
  for (int x = 0; x < 256 && !key.empty(); ++x) {
    j = static_cast<std::uint8_t>(j + s[x] + key[x % key.size()]);
    std::swap(s[x], s[j]);
  }
  ByteString stream(size);
  std::uint8_t i = 0;
  j = 0;
  for (auto& byte : stream) {
    i = static_cast<std::uint8_t>(i + 1);
    j = static_cast<std::uint8_t>(j + s[i]);
    std::swap(s[i], s[j]);
    byte = s[static_cast<std::uint8_t>(s[i] + s[j])];
  }
  return stream;
}

TEST(Rc4, LongStreamsInUnevenPiecesMatchTheTextbookGenerator) {
  const ByteString keys[] = {{}, FromHex("00"), FromHex("0102030405"), test::Bytes("password"),
                             ByteString(256, 0xFF)};
  constexpr std::size_t kSize = 100000;
  for (std::size_t k = 0; k < std::size(keys); ++k) {
    State state;
    KeySetup(state, keys[k].data(), keys[k].size());
    ByteString stream(kSize);
    for (std::size_t done = 0, piece = 1; done < kSize; done += piece, piece = piece * 3 % 1021) {
      piece = std::min(piece, kSize - done);
      Stream(state, stream.data() + done, piece);
    }
    EXPECT_EQ(stream, TextbookStream(keys[k], kSize)) << "key #" << k;
  }
}

// Long calls run whole turns of i: in a MiB every step of the turn meets j == i + 1 (whose
// S[i + 1] the step writes) about 16 times, and the next call must carry on where it ended.
TEST(Rc4, LongCallsMatchTheTextbookGenerator) {
  const ByteString key = test::Bytes("password");
  constexpr std::size_t kLong = std::size_t{1} << 20;
  constexpr std::size_t kSize = 2 * kLong + 1000;
  State state;
  KeySetup(state, key.data(), key.size());
  ByteString stream(kSize);
  Stream(state, stream.data(), 3);
  Stream(state, stream.data() + 3, kLong);
  Stream(state, stream.data() + 3 + kLong, kLong);
  Stream(state, stream.data() + 3 + 2 * kLong, kSize - 3 - 2 * kLong);
  EXPECT_EQ(stream, TextbookStream(key, kSize));
}

}  // namespace
}  // namespace vossbar::rc4
