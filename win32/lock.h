// A lock for what several threads of one process share, and its hold for a scope. A critical
// section: Windows XP has neither slim reader/writer locks nor condition variables.
#pragma once

#include <windows.h>

namespace vossbar {

class Lock {
 public:
  Lock() { InitializeCriticalSection(&section_); }
  ~Lock() { DeleteCriticalSection(&section_); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  friend class Locked;
  CRITICAL_SECTION section_;
};

// Holds `lock` from its making to the end of its scope.
class Locked {
 public:
  explicit Locked(Lock& lock) : section_(lock.section_) { EnterCriticalSection(&section_); }
  ~Locked() { LeaveCriticalSection(&section_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  CRITICAL_SECTION& section_;
};

}  // namespace vossbar
