// The two file formats (by the reference the streamed job is held against), the check a
// DES file's first block carries, the frame arithmetic the job's pieces are cut by, and the
// password fold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>

#include "cipher/data_cipher.h"
#include "cipher/des.h"
#include "cipher/des_frame.h"
#include "tests/cipher/hex.h"
#include "tests/cipher/reference_cipher.h"

namespace vossbar {
namespace {

using reference::DecryptDes;
using reference::EncryptDes;
using test::Bytes;
using test::FromHex;
using test::ToHex;

// Holds both file formats to fixed vectors, hand-built frames and their own inverses, with no
// other cipher library involved. Most tests make a whole file with the reference functions, then
// give the same bytes to the reference decryption and to CheckedLength. The two must agree: either
// both report the data or its length, or one returns empty bytes and the other no value. The DES
// tests share one chain, in which the password is folded to eight bytes, the bits of each byte are
// reversed, and the key schedule is made from the result. The last test rebuilds a frame piece by
// piece and compares it with a deciphered file.
constexpr CipherMethod Des = CipherMethod::Des;
constexpr CipherMethod Rc4 = CipherMethod::Rc4;

// The product's check of a DES file, on its first block.
std::optional<std::size_t> CheckedLength(const ByteString& file, const ByteString& password) {
  // The schedule must be made for decryption, because the length field can only be read from the
  // deciphered first block. The result is empty when the file is refused.
  return DesFileDataLength(file.data(), file.size(),
                           DesKeySchedule(password, des::Direction::Decrypt));
}

// The same seed gives the same bytes on every run, so a failing case can be repeated. Each draw
// gives one byte, its low eight bits.
ByteString RandomBytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  ByteString bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

// The DES key worked out by hand from the fold and the per-byte bit reversal, the frame
// from the length field and the fill rule; the ciphertext is a standard DES-ECB of that
// frame under that key.
struct DesFormatVector {
  const char* password;  // hex
  const char* data;      // hex
  // The key after the bit reversal, not the folded password: 61 62 63 folds to itself and stands
  // here as 86 46 C6 with five zero bytes behind it.
  const char* desKey;
  const char* frame;
  const char* ciphertext;
};

const DesFormatVector kDesFormatVectors[] = {
    // "abc": 61 62 63 -> 86 46 C6; n = 1, F = 8.
    {"616263", "78", "8646C60000000000", "0100000078000000", "4FBBB1A140E4266C"},
    // empty password, all-zero key; n = 4 fills the first block exactly.
    {"", "41424344", "0000000000000000", "0400000041424344", "45AF73C02EC2C21B"},
    // "0123456789" wraps: '0'^'8' = '1'^'9' = 08 -> 10; n = 5, F = 16.
    {"30313233343536373839", "68656C6C6F", "10104CCC2CAC6CEC",
     "0500000068656C6C6F00000000000000", "5F6D28B9A33D287850C340C7051F3B58"},
    // GBK bytes C3 DC C2 EB -> C3 3B 43 D7; n = 13, F = 24.
    {"C3DCC2EB", "48656C6C6F2C20776F726C6421", "C33B43D700000000",
     "0D00000048656C6C6F2C20776F726C642100000000000000",
     "B3E6262B1303009894B400227D88BC061F51FA90E3E93CDB"},
    // 80 FF -> 01 FF: 0x80 lands on a parity bit; n = 12, F = 16, no fill.
    {"80FF", "7477656C7665206279746573", "01FF000000000000",
     "0C0000007477656C7665206279746573", "BF9E8DAF831CCE6B346F922147BE1F2E"},
};

TEST(DesFileFormat, HandDerivedVectors) {
  for (std::size_t i = 0; i < std::size(kDesFormatVectors); ++i) {
    const DesFormatVector& v = kDesFormatVectors[i];
    const ByteString password = FromHex(v.password);
    const ByteString data = FromHex(v.data);
    // The key is checked before any ciphertext, so a mistake in the fold or the reversal shows up
    // apart from one in the cipher.
    const des::Key key = DesKeyFromFoldedKey(FoldPassword(password));
    EXPECT_EQ(ToHex(key.data(), key.size()), v.desKey) << "case #" << i;

    const ByteString ciphertext = EncryptDes(data, password);
    EXPECT_EQ(ToHex(ciphertext), v.ciphertext) << "case #" << i;
    // Deciphering a copy of the raw blocks brings back the length field and the fill, which
    // DecryptDes strips off. Without this step, wrong fill bytes would show only as a ciphertext
    // mismatch.
    ByteString frame = ciphertext;
    des::CryptBlocks(des::MakeKeySchedule(key, des::Direction::Decrypt), frame.data(),
                     frame.size() / des::kBlockSize);
    EXPECT_EQ(ToHex(frame), v.frame) << "case #" << i;
    EXPECT_EQ(DecryptDes(ciphertext, password), data) << "case #" << i;
    EXPECT_EQ(CheckedLength(ciphertext, password), data.size()) << "case #" << i;
  }
}

TEST(Rc4FileFormat, DataXoredWithTheKeyStream) {
  struct Row {
    const char* password;
    const char* data;
    const char* ciphertext;
  };
  const Row rows[] = {
      {"4B6579", "506C61696E74657874", "BBF316E8D940AF0AD3"},  // "Key", "Plaintext"
      {"", "0000000000", "0205070D0D"},  // empty password: the identity permutation's stream
      {"", "4142434445", "4347444948"},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const ByteString password = FromHex(rows[i].password);
    const ByteString data = FromHex(rows[i].data);
    EXPECT_EQ(ToHex(reference::Rc4(data, password)), rows[i].ciphertext) << "case #" << i;
  }
}

TEST(DesFrameLength, SmallestMultipleOfEightWithRoomForTheLengthField) {
  const struct {
    std::size_t n, frameLength;
  } rows[] = {{1, 8}, {3, 8}, {4, 8}, {5, 16}, {12, 16}, {13, 24}, {20, 24}, {21, 32}, {4092, 4096}};
  for (const auto& row : rows) {
    EXPECT_EQ(DesFrameLength(row.n), row.frameLength) << "n = " << row.n;
    EXPECT_EQ(EncryptDes(RandomBytes(row.n, 1), Bytes("pw")).size(), row.frameLength)
        << "n = " << row.n;
    EXPECT_EQ(reference::Rc4(RandomBytes(row.n, 1), Bytes("pw")).size(), row.n) << "n = " << row.n;
  }
  for (std::size_t n = 1; n <= 64; ++n) {
    // The excess over the data is the 4-byte length field plus 0 to 7 bytes of fill: 4 at n = 4,
    // 11 at n = 5. A frame shorter than its data would wrap round to a huge unsigned value and
    // fail the upper bound.
    EXPECT_GE(DesFrameLength(n) - n, 4u) << "n = " << n;
    EXPECT_LE(DesFrameLength(n) - n, 11u) << "n = " << n;
  }
}

// Frames made by hand, with any length field and fill, enciphered under the DES key of
// the password as a DES file is.
class DesFrameAcceptance : public ::testing::Test {
 protected:
  const ByteString password_ = Bytes("pw");

