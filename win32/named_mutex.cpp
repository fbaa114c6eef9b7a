#include "win32/named_mutex.h"

namespace vossbar {

HeldNamedMutex::HeldNamedMutex(const std::wstring& name, DWORD timeoutMs)
    : mutex_(CreateMutexW(nullptr, FALSE, name.c_str())) {
  if (!mutex_) return;
  const DWORD waited = WaitForSingleObject(mutex_.get(), timeoutMs);
  held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

HeldNamedMutex::~HeldNamedMutex() {
  // Whatever the scope left in GetLastError() is its caller's to read.
  const DWORD error = GetLastError();
  if (held_) ReleaseMutex(mutex_.get());
  mutex_.reset();
  SetLastError(error);
}

}  // namespace vossbar
