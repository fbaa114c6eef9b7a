// Owners for what every room opens and must close exactly once, of two shapes:
//   Owned       a value and the function that closes it (kernel handles, file searches,
//               registry keys, GDI objects, memory DCs, global memory, COM interface
//               pointers);
//   ScopedCall  a call whose effect lasts while the owner lives, and the call that undoes
//               it (a selection into a DC, a DC handed out for a window, a paint, a saved DC
//               state, the open clipboard; COM on the thread, win32/com_session.h).
#pragma once

#include <windows.h>

#include <type_traits>
#include <utility>

namespace vossbar {

// Whether `value` stands for nothing to close. Win32 calls disagree on which of nullptr
// and INVALID_HANDLE_VALUE a kernel handle call returns for failure, so both count.
template <typename T>
bool IsNone(T value) {
  if constexpr (std::is_same_v<T, HANDLE>) return value == nullptr || value == INVALID_HANDLE_VALUE;
  else return value == T{};
}

// Holds `value` and calls Close(value) when it goes, is reset or is assigned over, unless it
// is none. Moves hand the value over; copies do not exist.
template <typename T, auto Close>
class Owned {
 public:
  Owned() = default;
  explicit Owned(T value) : value_(value) {}
  Owned(Owned&& other) noexcept : value_(other.release()) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() { reset(); }

  T get() const { return value_; }
  T operator->() const
    requires std::is_class_v<std::remove_pointer_t<T>>
  {
    return value_;
  }
  bool valid() const { return !IsNone(value_); }
  explicit operator bool() const { return valid(); }

  T release() { return std::exchange(value_, T{}); }
  // Closes the value now and holds `value` instead; false when the close function reports
  // an error (for a file being written that can mean its last data did not reach the disk).
  bool reset(T value = T{}) {
    bool closed = true;
    if (valid()) {
      if constexpr (std::is_same_v<decltype(Close(value_)), BOOL>) {
        closed = Close(value_) != FALSE;
      } else {
        Close(value_);
      }
    }
    value_ = value;
    return closed;
  }

 private:
  T value_{};
};

template <typename Interface>
void ReleaseInterface(Interface* pointer) {
  pointer->Release();
}

using UniqueHandle = Owned<HANDLE, &CloseHandle>;      // CreateFileW, CreateEventW, ...
using UniqueFindHandle = Owned<HANDLE, &FindClose>;    // FindFirstFileW
using UniqueRegKey = Owned<HKEY, &RegCloseKey>;        // RegCreateKeyExW, RegOpenKeyExW
template <typename Handle>
using GdiObject = Owned<Handle, &DeleteObject>;        // fonts, brushes, ... (never stock ones)
using MemoryDC = Owned<HDC, &DeleteDC>;                // CreateCompatibleDC
using GlobalMemory = Owned<HGLOBAL, &GlobalFree>;      // unless handed over (to the clipboard)
template <typename Interface>
using ComPtr = Owned<Interface*, &ReleaseInterface<Interface>>;  // holds one reference

// Makes a call when made (Call::Do, with the constructor's arguments) and undoes it when it
// goes (Call::Undo, which skips a call that failed). Call::Done holds what the undo needs,
// its `result` being what the call gave.
template <typename Call>
class ScopedCall {
 public:
  template <typename... Args>
  explicit ScopedCall(Args... args) : done_(Call::Do(args...)) {}
  ScopedCall(const ScopedCall&) = delete;
  ScopedCall& operator=(const ScopedCall&) = delete;
  ~ScopedCall() { Call::Undo(done_); }

  auto get() const { return done_.result; }
  explicit operator bool() const { return static_cast<bool>(done_.result); }

 private:
  typename Call::Done done_;
};

namespace calls {

struct Select {
  struct Done {
    HGDIOBJ result;  // what was selected before
    HDC dc;
  };
  static Done Do(HDC dc, HGDIOBJ object) { return {SelectObject(dc, object), dc}; }
  static void Undo(const Done& done) {
    if (done.result && done.result != HGDI_ERROR) SelectObject(done.dc, done.result);
  }
};

template <HDC(WINAPI* Get)(HWND)>
struct GetReleasedDC {
  struct Done {
    HDC result;
    HWND window;
  };
  static Done Do(HWND window) { return {Get(window), window}; }
  static void Undo(const Done& done) {
    if (done.result) ReleaseDC(done.window, done.result);
  }
};

struct Paint {
  struct Done {
    HDC result;
    HWND window;
    PAINTSTRUCT paint;
  };
  static Done Do(HWND window) {
    Done done{nullptr, window, {}};
    done.result = BeginPaint(window, &done.paint);
    return done;
  }
  static void Undo(const Done& done) { EndPaint(done.window, &done.paint); }
};

struct SaveState {
  struct Done {
    int result;  // the saved state's number, 0 for failure
    HDC dc;
  };
  static Done Do(HDC dc) { return {SaveDC(dc), dc}; }
  static void Undo(const Done& done) {
    if (done.result) RestoreDC(done.dc, done.result);
  }
};

struct OpenClipboardOf {
  struct Done {
    bool result;
  };
  static Done Do(HWND owner) { return {OpenClipboard(owner) != FALSE}; }
  static void Undo(const Done& done) {
    if (done.result) CloseClipboard();
  }
};

}  // namespace calls

using SelectedObject = ScopedCall<calls::Select>;      // then the old object back
using ClientDC = ScopedCall<calls::GetReleasedDC<GetDC>>;      // the client area
using FrameDC = ScopedCall<calls::GetReleasedDC<GetWindowDC>>;  // the whole window
using PaintingDC = ScopedCall<calls::Paint>;           // a WM_PAINT's DC
using SavedDCState = ScopedCall<calls::SaveState>;     // selections, colours, clipping
using OpenedClipboard = ScopedCall<calls::OpenClipboardOf>;

}  // namespace vossbar
