#include "cipher/wipe.h"

#include <cstring>

namespace vossbar {

void Wipe(void* bytes, std::size_t size) {
  if (size == 0) return;
  std::memset(bytes, 0, size);
  // Stores to memory that is never read again are dead stores; the empty asm statement
  // claims to read the bytes, so the memset stays even where the caller is inlined.
  __asm__ __volatile__("" : : "r"(bytes) : "memory");
}

}  // namespace vossbar
