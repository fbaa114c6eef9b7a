// Cuts a fuzzer's input into a password and data: the first byte gives the password length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "cipher/data_cipher.h"

namespace vossbar::fuzz {

inline std::pair<ByteString, ByteString> SplitPasswordAndData(const std::uint8_t* bytes,
                                                              std::size_t size) {
  if (size == 0) return {};
  const std::size_t passwordLength = bytes[0] < size - 1 ? bytes[0] : size - 1;
  const std::uint8_t* password = bytes + 1;
  const std::uint8_t* data = password + passwordLength;
  return {ByteString(password, password + passwordLength), ByteString(data, bytes + size)};
}

}  // namespace vossbar::fuzz