  // Builds a plain frame whose length field may contradict its size. Bytes past the stated data
  // keep the fill value; when the field does not fit, the pattern runs to the end of the frame.
  // Frame(24, 14, 0xA5) has data in bytes 4 to 17 and A5 in bytes 18 to 23.
  static ByteString Frame(std::size_t length, std::int32_t lengthField, std::uint8_t fill = 0) {
    ByteString frame(length, fill);
    // The unsigned copy lets a negative field be shifted out byte by byte: -1 is stored as FF FF
    // FF FF, and 13 as 0D 00 00 00, lowest byte first.
    const auto field = static_cast<std::uint32_t>(lengthField);
    for (int k = 0; k < 4; ++k) frame[k] = static_cast<std::uint8_t>(field >> (8 * k));
    // The test for at least 1 comes first, so a negative field is never cast to a huge size.
    const std::size_t dataEnd =
        lengthField >= 1 && static_cast<std::size_t>(lengthField) <= length - 4 ? 4 + lengthField
                                                                                 : length;
    for (std::size_t k = 4; k < dataEnd; ++k) frame[k] = static_cast<std::uint8_t>(k * 3 + 1);
    return frame;
  }

  // Takes the frame by value, so the caller keeps the plain one for comparison. The frame must be
  // whole blocks; the division would leave a remainder unenciphered.
  ByteString Encipher(ByteString frame) const {
    const des::Key key = DesKeyFromFoldedKey(FoldPassword(password_));
    des::CryptBlocks(des::MakeKeySchedule(key, des::Direction::Encrypt), frame.data(),
                     frame.size() / des::kBlockSize);
    return frame;
  }
};

TEST_F(DesFrameAcceptance, LengthFieldBounds) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const struct {
    std::size_t length;
    std::int32_t lengthField;
    bool accepted;
  } rows[] = {
      {8, 4, true},     {8, 1, true},     {8, 0, false},     {8, -1, false},
      {8, 5, false},    {8, kMin, false}, {8, kMax, false},  {16, 12, true},
      {16, 5, true},    {16, 4, false},   {16, 13, false},   {16, -8, false},
      {24, 20, true},   {24, 13, true},   {24, 12, false},   {24, 21, false},
      {4096, 4092, true}, {4096, 4085, true}, {4096, 4084, false}, {4096, 4093, false},
  };
  for (const auto& row : rows) {
    const ByteString frame = Frame(row.length, row.lengthField);
    const ByteString file = Encipher(frame);
    const ByteString result = DecryptDes(file, password_);
    const std::optional<std::size_t> checked = CheckedLength(file, password_);
    const std::string label =
        "L = " + std::to_string(row.length) + ", length field " + std::to_string(row.lengthField);
    if (row.accepted) {
      // The data starts behind the 4-byte length field, so the expected bytes are cut from the
      // plain frame at offset 4.
      EXPECT_EQ(result, ByteString(frame.begin() + 4, frame.begin() + 4 + row.lengthField)) << label;
      EXPECT_EQ(checked, static_cast<std::size_t>(row.lengthField)) << label;
    } else {
      EXPECT_TRUE(result.empty()) << label;
      EXPECT_EQ(checked, std::nullopt) << label;
    }
  }
}

TEST_F(DesFrameAcceptance, NonZeroFillIsNotExamined) {
  // 14 data bytes end at offset 18 and leave six bytes of A5. The file must still be accepted, so
  // fill is no sign of a wrong password.
  const ByteString frame = Frame(24, 14, 0xA5);
  EXPECT_EQ(DecryptDes(Encipher(frame), password_), ByteString(frame.begin() + 4, frame.begin() + 18));
  EXPECT_EQ(CheckedLength(Encipher(frame), password_), 14u);
}

TEST_F(DesFrameAcceptance, LengthsNotAMultipleOfEightAreRejected) {
  const ByteString ciphertext = Encipher(Frame(16, 10));
  // The uncut file has to be accepted first; otherwise the refusals below could have a cause other
  // than the length.
  ASSERT_EQ(CheckedLength(ciphertext, password_), 10u);
  const des::KeySchedule decrypt = DesKeySchedule(password_, des::Direction::Decrypt);
  // Only the stated length varies here, while the buffer stays at 16 bytes. 17 is more than it
  // holds, so that length has to be refused without a read at the end of the file.
  for (std::uint64_t length : {0u, 1u, 7u, 9u, 15u, 17u}) {
    EXPECT_EQ(DesFileDataLength(ciphertext.data(), length, decrypt), std::nullopt)
        << length << " bytes";
  }
  // The reference takes its length from the string, so the bytes are really cut. 17 is left out
  // because there are only 16 to copy.
  for (std::size_t length : {1u, 7u, 9u, 15u}) {
    const ByteString cut(ciphertext.begin(), ciphertext.begin() + length);
    EXPECT_TRUE(DecryptDes(cut, password_).empty()) << length << " bytes";
  }
}

TEST_F(DesFrameAcceptance, EightMoreBytesAreRejected) {
  for (std::size_t n : {1u, 4u, 5u, 11u, 12u}) {
    ByteString ciphertext = EncryptDes(RandomBytes(n, 2), password_);
    // The added block deciphers to eight zero bytes and looks like ordinary fill, so only the
    // length rule can refuse it. With n = 12 the file grows from 16 to 24 bytes, where the
    // smallest accepted field is 13.
    const ByteString extra = Encipher(ByteString(8, 0));
    ciphertext.insert(ciphertext.end(), extra.begin(), extra.end());
    EXPECT_TRUE(DecryptDes(ciphertext, password_).empty()) << "n = " << n;
    EXPECT_EQ(CheckedLength(ciphertext, password_), std::nullopt) << "n = " << n;
  }
}

TEST(PasswordFold, FoldedKeys) {
  const struct {
    const char* password;
    const char* folded;
  } rows[] = {
      {"", "0000000000000000"},
      {"abc", "6162630000000000"},
      {"01234567", "3031323334353637"},
      {"0123456789", "0808323334353637"},
      {"0123456789abcdefg", "6F08535157515351"},  // '0'^'8'^'g' = 6F, '2'^'a' = 53, ...
  };
  for (const auto& row : rows) {
    const FoldedKey folded = FoldPassword(Bytes(row.password));
    EXPECT_EQ(ToHex(folded.data(), folded.size()), row.folded) << '"' << row.password << '"';
  }
}

TEST(PasswordFold, DesKeyReversesTheBitsOfEveryByte) {
  const struct {
    const char* folded;
    const char* desKey;
  } rows[] = {
      {"0102040810204080", "8040201008040201"},
      {"030C30C00F0FF0AA", "C0300C03F0F00F55"},
      {"C3DCC2EB00000000", "C33B43D700000000"},
  };
  for (const auto& row : rows) {
    const ByteString bytes = FromHex(row.folded);
    FoldedKey folded;
    // Each row must spell exactly eight bytes: fewer would leave part of the key unset, more would
    // write past its end.
    std::copy(bytes.begin(), bytes.end(), folded.begin());
    const des::Key key = DesKeyFromFoldedKey(folded);
    EXPECT_EQ(ToHex(key.data(), key.size()), row.desKey) << row.folded;
  }
}

TEST(PasswordFold, PasswordsThatFoldAlikeEncipherAlikeUnderDes) {
  const ByteString data = RandomBytes(40, 3);
  for (const char* base : {"", "abc", "longer than eight"}) {
    ByteString password = Bytes(base);
    ByteString folding = password;
    const ByteString group = Bytes("\x01\x80zq7!?m");
    // The group is eight bytes long, so both copies of each byte fall on the same key byte and
    // cancel, wherever the base ends. After "abc", the first group byte is at positions 3 and 11,
    // and both fold into byte 3. RC4 does not fold the password, so its output has to differ.
    for (int twice = 0; twice < 2; ++twice) folding.insert(folding.end(), group.begin(), group.end());
    EXPECT_EQ(EncryptDes(data, folding), EncryptDes(data, password)) << '"' << base << '"';
    EXPECT_NE(reference::Rc4(data, folding), reference::Rc4(data, password)) << '"' << base << '"';
  }
}

TEST(PasswordFold, Bit0x80OfEveryFoldedByteIsIgnoredUnderDes) {
  const ByteString data = RandomBytes(30, 4);
  const ByteString password = Bytes("passw0rd");
  const ByteString unflipped = EncryptDes(data, password);
  for (std::size_t byte = 0; byte < password.size(); ++byte) {
    ByteString flipped = password;
    // The password has eight characters, so each one is a folded byte by itself. The reversal
    // moves 0x80 to 0x01, the parity bit that DES leaves out of the key.
    flipped[byte] ^= 0x80;
    EXPECT_EQ(EncryptDes(data, flipped), unflipped) << "0x80 of byte " << byte;
    // One XOR takes back the 0x80 and flips 0x40 instead: 'p' is 70, was F0 and is now 30. After
    // the reversal 0x40 becomes 0x02, which is a real key bit.
    flipped[byte] ^= 0x80 | 0x40;
    EXPECT_NE(EncryptDes(data, flipped), unflipped) << "0x40 of byte " << byte;
  }
}

TEST(RoundTrip, BothMethodsAnyPassword) {
  const ByteString passwords[] = {{}, Bytes("a"), Bytes("password"), Bytes("\xC3\xDC\xC2\xEB\x80\xFF"),
                                  RandomBytes(40, 5), RandomBytes(300, 6)};
  // The lengths lie on both sides of the frame steps, such as 4 and 5 or 12 and 13. The last,
  // 4093, needs a frame of 4104 bytes.
  for (std::size_t n : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 11u, 12u, 13u, 16u, 63u, 64u, 65u, 4093u}) {
    const ByteString data = RandomBytes(n, static_cast<std::uint32_t>(n));
    for (std::size_t p = 0; p < std::size(passwords); ++p) {
      for (CipherMethod method : {Des, Rc4}) {
        const ByteString ciphertext = reference::Encrypt(data, passwords[p], method);
        // A DES file always differs, being at least four bytes longer. Under RC4 a single byte
        // would stay the same if the first stream byte were zero, so this line relies on the fixed
        // passwords.
        EXPECT_NE(ciphertext, data);
        EXPECT_EQ(reference::Decrypt(ciphertext, passwords[p], method), data)
            << "n = " << n << ", password #" << p << (method == Des ? ", DES" : ", RC4");
      }
    }
  }
}

