// Cuts a fuzzer's input into piece sizes, a password and data: the first byte gives the DES
// pass's piece size in blocks (1 to 32) and the RC4 piece size in bytes (1 to 256), the
// second the password length.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cipher/data_cipher.h"
#include "cipher/des.h"

namespace vossbar::fuzz {

struct Input {
  std::size_t pieceSize = des::kBlockSize;
  std::size_t rc4PieceSize = 1;
  ByteString password;
  ByteString data;
};

inline Input SplitInput(const std::uint8_t* bytes, std::size_t size) {
  Input input;
  if (size == 0) return input;
  input.pieceSize = (1 + bytes[0] % 32) * des::kBlockSize;
  input.rc4PieceSize = 1 + std::size_t{bytes[0]};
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
