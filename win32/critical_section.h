// A lock for threads of one process, and its holding for a scope: the Win32 critical section,
// which every system the program runs on has (no std::mutex under the win32 thread model).
#pragma once

#include <windows.h>

namespace vossbar {

class CriticalSection {
 public:
  CriticalSection() { InitializeCriticalSection(&section_); }
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;
  ~CriticalSection() { DeleteCriticalSection(&section_); }

 private:
  friend class Locked;
  CRITICAL_SECTION section_;
};

// Holds `lock` from its making to the end of its scope, however the scope is left.
class Locked {
 public:
  explicit Locked(CriticalSection& lock) : lock_(lock) { EnterCriticalSection(&lock_.section_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  ~Locked() { LeaveCriticalSection(&lock_.section_); }

 private:
  CriticalSection& lock_;
};

}  // namespace vossbar