TEST(Rc4Method, EncryptionIsItsOwnInverse) {
  const ByteString data = RandomBytes(777, 7);
  const ByteString once = reference::Rc4(data, Bytes("pw"));
  EXPECT_NE(once, data);
  // Each call starts the key stream afresh, so the second XOR cancels the first.
  EXPECT_EQ(reference::Rc4(once, Bytes("pw")), data);
}

TEST(WrongKey, DesRejectsRc4GivesWrongBytesOfTheSameLength) {
  const ByteString data = RandomBytes(100, 8);
  const ByteString des = EncryptDes(data, Bytes("right"));
  // The frame for 100 bytes is 104, which accepts only fields from 93 to 100. A wrong key passes
  // if its deciphered field happens to be one of these eight values among 2^32, so new passwords
  // or seeds could in principle hit one.
  for (const char* wrong : {"wrong", "righ", ""}) {
    EXPECT_EQ(CheckedLength(des, Bytes(wrong)), std::nullopt) << wrong;
    EXPECT_TRUE(DecryptDes(des, Bytes(wrong)).empty()) << wrong;
  }
  EXPECT_EQ(CheckedLength(des, Bytes("right")), data.size());
  const ByteString rc4 = reference::Rc4(data, Bytes("right"));
  const ByteString wrong = reference::Rc4(rc4, Bytes("wrong"));
  EXPECT_EQ(wrong.size(), data.size());
  EXPECT_NE(wrong, data);
}

