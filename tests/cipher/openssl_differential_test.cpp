// The file formats against OpenSSL 3 (legacy provider) over random lengths and passwords:
// DES must be OpenSSL's DES-ECB of the frame under the bit-reversed folded key, by each
// kernel and by the reference the streamed job is held against; RC4 must be OpenSSL's RC4
// keyed with the password bytes.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>
#include <random>

#include "cipher/data_cipher.h"
#include "cipher/des_frame.h"
#include "tests/cipher/des_kernel.h"
#include "tests/cipher/hex.h"
#include "tests/cipher/reference_cipher.h"

namespace vossbar {
namespace {

// Runs random data and passwords through OpenSSL and through this project's ciphers and requires
// equal bytes. The suite loads the providers and fetches the ciphers once into static members, and
// SetUp stops each test if one that it needs is absent. Encrypt drives OpenSSL on raw bytes, so
// the DES test builds the frame and the key itself before calling it. The RC4 test passes the
// password directly and turns to IdentityKeyStream when it is empty.
class OpenSslReference : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    legacy_ = OSSL_PROVIDER_load(nullptr, "legacy");
    // Loading a provider by name turns off OpenSSL's automatic loading of the default one, so it
    // is loaded here too.
    default_ = OSSL_PROVIDER_load(nullptr, "default");
    des_ = EVP_CIPHER_fetch(nullptr, "DES-ECB", nullptr);
    rc4_ = EVP_CIPHER_fetch(nullptr, "RC4", nullptr);
  }
  static void TearDownTestSuite() {
    // The ciphers come from the providers, so they are released before these are unloaded.
    EVP_CIPHER_free(des_);
    EVP_CIPHER_free(rc4_);
    OSSL_PROVIDER_unload(default_);
    OSSL_PROVIDER_unload(legacy_);
  }
  void SetUp() override {
    ASSERT_NE(legacy_, nullptr) << "OpenSSL's legacy provider did not load";
    ASSERT_NE(des_, nullptr);
    ASSERT_NE(rc4_, nullptr);
  }

  // OpenSSL's cipher over `input` with `key`, no padding.
  static ByteString Encrypt(EVP_CIPHER* cipher, const ByteString& key, const ByteString& input) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            EVP_CIPHER_CTX_free);
    ByteString output(input.size() + 8);
    int written = 0, last = 0;
    // The order matters: the cipher is set without a key, then the key length, then the key. RC4
    // keys vary in length, and a key given first would be read at the default length. Padding is
    // off because the DES input is already whole blocks and the output must not gain another.
    const bool ok =
        EVP_EncryptInit_ex2(context.get(), cipher, nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_set_key_length(context.get(), static_cast<int>(key.size())) == 1 &&
        EVP_CIPHER_CTX_set_padding(context.get(), 0) == 1 &&
        EVP_EncryptInit_ex2(context.get(), nullptr, key.data(), nullptr, nullptr) == 1 &&
        EVP_EncryptUpdate(context.get(), output.data(), &written, input.data(),
                          static_cast<int>(input.size())) == 1 &&
        EVP_EncryptFinal_ex(context.get(), output.data() + written, &last) == 1;
    // A failed call gives an empty result, which the callers catch because their data is never
    // empty.
    if (!ok) return {};
    output.resize(static_cast<std::size_t>(written + last));
    return output;
  }

  static ByteString Frame(const ByteString& data) {
    ByteString frame(DesFrameLength(data.size()), 0);
    const auto n = static_cast<std::uint32_t>(data.size());
    // The length is written lowest byte first: 300 is 2C 01 00 00.
    for (int k = 0; k < 4; ++k) frame[k] = static_cast<std::uint8_t>(n >> (8 * k));
    std::copy(data.begin(), data.end(), frame.begin() + 4);
    return frame;
  }

  ByteString RandomBytes(std::size_t size) {
    ByteString bytes(size);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random_());
    return bytes;
  }

  // Empty, short, at the fold's width, long, past RC4's 256 key bytes; random bytes, so
  // most of them hold bytes of 0x80 and above.
  ByteString RandomPassword(int round) {
    static const std::size_t lengths[] = {0, 1, 3, 7, 8, 9, 16, 23, 64, 255, 256, 300};
    // The lengths take turns by round, so 400 rounds use each of the twelve at least 33 times.
    return RandomBytes(lengths[round % std::size(lengths)]);
  }

  // The seed is fixed and the fixture is built anew for each test, so every test repeats its own
  // sequence whichever tests run before it.
  std::mt19937 random_{20240601};
  static OSSL_PROVIDER* legacy_;
  static OSSL_PROVIDER* default_;
  static EVP_CIPHER* des_;
  static EVP_CIPHER* rc4_;
};

