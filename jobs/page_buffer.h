// Memory for a pass's pieces in pages of its own. Reads that bypass the system's cache
// (FILE_FLAG_NO_BUFFERING) need memory aligned to the disk's sector, which pages are; and the
// pieces held the user's data in the clear, so the memory is wiped before it is given back.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "cipher/wipe.h"

namespace vossbar {

class PageBuffer {
 public:
  // `size` bytes (at least 1), or none when the system gives no memory (get() is null).
  explicit PageBuffer(std::size_t size)
      : bytes_(static_cast<std::uint8_t*>(
            VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))),
        size_(size) {}
  ~PageBuffer() {
    if (!bytes_) return;
    Wipe(bytes_, size_);
    VirtualFree(bytes_, 0, MEM_RELEASE);
  }
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;

  std::uint8_t* get() const { return bytes_; }

 private:
  std::uint8_t* bytes_;
  std::size_t size_;
};

}  // namespace vossbar
