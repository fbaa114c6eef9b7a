// DLLs planted beside the program, named like the system DLLs that it and the system's own
// DLLs load (the names the loader's trace shows, in window mode with its file dialog and in
// command-line mode with its prompt): none of them is loaded, and none of their code runs.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "resources/texts.h"
#include "tests/support/app_driver.h"
#include "tests/support/program_run.h"
#include "tests/ui/window_driver.h"
#include "ui/main_window_units.h"

namespace vossbar::testing {
namespace {

const wchar_t* const kPlantedNames[] = {
    L"actxprxy.dll", L"combase.dll", L"comctl32.dll", L"comdlg32.dll", L"compstui.dll",
    L"dwmapi.dll",   L"msimg32.dll", L"ole32.dll",    L"oleaut32.dll", L"propsys.dll",
    L"rpcrt4.dll",   L"shcore.dll",  L"shell32.dll",  L"shlwapi.dll",  L"uxtheme.dll",
    L"version.dll",  L"winspool.drv", L"imm32.dll",   L"zlib1.dll",
};

// Mapped from beside the program by Wine's own DLLs while the program's imports are resolved,
// before its first line (on Windows they are known DLLs, or not imported at all), and by
// Wine's theming, without their code ever running: the markers show that it does not.
const wchar_t* const kWineMapsButDoesNotRun[] = {L"imm32.dll", L"version.dll", L"zlib1.dll",
                                                 L"msimg32.dll"};

std::wstring Lower(std::wstring text) {
  CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// A copy of the program in a folder of its own, with the marker DLL beside it under every
// planted name.
class PlantedDlls : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    ASSERT_TRUE(CopyFileW(VOSSBAR_EXE, exe_.c_str(), FALSE));
    for (const wchar_t* name : kPlantedNames) {
      ASSERT_TRUE(CopyFileW(VOSSBAR_PLANTED_MARKER, (folder_ / name).c_str(), FALSE)) << name;
    }
    ASSERT_TRUE(WriteFileBytes(input_, "planted"));
  }

  // The modules of `process` that were loaded from the program's folder, but the program and
  // those of kWineMapsButDoesNotRun.
  std::vector<std::wstring> ModulesFromTheFolder(DWORD pid) const {
    std::vector<std::wstring> found;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    if (snapshot == INVALID_HANDLE_VALUE) return {L"<no module list>"};
    MODULEENTRY32W module = {};
    module.dwSize = sizeof module;
    const std::wstring prefix = Lower(folder_.path() + L"\\");
    for (BOOL more = Module32FirstW(snapshot, &module); more; more = Module32NextW(snapshot, &module)) {
      const std::wstring path = Lower(module.szExePath);
      bool known = path == Lower(exe_);
      for (const wchar_t* name : kWineMapsButDoesNotRun) known = known || path == prefix + name;
      if (path.rfind(prefix, 0) == 0 && !known) found.push_back(module.szExePath);
    }
    CloseHandle(snapshot);
    return found;
  }

  // The planted names whose code ran.
  std::vector<std::wstring> Ran() const {
    std::vector<std::wstring> ran;
    for (const std::wstring& name : folder_.Names()) {
      if (name.size() > 4 && name.substr(name.size() - 4) == L".ran") ran.push_back(name);
    }
    return ran;
  }

  TempFolder folder_{L"vossbar-planted"};
  const std::wstring exe_ = folder_ / L"vossbar.exe";
  const std::wstring input_ = folder_ / L"原文.txt";
};

TEST_F(PlantedDlls, DoNotRunInWindowModeNorThroughTheFileDialog) {
  RunningWindow w = StartMainWindow(exe_);
  ASSERT_NE(w.main, nullptr) << "the program does not start beside the planted DLLs";
  PostMessageW(w.Unit(kChooseFileId), BM_CLICK, 0, 0);
  HWND dialog = WaitForTopWindow(w.app.pid(), L"#32770", nullptr, kWaitMs);
  ASSERT_NE(dialog, nullptr) << "no file dialog";
  EXPECT_EQ(ModulesFromTheFolder(w.app.pid()), std::vector<std::wstring>{});
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  ASSERT_TRUE(WaitForWindowGone(dialog));
  EXPECT_EQ(ModulesFromTheFolder(w.app.pid()), std::vector<std::wstring>{});
  PostMessageW(w.main, WM_CLOSE, 0, 0);
  EXPECT_TRUE(w.app.WaitForExit(kWaitMs));
  EXPECT_EQ(Ran(), std::vector<std::wstring>{});
}

TEST_F(PlantedDlls, DoNotRunInCommandLineMode) {
  AppProcess app = StartApp(exe_, L"enc " + Quoted(input_) + L" " + Quoted(folder_ / L"输出.vsb") + L" des",
                            {{kPasswordVariable, L""}}, folder_.path());
  ASSERT_TRUE(app.started());
  HWND prompt = WaitForTopWindow(app.pid(), L"#32770", nullptr, kWaitMs);
  ASSERT_NE(prompt, nullptr) << "no password prompt";
  SetControlText(FindChild(prompt, L"Edit", nullptr), L"planted");
  PressButton(prompt, texts::kOk);
  ASSERT_TRUE(WaitForWindowGone(prompt));
  const MessageBoxInfo box = WaitForMessageBox(app.pid(), 60000);
  ASSERT_NE(box.window, nullptr);
  EXPECT_EQ(box.text, texts::kEncryptSucceeded + folder_ / L"输出.vsb");
  EXPECT_EQ(ModulesFromTheFolder(app.pid()), std::vector<std::wstring>{});
  AnswerMessageBox(box.window);
  EXPECT_TRUE(app.WaitForExit(kWaitMs));
  EXPECT_EQ(Ran(), std::vector<std::wstring>{});
}

}  // namespace
}  // namespace vossbar::testing
