// Owners of Win32 handles, closed when they go out of scope.
#pragma once

#include <windows.h>

#include <utility>

namespace vossbar {

// A kernel handle from CreateFileW and friends. Both nullptr and INVALID_HANDLE_VALUE
// mean "no handle", since Win32 calls disagree on which one they return for failure.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  explicit operator bool() const { return valid(); }

  HANDLE release() { return std::exchange(handle_, nullptr); }
  // Closes the handle now; false when CloseHandle reports an error (for a file being
  // written that can mean its last data did not reach the disk).
  bool reset(HANDLE handle = nullptr) {
    bool closed = true;
    if (valid()) closed = CloseHandle(handle_) != FALSE;
    handle_ = handle;
    return closed;
  }

 private:
  HANDLE handle_ = nullptr;
};

// A FindFirstFileW search, closed with FindClose.
class UniqueFindHandle {
 public:
  explicit UniqueFindHandle(HANDLE handle) : handle_(handle) {}
  UniqueFindHandle(const UniqueFindHandle&) = delete;
  UniqueFindHandle& operator=(const UniqueFindHandle&) = delete;
  ~UniqueFindHandle() {
    if (valid()) FindClose(handle_);
  }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace vossbar
