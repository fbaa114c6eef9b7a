// SHA-256: the examples published with FIPS 180-4 (NIST's "Cryptographic Standards and
// Guidelines: Examples with Intermediate Values", SHA256.pdf and SHA2_Additional.pdf), and
// that a stream split into calls anywhere digests as one call.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cipher/sha256.h"
#include "tests/cipher/hex.h"

namespace vossbar::sha256 {
namespace {

using test::ToHex;

std::string DigestHex(const std::string& message) {
  Hasher hasher;
  hasher.Add(reinterpret_cast<const std::uint8_t*>(message.data()), message.size());
  const Digest digest = hasher.Finish();
  return ToHex(digest.data(), digest.size());
}

struct KnownAnswer {
  std::string message;
  const char* digest;
};

// The one-block, two-block and long-message examples, and lengths about the padding's
// edges (55 bytes fit one block with the length, 56 need a second, 64 is a whole block).
const KnownAnswer kKnownAnswers[] = {
    {"", "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
    {"abc", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1"},
    {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlm"
     "nopqrsmnopqrstnopqrstu",
     "CF5B16A778AF8380036CE59E7B0492370B249B11E8F07A51AFAC45037AFEE9D1"},
    {std::string(1000000, 'a'), "CDC76E5C9914FB9281A1C7E284D73E67F1809A48A497200E046D39CCC7112CD0"},
    {std::string(55, '\0'), "02779466CDEC163811D078815C633F21901413081449002F24AA3E80F0B88EF7"},
    {std::string(56, '\0'), "D4817AA5497628E7C77E6B606107042BBBA3130888C5F47A375E6179BE789FBB"},
    {std::string(64, '\0'), "F5A5FD42D16A20302798EF6ED309979B43003D2320D9F0E8EA9831A92759FB4B"},
    {std::string(1000, '\0'), "541B3E9DAA09B20BF85FA273E5CBD3E80185AA4EC298E765DB87742B70138A53"},
};

TEST(Sha256, PublishedKnownAnswers) {
  for (std::size_t i = 0; i < std::size(kKnownAnswers); ++i) {
    EXPECT_EQ(DigestHex(kKnownAnswers[i].message), kKnownAnswers[i].digest) << "case #" << i;
  }
}

TEST(Sha256, AnySplitIntoCallsGivesTheDigestOfOneCall) {
  std::string message(300, '\0');
  for (std::size_t k = 0; k < message.size(); ++k) message[k] = static_cast<char>(k * 7 + 3);
  const std::string whole = DigestHex(message);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(message.data());
  for (std::size_t piece : {1u, 3u, 63u, 64u, 65u, 129u}) {
    Hasher hasher;
    for (std::size_t at = 0; at < message.size(); at += piece) {
      hasher.Add(bytes + at, std::min(piece, message.size() - at));
    }
    const Digest digest = hasher.Finish();
    EXPECT_EQ(ToHex(digest.data(), digest.size()), whole) << "pieces of " << piece;
  }
}

TEST(Sha256, FinishStartsAfresh) {
  Hasher hasher;
  hasher.Add(reinterpret_cast<const std::uint8_t*>("xyz"), 3);
  hasher.Finish();
  hasher.Add(reinterpret_cast<const std::uint8_t*>("abc"), 3);
  const Digest digest = hasher.Finish();
  EXPECT_EQ(ToHex(digest.data(), digest.size()), kKnownAnswers[1].digest);
}

}  // namespace
}  // namespace vossbar::sha256
