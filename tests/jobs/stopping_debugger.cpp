#include "tests/jobs/stopping_debugger.h"

#include "tests/support/deadline.h"
#include "win32/handles.h"

namespace vossbar::testing {
namespace {

// A breakpoint on a function's entry in the debugged process.
class Breakpoint {
 public:
  Breakpoint(HANDLE process, void* at) : process_(process), at_(static_cast<std::uint8_t*>(at)) {}
  bool Arm() {
    SIZE_T done = 0;
    if (!at_ || !ReadProcessMemory(process_, at_, &original_, 1, &done) || done != 1 ||
        original_ != *at_) {
      return false;  // not where this process has it
    }
    return Write(0xCC);
  }
  bool Rearm() { return Write(0xCC); }
  bool Disarm() { return Write(original_); }
  bool Is(const void* address) const { return address == at_; }

 private:
  bool Write(std::uint8_t byte) {
    SIZE_T done = 0;
    return WriteProcessMemory(process_, at_, &byte, 1, &done) && done == 1 &&
           FlushInstructionCache(process_, at_, 1);
  }
  HANDLE process_;
  std::uint8_t* at_;
  std::uint8_t original_ = 0;
};

// The thread stopped at a breakpoint, taken back onto the instruction the breakpoint stood
// for, with its arguments read from the stack.
class StoppedThread {
 public:
  explicit StoppedThread(DWORD id)
      : thread_(OpenThread(THREAD_GET_CONTEXT | THREAD_SET_CONTEXT, FALSE, id)) {
    context_.ContextFlags = CONTEXT_CONTROL;
    ok_ = thread_ && GetThreadContext(thread_.get(), &context_);
  }
  bool ReadArguments(HANDLE process, CallArguments& arguments) const {
    SIZE_T done = 0;
    // Above the return address.
    return ok_ && ReadProcessMemory(process, reinterpret_cast<void*>(context_.Esp + 4), arguments.data(),
                                    sizeof arguments, &done) &&
           done == sizeof arguments;
  }
  // Back onto the instruction and one step through it, to put the breakpoint back after.
  bool StepBackAndTrap() {
    if (!ok_) return false;
    context_.Eip -= 1;
    context_.EFlags |= 0x100;
    return SetThreadContext(thread_.get(), &context_);
  }

 private:
  UniqueHandle thread_;
  CONTEXT context_{};
  bool ok_ = false;
};

}  // namespace

DebuggedRun RunUnderDebugger(std::wstring command, const std::vector<const char*>& functions,
                             const EndBeforeCall& endBefore) {
  DebuggedRun run;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE,
                      DEBUG_ONLY_THIS_PROCESS | CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process)) {
    return run;
  }
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  std::vector<Breakpoint> breakpoints;
  for (const char* name : functions) {
    breakpoints.emplace_back(process.hProcess, reinterpret_cast<void*>(GetProcAddress(ntdll, name)));
  }
  bool armed = false;
  std::size_t stepping = breakpoints.size();  // the breakpoint a thread steps over, to rearm
  for (;;) {
    DEBUG_EVENT event{};
    if (!WaitForDebugEvent(&event, kWaitMs)) {
      TerminateProcess(process.hProcess, 1);
      break;
    }
    DWORD answer = DBG_CONTINUE;
    switch (event.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT:
        if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
        break;
      case LOAD_DLL_DEBUG_EVENT:
        if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
        break;
      case OUTPUT_DEBUG_STRING_EVENT:
        if (!armed) {
          armed = true;
          for (Breakpoint& breakpoint : breakpoints) armed = armed && breakpoint.Arm();
          if (!armed) TerminateProcess(process.hProcess, 1);
        }
        break;
      case EXCEPTION_DEBUG_EVENT: {
        const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
        std::size_t hit = 0;
        while (hit < breakpoints.size() && !breakpoints[hit].Is(record.ExceptionAddress)) ++hit;
        if (record.ExceptionCode == EXCEPTION_BREAKPOINT && armed && hit < breakpoints.size()) {
          StoppedThread thread(event.dwThreadId);
          CallArguments arguments{};
          if (!thread.ReadArguments(process.hProcess, arguments)) {
            TerminateProcess(process.hProcess, 1);
          } else if (endBefore(hit, arguments)) {
            run.ended = TerminateProcess(process.hProcess, 9);
          } else if (!breakpoints[hit].Disarm() || !thread.StepBackAndTrap()) {
            TerminateProcess(process.hProcess, 1);
          } else {
            stepping = hit;
          }
        } else if (record.ExceptionCode == EXCEPTION_SINGLE_STEP && stepping < breakpoints.size()) {
          breakpoints[stepping].Rearm();
          stepping = breakpoints.size();
        } else if (record.ExceptionCode != EXCEPTION_BREAKPOINT) {
          answer = DBG_EXCEPTION_NOT_HANDLED;
        }
        break;
      }
      default:
        break;
    }
    const bool exited = event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT;
    if (exited) run.exitCode = event.u.ExitProcess.dwExitCode;
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, answer);
    if (exited) {
      run.ran = armed;
      break;
    }
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return run;
}

}  // namespace vossbar::testing
