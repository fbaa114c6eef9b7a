// A commit stopped between its steps, as a power cut or a kill would stop it: the process
// that commits runs under this test as its debugger, which ends it just before its Nth
// change of a file's information (the move into the target's place, then the attributes),
// whatever those steps are. No stop may leave the new bytes in a file without the marks of
// a new file, since no clean-up would ever take such a file for a leftover.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/jobs/test_files.h"
#include "tests/support/app_driver.h"

namespace vossbar::testing {
namespace {

constexpr wchar_t kNewBytes[] = L"decrypted data of the stopped job";

// How a run of the committing process ended.
struct StoppedRun {
  bool ran = false;       // it ran under the debugger up to its end or its stop
  bool stopped = false;   // ended before its `stopAt`th change of file information
  int changesSeen = 0;    // the changes it began before its end
};

// A breakpoint on the entry of ntdll's NtSetInformationFile in the debugged process, which
// maps ntdll where this process does.
class Breakpoint {
 public:
  Breakpoint(HANDLE process, void* at) : process_(process), at_(static_cast<std::uint8_t*>(at)) {}
  bool Arm() {
    SIZE_T done = 0;
    if (!ReadProcessMemory(process_, at_, &original_, 1, &done) || done != 1 || original_ != *at_) {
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

bool StepBackAndTrap(DWORD threadId) {
  HANDLE thread = OpenThread(THREAD_GET_CONTEXT | THREAD_SET_CONTEXT, FALSE, threadId);
  if (!thread) return false;
  CONTEXT context{};
  context.ContextFlags = CONTEXT_CONTROL;
  bool done = GetThreadContext(thread, &context);
  if (done) {
    context.Eip -= 1;             // back onto the instruction the breakpoint stood for
    context.EFlags |= 0x100;      // and one step through it, to put the breakpoint back
    done = SetThreadContext(thread, &context);
  }
  CloseHandle(thread);
  return done;
}

// Runs the committing process onto `target` and ends it just before its `stopAt`th change
// of a file's information after its flush (0: never).
StoppedRun RunStoppedAt(const std::wstring& target, int stopAt) {
  StoppedRun run;
  std::wstring command = L"\"" COMMIT_STOP_TARGET_EXE L"\" \"" + target + L"\" \"" + kNewBytes + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE,
                      DEBUG_ONLY_THIS_PROCESS | CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process)) {
    return run;
  }
  Breakpoint breakpoint(process.hProcess,
                        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtSetInformationFile")));
  bool armed = false;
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
        // "commit": the bytes are written and flushed, the steps of the commit come next.
        armed = armed || breakpoint.Arm();
        if (!armed) TerminateProcess(process.hProcess, 1);
        break;
      case EXCEPTION_DEBUG_EVENT: {
        const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
        if (record.ExceptionCode == EXCEPTION_BREAKPOINT && armed && breakpoint.Is(record.ExceptionAddress)) {
          if (++run.changesSeen == stopAt) {
            run.stopped = TerminateProcess(process.hProcess, 9);
          } else if (!breakpoint.Disarm() || !StepBackAndTrap(event.dwThreadId)) {
            TerminateProcess(process.hProcess, 1);
          }
        } else if (record.ExceptionCode == EXCEPTION_SINGLE_STEP && armed) {
          breakpoint.Rearm();
        } else if (record.ExceptionCode != EXCEPTION_BREAKPOINT) {
          answer = DBG_EXCEPTION_NOT_HANDLED;
        }
        break;
      }
      default:
        break;
    }
    const bool exited = event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT;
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

std::string NewBytes() {
  const std::wstring text = kNewBytes;
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

TEST(StoppedCommit, NeverLeavesTheNewBytesInAFileWithoutTheMarks) {
  TempFolder folder{L"vossbar-stopped-commit"};
  ASSERT_FALSE(folder.path().empty());
  const std::wstring target = folder / L"报告.doc";
  // 1: before the move; 2: after the move, before the attributes; 3: never stopped.
  for (int stopAt = 1; stopAt <= 3; ++stopAt) {
    SCOPED_TRACE(stopAt);
    ASSERT_TRUE(WriteFileBytes(target, "the target as it was"));
    const StoppedRun run = RunStoppedAt(target, stopAt);
    ASSERT_TRUE(run.ran) << "the committing process did not run to its commit";
    EXPECT_EQ(run.stopped, stopAt <= 2);
    if (stopAt == 3) {
      EXPECT_EQ(run.changesSeen, 2) << "a commit of two steps";
    }

    bool anywhere = false;
    for (const std::wstring& name : folder.Names()) {
      const std::wstring path = folder / name;
      if (ReadFileBytes(path) != NewBytes()) continue;
      anywhere = true;
      const DWORD attributes = GetFileAttributesW(path.c_str());
      if (path != target) {
        EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN)
            << "a copy of the new bytes without the marks: " << ::testing::PrintToString(name);
      }
    }
    EXPECT_TRUE(anywhere) << "the new bytes were written before the commit";
    EXPECT_EQ(ReadFileBytes(target), stopAt == 1 ? "the target as it was" : NewBytes());

    // The next job into the folder leaves no other copy of them.
    ASSERT_TRUE(ReplaceWith(folder / L"next.bin", "the next job"));
    for (const std::wstring& name : folder.Names()) {
      if (folder / name != target) {
        EXPECT_NE(ReadFileBytes(folder / name), NewBytes()) << ::testing::PrintToString(name);
      }
    }
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

}  // namespace
}  // namespace vossbar::testing
