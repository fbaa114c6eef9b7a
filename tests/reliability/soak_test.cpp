// Long use of the main window: 200 jobs in one process, encryptions and decryptions with
// alternating methods, every message box answered. The process's handles, GDI and USER
// objects and private memory after the 20th job and after the 200th must stay within a small
// bound of each other; the figures are printed.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "resources/texts.h"
#include "tests/ui/window_driver.h"
#include "ui/main_window_units.h"

namespace vossbar::testing {
namespace {

constexpr int kJobs = 200;
constexpr int kFirstReading = 20;

// What may come on top between the two readings: a leak of one object, one handle or one
// file buffer per job adds far more over 180 jobs.
constexpr long kHandleBound = 10;
constexpr long kGuiObjectBound = 10;
constexpr long kMemoryBound = 1 << 20;  // each job's file is 64 KiB

// The handles of process `pid` in the system's handle table (class 16), for systems whose
// GetProcessHandleCount reports none.
long CountHandlesInSystemTable(DWORD pid) {
  struct Entry {
    ULONG pid;
    BYTE type, flags;
    USHORT handle;
    PVOID object;
    ACCESS_MASK access;
  };
  using Query = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
  auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  if (!query) return -1;
  std::vector<BYTE> buffer(1 << 16);
  for (;;) {
    ULONG length = 0;
    const LONG status = query(16, buffer.data(), static_cast<ULONG>(buffer.size()), &length);
    if (status == static_cast<LONG>(0xC0000004)) {  // the buffer is too small
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (status != 0) return -1;
    break;
  }
  const ULONG count = *reinterpret_cast<const ULONG*>(buffer.data());
  const auto* entries = reinterpret_cast<const Entry*>(buffer.data() + sizeof(ULONG_PTR));
  long mine = 0;
  for (ULONG i = 0; i < count; ++i) mine += entries[i].pid == pid;
  return mine;
}

BOOL CALLBACK CountChild(HWND, LPARAM counter) {
  ++*reinterpret_cast<long*>(counter);
  return TRUE;
}
struct WindowCount {
  DWORD pid;
  long count = 0;
};
BOOL CALLBACK CountTop(HWND window, LPARAM param) {
  auto* query = reinterpret_cast<WindowCount*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != query->pid) return TRUE;
  ++query->count;
  EnumChildWindows(window, CountChild, reinterpret_cast<LPARAM>(&query->count));
  return TRUE;
}

struct Reading {
  long handles = 0;
  const char* handleSource = "GetProcessHandleCount";
  long gdi = 0, user = 0;
  long windows = 0;  // the process's windows, top-level and children
  long privateBytes = 0;
  const char* memorySource = "PrivateUsage";
};

// Systems that do not count something report 0 (Wine does for the handle count, the GUI
// objects and PrivateUsage): the handle table and the commit charge stand in where they can.
Reading Read(HANDLE process, DWORD pid) {
  Reading r;
  DWORD handles = 0;
  if (GetProcessHandleCount(process, &handles)) r.handles = static_cast<long>(handles);
  if (r.handles == 0) {
    r.handles = CountHandlesInSystemTable(pid);
    r.handleSource = "system handle table";
  }
  r.gdi = static_cast<long>(GetGuiResources(process, GR_GDIOBJECTS));
  r.user = static_cast<long>(GetGuiResources(process, GR_USEROBJECTS));
  WindowCount windows{pid};
  EnumWindows(CountTop, reinterpret_cast<LPARAM>(&windows));
  r.windows = windows.count;
  PROCESS_MEMORY_COUNTERS_EX memory = {};
  memory.cb = sizeof memory;
  if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                           sizeof memory)) {
    r.privateBytes = static_cast<long>(memory.PrivateUsage);
    if (r.privateBytes == 0) {
      // On Windows XP the same figure (the private commit charge) under its older name.
      r.privateBytes = static_cast<long>(memory.PagefileUsage);
      r.memorySource = "PagefileUsage";
    }
  }
  return r;
}