TEST(WrongMethod, Rc4CiphertextIsRejectedByDesAndDesCiphertextGarbledByRc4) {
  const ByteString data = RandomBytes(101, 9);
  const ByteString password = Bytes("pw");
  const ByteString rc4 = reference::Rc4(data, password);
  EXPECT_TRUE(DecryptDes(rc4, password).empty());
  EXPECT_EQ(CheckedLength(rc4, password), std::nullopt) << "101 bytes: no multiple of 8";
  // 104 bytes are 13 whole blocks, so the length alone no longer refuses the file and the
  // deciphered length field has to.
  const ByteString rc4Blocks = reference::Rc4(RandomBytes(104, 9), password);
  EXPECT_EQ(CheckedLength(rc4Blocks, password), std::nullopt) << "104 bytes";
  const ByteString des = EncryptDes(data, password);
  const ByteString garbled = reference::Rc4(des, password);
  EXPECT_EQ(garbled.size(), des.size());
  // Bytes 4 to 104 are where the 101 data bytes lie in a plain DES frame, so this compares like
  // with like.
  EXPECT_NE(ByteString(garbled.begin() + 4, garbled.begin() + 105), data);
}

TEST(DesEcb, EqualBlocksEncipherAlikeWithinAndAcrossCalls) {
  // Frame blocks: [length field, "ABCD"] ["EFGHIJKL"] ["EFGHIJKL"].
  const ByteString first = EncryptDes(Bytes("ABCDEFGHIJKLEFGHIJKL"), Bytes("pw"));
  ASSERT_EQ(first.size(), 24u);
  EXPECT_EQ(ByteString(first.begin() + 8, first.begin() + 16),
            ByteString(first.begin() + 16, first.begin() + 24));
  const ByteString second = EncryptDes(Bytes("WXYZEFGHIJKLMNOPQRST"), Bytes("pw"));
  EXPECT_EQ(ByteString(second.begin() + 8, second.begin() + 16),
            ByteString(first.begin() + 8, first.begin() + 16));
  // Both length fields are 20; the blocks differ because the first four data bytes share a block
  // with the field.
  EXPECT_NE(ByteString(second.begin(), second.begin() + 8), ByteString(first.begin(), first.begin() + 8));
}

