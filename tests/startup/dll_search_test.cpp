// The real program, once started, no longer loads a DLL that lies only in its current
// folder; a process that did not restrict its search does.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "resources/texts.h"
#include "tests/support/app_driver.h"

namespace vossbar::testing {
namespace {

constexpr wchar_t kProbeName[] = L"vsbprobe.dll";

// LoadLibraryW(`name`) run on a thread of `process`; true when it gave a module.
// kernel32 lies at the same address in every process of a session, so this process's
// LoadLibraryW is the other's too.
bool LoadsInProcess(HANDLE process, const std::wstring& name) {
  const SIZE_T bytes = (name.size() + 1) * sizeof(wchar_t);
  void* remote = VirtualAllocEx(process, nullptr, bytes, MEM_COMMIT, PAGE_READWRITE);
  if (!remote) return false;
  bool loaded = false;
  if (WriteProcessMemory(process, remote, name.c_str(), bytes, nullptr)) {
    auto* load = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW")));
    if (HANDLE thread = CreateRemoteThread(process, nullptr, 0, load, remote, 0, nullptr)) {
      DWORD module = 0;
      if (WaitForSingleObject(thread, kWaitMs) == WAIT_OBJECT_0 && GetExitCodeThread(thread, &module)) {
        loaded = module != 0;
      }
      CloseHandle(thread);
    }
  }
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  return loaded;
}

// The probe DLL, copied into a folder of its own that then serves as a current folder.
class DllSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CopyFileW(VOSSBAR_DLL_PROBE, (folder_ / kProbeName).c_str(), FALSE));
  }
  TempFolder folder_{L"vsbdll"};
};

TEST_F(DllSearch, AProcessThatDidNotRestrictItsSearchLoadsFromTheCurrentFolder) {
  wchar_t previous[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, previous), 0u);
  ASSERT_TRUE(SetCurrentDirectoryW(folder_.path().c_str()));
  HMODULE probe = LoadLibraryW(kProbeName);
  SetCurrentDirectoryW(previous);
  EXPECT_NE(probe, nullptr) << "the probe is not found where the program must not look";
  if (probe) FreeLibrary(probe);
}

TEST_F(DllSearch, TheStartedProgramDoesNotLoadFromItsCurrentFolder) {
  AppProcess app = StartApp(VOSSBAR_EXE, L"", {}, folder_.path());
  ASSERT_TRUE(app.started());
  ASSERT_NE(WaitForTopWindow(app.pid(), nullptr, texts::kMainWindowCaption), nullptr);
  EXPECT_FALSE(LoadsInProcess(app.handle(), kProbeName));
  // The remote load itself works: by its full path the probe loads. (Only afterwards: a
  // loaded module would then be found by its name alone.)
  EXPECT_TRUE(LoadsInProcess(app.handle(), folder_ / kProbeName));
  app.Kill();
}

}  // namespace
}  // namespace vossbar::testing