void Print(int job, const Reading& r) {
  std::printf("soak after job %3d: handles %ld (%s), GDI objects %ld, USER objects %ld, windows %ld, "
              "private memory %ld KiB (%s)\n",
              job, r.handles, r.handleSource, r.gdi, r.user, r.windows, r.privateBytes / 1024,
              r.memorySource);
  std::fflush(stdout);
}

bool StartsWith(const std::wstring& text, const wchar_t* start) { return text.rfind(start, 0) == 0; }

TEST(WindowSoak, TwoHundredJobsLeaveHandlesObjectsAndMemoryWhereTheyWere) {
  TempFolder folder(L"vossbar-soak");
  ASSERT_FALSE(folder.path().empty());
  std::string plain = std::string("soak 长时间 \0\xff\r\n", 17);
  while (plain.size() < (64u << 10)) plain += plain;
  plain.resize(64u << 10);
  const std::wstring input = folder / L"原文.bin";
  const std::wstring encrypted = folder / L"密文.vsb";
  const std::wstring decrypted = folder / L"解密.bin";
  ASSERT_TRUE(WriteFileBytes(input, plain));

  RunningWindow w = StartMainWindow(VOSSBAR_EXE);
  ASSERT_NE(w.main, nullptr) << "the main window did not appear";
  SetControlText(w.Unit(kPasswordId), L"长期 口令");

  Reading first, last;
  int selected = kDesId;
  for (int job = 1; job <= kJobs; ++job) {
    // Jobs 1 and 2 encrypt and decrypt by DES, 3 and 4 by RC4, and so on.
    const bool encrypt = job % 2 == 1;
    const int method = ((job - 1) / 2) % 2 == 0 ? kDesId : kRc4Id;
    if (method != selected) {
      PostMessageW(w.Unit(method), BM_CLICK, 0, 0);
      ASSERT_TRUE(PollUntil(kWaitMs, [&] { return IsChecked(w.Unit(method)); })) << "job " << job;
      selected = method;
    }
    SetControlText(w.Unit(kFileNameId), encrypt ? input : encrypted);
    SetControlText(w.Unit(kOutputNameId), encrypt ? encrypted : decrypted);
    // From the third job on the output exists: the job asks to replace it.
    const WindowJobRun run =
        RunWindowJob(w, encrypt ? kEncryptId : kDecryptId, {L"长期 口令", true});
    ASSERT_EQ(run.questions.size(), job > 2 ? 1u : 0u) << "job " << job;
    const wchar_t* succeeded = encrypt ? texts::kEncryptSucceeded : texts::kDecryptSucceeded;
    ASSERT_TRUE(StartsWith(run.outcome, succeeded))
        << "job " << job << ": " << ::testing::PrintToString(run.outcome);

    if (!encrypt) {
      ASSERT_EQ(ReadFileBytes(decrypted), plain) << "job " << job;
    }

    if (job == kFirstReading || job == kJobs) {
      // The window has handled everything before this message once it answers.
      Send(w.main, WM_NULL);
      Reading& r = job == kFirstReading ? first : last;
      r = Read(w.app.handle(), w.app.pid());
      Print(job, r);
    }
  }

  EXPECT_LE(last.handles - first.handles, kHandleBound);
  EXPECT_LE(last.gdi - first.gdi, kGuiObjectBound);
  EXPECT_LE(last.user - first.user, kGuiObjectBound);
  EXPECT_LE(last.windows - first.windows, 0) << "every message box is gone";
  EXPECT_LE(last.privateBytes - first.privateBytes, kMemoryBound);
  if (first.gdi == 0 && last.gdi == 0) {
    std::printf("this system counts no GDI and USER objects (GetGuiResources gives 0)\n");
  }

  PostMessageW(w.main, WM_CLOSE, 0, 0);
  DWORD exitCode = 1;
  EXPECT_TRUE(w.app.WaitForExit(kWaitMs, &exitCode));
  EXPECT_EQ(exitCode, 0u);
}

}  // namespace
}  // namespace vossbar::testing
