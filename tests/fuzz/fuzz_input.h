// Cuts a fuzzer's input into the piece size of a pass, a password and data: the first byte
// gives the piece size in blocks (1 to 32), the second the password length.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cipher/data_cipher.h"
#include "cipher/des.h"

namespace vossbar::fuzz {

struct Input {
  std::size_t pieceSize = des::kBlockSize;
  ByteString password;
  ByteString data;
};

inline Input SplitInput(const std::uint8_t* bytes, std::size_t size) {
  Input input;
  if (size == 0) return input;
  input.pieceSize = (1 + bytes[0] % 32) * des::kBlockSize;
  ++bytes, --size;
  if (size == 0) return input;
  const std::size_t passwordLength = bytes[0] < size - 1 ? bytes[0] : size - 1;
  const std::uint8_t* password = bytes + 1;
  const std::uint8_t* data = password + passwordLength;
  input.password = ByteString(password, password + passwordLength);
  input.data = ByteString(data, bytes + size);
  return input;
}

}  // namespace vossbar::fuzz
