// Overwrites key material with zeros in a way the compiler may not drop as a dead store.
#pragma once

#include <cstddef>

namespace vossbar {

inline void Wipe(void* bytes, std::size_t size) {
  volatile unsigned char* p = static_cast<volatile unsigned char*>(bytes);
  while (size--) *p++ = 0;
}

}  // namespace vossbar
