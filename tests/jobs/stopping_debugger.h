// A process run under the test as its debugger and ended just before a call it chooses, as a
// power cut or a kill would stop it: breakpoints on entries of ntdll's functions (which the
// debugged process maps where the test does), armed once the process says its first word by
// OutputDebugString, and every call after that shown to the test with the first arguments on
// its stack. The calls are not missed as long as one thread makes them.
#pragma once

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vossbar::testing {

// The first arguments of a stdcall function, as they lie on the stack at its entry.
using CallArguments = std::array<std::uint32_t, 5>;

// Whether to end the process before this call of the function `functions[function]`.
using EndBeforeCall = std::function<bool(std::size_t function, const CallArguments& arguments)>;

struct DebuggedRun {
  bool ran = false;    // it ran under the debugger past its word, up to its end or its stop
  bool ended = false;  // ended by the debugger before a call
  DWORD exitCode = 0;  // when it ran to its end
};

// Runs `command` under the test as its debugger, with breakpoints on the ntdll functions
// named in `functions` from the process's first debug string on.
DebuggedRun RunUnderDebugger(std::wstring command, const std::vector<const char*>& functions,
                             const EndBeforeCall& endBefore);

}  // namespace vossbar::testing