// A frame cut into pieces of whole blocks, each filled from the data by DataInFrameRange (its
// length field by StoreDesLengthField, the rest zero), is the frame of the DES file; and the
// first-block check reads back the length.
TEST(DesFramePieces, PiecesFilledFromTheDataMakeTheWholeFrame) {
  const des::KeySchedule decrypt = DesKeySchedule(Bytes("p"), des::Direction::Decrypt);
  for (const std::size_t n : {1, 3, 4, 5, 12, 13, 20, 61}) {
    const ByteString data = RandomBytes(n, static_cast<std::uint32_t>(n));
    ByteString whole = EncryptDes(data, Bytes("p"));
    // This check must come before the next line, which deciphers the file in place and leaves a
    // plain frame.
    EXPECT_EQ(DesFileDataLength(whole.data(), whole.size(), decrypt), n) << "n " << n;
    des::CryptBlocks(decrypt, whole.data(), whole.size() / des::kBlockSize);
    ASSERT_EQ(whole.size(), DesFrameLength(n));
    for (const std::size_t piece : {8, 16, 24, 64}) {  // whole blocks, as DES takes them
      // The EE bytes make any part of the frame that no piece has filled show up in the final
      // comparison.
      ByteString frame(whole.size(), 0xEE);
      for (std::size_t begin = 0; begin < frame.size(); begin += piece) {
        const std::size_t end = std::min(begin + piece, frame.size());
        std::fill(frame.begin() + begin, frame.begin() + end, std::uint8_t{0});
        // The data range counts from the start of the data, the offset from the start of the
        // piece. For n = 5 in pieces of 8, the first piece takes data bytes 0 to 3 at offset 4 and
        // the second takes byte 4 at offset 0.
        const DataInFrame part = DataInFrameRange(n, begin, end);
        // Stops the test before the copy could write beyond the piece.
        ASSERT_LE(part.offset + part.size(), end - begin) << "n " << n << " piece " << piece;
        std::copy(data.begin() + part.dataBegin, data.begin() + part.dataEnd,
                  frame.begin() + begin + part.offset);
        // Only the first piece holds the length field, and it is stored after the zero fill, which
        // would wipe it out.
        if (begin == 0) StoreDesLengthField(frame.data(), n);
      }
      EXPECT_EQ(ToHex(frame), ToHex(whole)) << "n " << n << " piece " << piece;
    }
  }
}

}  // namespace
}  // namespace vossbar
