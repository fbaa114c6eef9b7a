// The two file formats in their plainest form, for the tests to hold the streamed job and
// its pieces against: the whole data in one buffer, one thread, each step as the format
// describes it. Built on the kernels (des::CryptBlocks, rc4::Stream) and the password fold,
// which have known-answer tests of their own.
#pragma once

#include <cstdint>
#include <ostream>

#include "cipher/data_cipher.h"
#include "cipher/des.h"
#include "cipher/des_frame.h"
#include "cipher/rc4.h"

namespace vossbar::reference {

// The DES file of `data`: length field n (4 bytes, little-endian), the data, zero fill to a
// multiple of 8, enciphered block by block. Empty for empty data.
inline ByteString EncryptDes(const ByteString& data, const ByteString& password) {
  if (data.empty()) return {};
  const std::size_t n = data.size();
  ByteString frame;
  for (int k = 0; k < 4; ++k) frame.push_back(static_cast<std::uint8_t>(n >> (8 * k)));
  frame.insert(frame.end(), data.begin(), data.end());
  while (frame.size() % 8 != 0) frame.push_back(0);
  des::CryptBlocks(DesKeySchedule(password, des::Direction::Encrypt), frame.data(),
                   frame.size() / 8);
  return frame;
}

// The data of a DES file: empty when the length is not a positive multiple of 8 or the
// deciphered length field n breaks n >= 1, 4 <= L - n <= 11. The fill is not examined.
inline ByteString DecryptDes(const ByteString& file, const ByteString& password) {
  if (file.empty() || file.size() % 8 != 0) return {};
  ByteString frame = file;
  des::CryptBlocks(DesKeySchedule(password, des::Direction::Decrypt), frame.data(),
                   frame.size() / 8);
  std::uint32_t field = 0;
  for (int k = 3; k >= 0; --k) field = field << 8 | frame[k];
  const std::int64_t n = static_cast<std::int32_t>(field);
  const std::int64_t rest = static_cast<std::int64_t>(frame.size()) - n;
  if (n < 1 || rest < 4 || rest > 11) return {};
  return ByteString(frame.begin() + 4, frame.begin() + 4 + n);
}

// The data XORed with the RC4 key stream of the password bytes; the same both ways.
inline ByteString Rc4(const ByteString& data, const ByteString& password) {
  ByteString out = data;
  rc4::State state;
  rc4::KeySetup(state, password.data(), password.size());
  rc4::Stream(state, out.data(), out.size());
  return out;
}

inline ByteString Encrypt(const ByteString& data, const ByteString& password, CipherMethod method) {
  return method == CipherMethod::Rc4 ? Rc4(data, password) : EncryptDes(data, password);
}

inline ByteString Decrypt(const ByteString& file, const ByteString& password, CipherMethod method) {
  return method == CipherMethod::Rc4 ? Rc4(file, password) : DecryptDes(file, password);
}

}  // namespace vossbar::reference

namespace vossbar {

// For test messages.
inline std::ostream& operator<<(std::ostream& out, CipherMethod method) {
  return out << (method == CipherMethod::Rc4 ? "RC4" : "DES");
}

}  // namespace vossbar
