// The benchmarks' input: reproducible pseudo-random bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

#include "cipher/data_cipher.h"

namespace vossbar {

inline ByteString RandomBytes(std::size_t size) {
  std::mt19937 random(1);
  ByteString bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

}  // namespace vossbar
