// Hex strings for test tables: "0123 abcd" -> bytes (spaces ignored) and back.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

#include "cipher/data_cipher.h"

namespace vossbar::test {

// Turns test table text into bytes and back. FromHex pairs digits across spaces, drops an odd last
// digit and does not check for other characters; ToHex writes capitals, so expected strings must
// too.
inline ByteString FromHex(std::string_view hex) {
  ByteString bytes;
  // The first digit of a pair waits here; -1 means none is waiting. "4B" stores 4, then appends 4
  // << 4 | 11 = 4B.
  int high = -1;
  for (char c : hex) {
    if (c == ' ') continue;
    const int digit = std::isdigit(static_cast<unsigned char>(c))
                          ? c - '0'
                          : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<std::uint8_t>(high << 4 | digit));
      high = -1;
    }
  }
  return bytes;
}

inline std::string ToHex(const std::uint8_t* bytes, std::size_t size) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (std::size_t k = 0; k < size; ++k) {
    hex += digits[bytes[k] >> 4];
    hex += digits[bytes[k] & 15];
  }
  return hex;
}

inline std::string ToHex(const ByteString& bytes) { return ToHex(bytes.data(), bytes.size()); }

inline ByteString Bytes(std::string_view text) { return ByteString(text.begin(), text.end()); }

}  // namespace vossbar::test
