// A mutex that processes share by name, held for a scope.
#pragma once

#include <windows.h>

#include <string>

#include "win32/handles.h"

namespace vossbar {

// Waits for the mutex of `name` (made if no process has it yet) for `timeoutMs` at most,
// and holds it until the end of its scope. A mutex left by a process that ended while
// holding it is had all the same: what it guarded is for the waiter to look at anew.
class HeldNamedMutex {
 public:
  HeldNamedMutex(const std::wstring& name, DWORD timeoutMs);
  ~HeldNamedMutex();
  HeldNamedMutex(const HeldNamedMutex&) = delete;
  HeldNamedMutex& operator=(const HeldNamedMutex&) = delete;

  // False when the mutex could not be made or was not had in time.
  bool held() const { return held_; }

 private:
  UniqueHandle mutex_;
  bool held_ = false;
};

}  // namespace vossbar