OSSL_PROVIDER* OpenSslReference::legacy_ = nullptr;
OSSL_PROVIDER* OpenSslReference::default_ = nullptr;
EVP_CIPHER* OpenSslReference::des_ = nullptr;
EVP_CIPHER* OpenSslReference::rc4_ = nullptr;

constexpr int kRounds = 400;

// Once for each DES kernel, and once as CryptBlocks chooses.
class OpenSslDes : public OpenSslReference, public ::testing::WithParamInterface<test::Kernel> {};

TEST_P(OpenSslDes, DesIsEcbOfTheFrameUnderTheBitReversedFoldedKey) {
  if (GetParam() == test::Kernel::Bitsliced && !des::detail::BitslicedAvailable()) {
    GTEST_SKIP() << "no SSE2 here";
  }
  for (int round = 0; round < kRounds; ++round) {
    // Gives 1 to 5000 bytes, never none.
    const ByteString data = RandomBytes(1 + random_() % 5000);
    const ByteString password = RandomPassword(round);
    const des::Key key = DesKeyFromFoldedKey(FoldPassword(password));
    const ByteString want = Encrypt(des_, ByteString(key.begin(), key.end()), Frame(data));
    ASSERT_FALSE(want.empty());
    ByteString got = Frame(data);
    // Works in place on a fresh frame, so each kernel is held against OpenSSL rather than against
    // another kernel.
    test::CryptBy(GetParam(), DesKeySchedule(password, des::Direction::Encrypt), got.data(),
                  got.size() / des::kBlockSize);
    ASSERT_EQ(test::ToHex(got), test::ToHex(want))
        << "round " << round << ", n = " << data.size() << ", password of " << password.size();
    // The reference functions take no kernel, so one pass over them is enough.
    if (GetParam() == test::Kernel::Auto) {
      ASSERT_EQ(reference::EncryptDes(data, password), want) << "round " << round;
      ASSERT_EQ(reference::DecryptDes(want, password), data) << "round " << round;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, OpenSslDes,
                         ::testing::Values(test::Kernel::Auto, test::Kernel::Table,
                                           test::Kernel::Bitsliced),
                         [](const auto& info) { return std::string(test::KernelName(info.param)); });

// OpenSSL has no empty RC4 key; for it the reference is the identity permutation's
// stream, generated here step by step.
ByteString IdentityKeyStream(std::size_t size) {
  std::uint8_t s[256];
  for (int x = 0; x < 256; ++x) s[x] = static_cast<std::uint8_t>(x);
  ByteString stream(size);
  std::uint8_t i = 0, j = 0;
  for (auto& byte : stream) {
    // The index moves on before it is used, and both indices wrap at 256 through their 8-bit type.
    // At the first step i and j are both 1, the swap changes nothing, and the output is s[2] = 2.
    j = static_cast<std::uint8_t>(j + s[++i]);
    std::swap(s[i], s[j]);
    byte = s[static_cast<std::uint8_t>(s[i] + s[j])];
  }
  return stream;
}

TEST_F(OpenSslReference, Rc4IsRc4KeyedWithThePasswordBytes) {
  for (int round = 0; round < kRounds; ++round) {
    const ByteString data = RandomBytes(1 + random_() % 5000);
    const ByteString password = RandomPassword(round);
    ByteString want;
    if (password.empty()) {
      want = IdentityKeyStream(data.size());
      // The stream becomes the expected ciphertext once the data is XORed into it.
      for (std::size_t k = 0; k < data.size(); ++k) want[k] ^= data[k];
    } else {
      want = Encrypt(rc4_, password, data);
    }
    // Catches an OpenSSL call that failed and returned nothing before the contents are compared.
    ASSERT_EQ(want.size(), data.size()) << "round " << round;
    const ByteString got = reference::Rc4(data, password);
    ASSERT_EQ(test::ToHex(got), test::ToHex(want))
        << "round " << round << ", n = " << data.size() << ", password of " << password.size();
  }
}

}  // namespace
}  // namespace vossbar
