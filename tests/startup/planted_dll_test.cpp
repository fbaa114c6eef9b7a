// DLLs planted beside the program under every name that a load of the program, or of a system
// DLL inside it, asks for while each of its windows, dialogs and its prompt opens, in window
// mode and in command-line mode. The loader is told to take a DLL file it finds in the search
// before the system's own, as Windows does for any DLL that is not a known DLL: none of the
// planted files is loaded, and none of their code runs.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "resources/texts.h"
#include "tests/startup/wine_app_settings.h"
#include "tests/support/app_driver.h"
#include "tests/support/program_run.h"
#include "tests/ui/window_driver.h"
#include "ui/cli_mode.h"
#include "ui/main_window_units.h"
#include "ui/progress_window.h"

namespace vossbar::testing {
namespace {

// Every name that a load in the program's process asks for, in either mode, through all that
// the tests below open, under Windows XP and Windows 7 (Wine's loader trace,
// WINEDEBUG=+loaddll,+module), in two kinds:
// - asked for while the program's imports are resolved, before its first line runs: the
//   known DLLs, which Windows takes from its own folder whatever lies beside a program, what
//   the system loads with them at a process's start, and Wine's own (zlib1, win32u). No line
//   of the program could keep a planted copy of these out (given native-first order, Wine's
//   own DLLs load the planted imm32, version and zlib1 and the process dies before the
//   program runs), so they keep Wine's own order, under which Wine maps its built-in DLL
//   under the planted file's name; that no code of theirs runs is still checked.
const wchar_t* const kAskedForBeforeTheFirstLine[] = {
    L"advapi32.dll", L"gdi32.dll",  L"imm32.dll",   L"kernel32.dll", L"kernelbase.dll",
    L"msvcrt.dll",   L"ntdll.dll",  L"sechost.dll", L"ucrtbase.dll", L"user32.dll",
    L"version.dll",  L"win32u.dll", L"zlib1.dll",
};
// - asked for later, by the program or by a system DLL on its behalf, and four more that an
//   earlier trace showed (actxprxy, dwmapi, oleaut32, propsys): given native-first order.
const wchar_t* const kAskedForLater[] = {
    L"actxprxy.dll", L"combase.dll",       L"comctl32.dll", L"comdlg32.dll", L"compstui.dll",
    L"dwmapi.dll",   L"explorerframe.dll", L"msimg32.dll",  L"ole32.dll",    L"oleaut32.dll",
    L"propsys.dll",  L"rpcrt4.dll",        L"shcore.dll",   L"shell32.dll",  L"shlwapi.dll",
    L"uxtheme.dll",  L"winex11.drv",       L"winspool.drv",
};

bool AskedForBeforeTheFirstLine(const std::wstring& name) {
  for (const wchar_t* early : kAskedForBeforeTheFirstLine) {
    if (lstrcmpiW(early, name.c_str()) == 0) return true;
  }
  return false;
}

// Wine's override keys name a DLL without its ".dll"; other extensions stay.
std::wstring OverrideKey(const std::wstring& name) {
  const std::wstring dll = L".dll";
  if (name.size() > dll.size() && name.compare(name.size() - dll.size(), dll.size(), dll) == 0) {
    return name.substr(0, name.size() - dll.size());
  }
  return name;
}

DllLoadOrders NativeFirst() {
  DllLoadOrders orders;
  for (const wchar_t* name : kAskedForLater) {
    orders.emplace_back(OverrideKey(name), L"native,builtin");
  }
  return orders;
}

std::wstring Lower(std::wstring text) {
  CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

void ShowPassword(const RunningWindow& w, bool shown) {
  if (IsChecked(w.Unit(kShowPasswordId)) != shown) Send(w.Unit(kShowPasswordId), BM_CLICK);
}

// A copy of the program in a folder of its own, the marker DLL beside it under every name, and
// the loader told to prefer those files; the program told it runs on the Windows version that
// the test's parameter names.
class PlantedDlls : public ::testing::TestWithParam<const wchar_t*> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    ASSERT_TRUE(settings_.set());
    ASSERT_TRUE(CopyFileW(VOSSBAR_EXE, exe_.c_str(), FALSE));
    const auto plant = [&](const wchar_t* name) {
      return CopyFileW(VOSSBAR_PLANTED_MARKER, (folder_ / name).c_str(), FALSE) != FALSE;
    };
    for (const wchar_t* name : kAskedForBeforeTheFirstLine) ASSERT_TRUE(plant(name)) << name;
    for (const wchar_t* name : kAskedForLater) ASSERT_TRUE(plant(name)) << name;
    ASSERT_TRUE(WriteFileBytes(input_, "planted"));
  }

  // The modules of process `pid` that were loaded from the program's folder, but the program
  // itself and the built-in DLLs Wine maps there before the program's first line.
  std::vector<std::wstring> ModulesFromTheFolder(DWORD pid) const {
    std::vector<std::wstring> found;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    if (snapshot == INVALID_HANDLE_VALUE) return {L"<no module list>"};
    MODULEENTRY32W module = {};
    module.dwSize = sizeof module;
    const std::wstring prefix = Lower(folder_.path() + L"\\");
    for (BOOL more = Module32FirstW(snapshot, &module); more; more = Module32NextW(snapshot, &module)) {
      const std::wstring path = Lower(module.szExePath);
      if (path.rfind(prefix, 0) != 0 || path == Lower(exe_)) continue;
      const std::wstring name = path.substr(prefix.size());
      if (!AskedForBeforeTheFirstLine(name)) found.push_back(module.szExePath);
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

  // Waits for the progress window of a job that has just started, then cancels the job and
  // answers the box that tells it.
  void CancelOnceTheProgressWindowShows(DWORD pid) {
    HWND progress = WaitForTopWindow(pid, kProgressWindowClass, nullptr, kWaitMs);
    ASSERT_NE(progress, nullptr) << "no progress window";
    EXPECT_EQ(ModulesFromTheFolder(pid), std::vector<std::wstring>{});
    PressButton(progress, texts::kCancel);
    const MessageBoxInfo box = WaitForMessageBox(pid);
    ASSERT_NE(box.window, nullptr);
    EXPECT_EQ(box.text, texts::kJobCancelled);
    AnswerMessageBox(box.window);
  }

  TempFolder folder_{L"vossbar-planted"};
  const std::wstring exe_ = folder_ / L"vossbar.exe";
  const std::wstring input_ = folder_ / L"原文.txt";
  const std::wstring largeInput_ = folder_ / L"大文件.bin";
  const WineAppSettings settings_{L"vossbar.exe", GetParam(), NativeFirst()};
};

TEST_P(PlantedDlls, DoNotRunInWindowModeThroughEveryWindowAndDialog) {
  // One processor, so that the long job lasts until its progress window is seen.
  RunningWindow w = StartMainWindow(exe_, L"", kOneProcessor);
  ASSERT_NE(w.main, nullptr) << "the program does not start beside the planted DLLs";
  EXPECT_EQ(ModulesFromTheFolder(w.app.pid()), std::vector<std::wstring>{});

  for (int chooser : {kChooseFileId, kChooseOutputId}) {
    PostMessageW(w.Unit(chooser), BM_CLICK, 0, 0);
    HWND dialog = WaitForTopWindow(w.app.pid(), L"#32770", nullptr, kWaitMs);
    ASSERT_NE(dialog, nullptr) << "no file dialog for unit " << chooser;
    EXPECT_EQ(ModulesFromTheFolder(w.app.pid()), std::vector<std::wstring>{}) << chooser;
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    ASSERT_TRUE(WaitForWindowGone(dialog));
  }

  PostMessageW(w.Unit(kHelpButtonId), BM_CLICK, 0, 0);
  HWND help = WaitForTopWindow(w.app.pid(), nullptr, texts::kHelpWindowCaption, kWaitMs);
  ASSERT_NE(help, nullptr) << "no help window";
  PostMessageW(help, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitForWindowGone(help));

  // A generated password, told in a box, then a job that asks for it again in the prompt.
  PostMessageW(w.Unit(kGenerateId), BM_CLICK, 0, 0);
  const MessageBoxInfo generated = WaitForMessageBox(w.app.pid());
  ASSERT_NE(generated.window, nullptr) << "no box for the generated password";
  AnswerMessageBox(generated.window);
  ASSERT_TRUE(WaitForWindowGone(generated.window));
  const std::wstring password = WindowText(w.Unit(kPasswordId));
  ShowPassword(w, false);  // a hidden password is asked for again in the prompt
  SetControlText(w.Unit(kFileNameId), input_);
  SetControlText(w.Unit(kOutputNameId), folder_ / L"输出.vsb");
  const WindowJobRun job = RunWindowJob(w, kEncryptId, {password});
  EXPECT_EQ(job.prompts.size(), 1u);
  EXPECT_EQ(job.outcome, texts::kEncryptSucceeded + folder_ / L"输出.vsb");

  ASSERT_TRUE(WriteLargeFile(largeInput_, 1ull << 30));
  SetControlText(w.Unit(kFileNameId), largeInput_);
  SetControlText(w.Unit(kOutputNameId), folder_ / L"大文件.vsb");
  ShowPassword(w, true);  // so that no second entry is asked
  PostMessageW(w.Unit(kEncryptId), BM_CLICK, 0, 0);
  CancelOnceTheProgressWindowShows(w.app.pid());

  EXPECT_EQ(ModulesFromTheFolder(w.app.pid()), std::vector<std::wstring>{});
  PostMessageW(w.main, WM_CLOSE, 0, 0);
  EXPECT_TRUE(w.app.WaitForExit(kWaitMs));
  EXPECT_EQ(Ran(), std::vector<std::wstring>{});
}

TEST_P(PlantedDlls, DoNotRunThroughTheFolderChooserOfABatch) {
  const std::wstring second = folder_ / L"另一个.txt";
  ASSERT_TRUE(WriteFileBytes(second, "planted too"));
  // Several inputs make a batch, whose output is a folder.
  RunningWindow w = StartMainWindow(exe_, Quoted(input_) + L" " + Quoted(second));
  ASSERT_NE(w.main, nullptr);
  PostMessageW(w.Unit(kChooseOutputId), BM_CLICK, 0, 0);
  HWND chooser = WaitForTopWindow(w.app.pid(), L"#32770", nullptr, kWaitMs);
  ASSERT_NE(chooser, nullptr) << "no folder chooser";
  EXPECT_EQ(ModulesFromTheFolder(w.app.pid()), std::vector<std::wstring>{});
  PostMessageW(chooser, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  ASSERT_TRUE(WaitForWindowGone(chooser));
  EXPECT_EQ(ModulesFromTheFolder(w.app.pid()), std::vector<std::wstring>{});
  PostMessageW(w.main, WM_CLOSE, 0, 0);
  EXPECT_TRUE(w.app.WaitForExit(kWaitMs));
  EXPECT_EQ(Ran(), std::vector<std::wstring>{});
}

TEST_P(PlantedDlls, DoNotRunInCommandLineModeThroughThePromptQuietAndTheProgressWindow) {
  AppProcess app = StartApp(exe_, L"enc " + Quoted(input_) + L" " + Quoted(folder_ / L"输出.vsb") + L" des",
                            {{kPasswordVariable, L""}}, folder_.path());
  ASSERT_TRUE(app.started());
  // Encrypting through the prompt asks for the password twice.
  for (int entry = 1; entry <= 2; ++entry) {
    HWND prompt = WaitForTopWindow(app.pid(), L"#32770", nullptr, kWaitMs);
    ASSERT_NE(prompt, nullptr) << "no password prompt, entry " << entry;
    SetControlText(FindChild(prompt, L"Edit", nullptr), L"planted");
    PressButton(prompt, texts::kOk);
    ASSERT_TRUE(WaitForWindowGone(prompt)) << "entry " << entry;
  }
  const MessageBoxInfo box = WaitForMessageBox(app.pid());
  ASSERT_NE(box.window, nullptr);
  EXPECT_EQ(box.text, texts::kEncryptSucceeded + folder_ / L"输出.vsb");
  EXPECT_EQ(ModulesFromTheFolder(app.pid()), std::vector<std::wstring>{});
  AnswerMessageBox(box.window);
  EXPECT_TRUE(app.WaitForExit(kWaitMs));

  // Unattended: the result goes to the console of whoever started it, no box is shown.
  AppProcess quiet = StartApp(exe_, L"enc " + Quoted(input_) + L" " + Quoted(folder_ / L"静默.vsb") +
                                        L" des",
                              {{kPasswordVariable, L"planted"}, {kQuietVariable, L"1"}},
                              folder_.path());
  ASSERT_TRUE(quiet.started());
  DWORD quietExit = 1;
  EXPECT_TRUE(quiet.WaitForExit(kWaitMs, &quietExit));
  EXPECT_EQ(quietExit, 0u);

  ASSERT_TRUE(WriteLargeFile(largeInput_, 1ull << 30));
  AppProcess longJob = StartApp(exe_, L"enc " + Quoted(largeInput_) + L" " +
                                          Quoted(folder_ / L"大文件.vsb") + L" des",
                                {{kPasswordVariable, L"planted"}}, folder_.path(), kOneProcessor);
  ASSERT_TRUE(longJob.started());
  CancelOnceTheProgressWindowShows(longJob.pid());
  EXPECT_TRUE(longJob.WaitForExit(kWaitMs));
  EXPECT_EQ(Ran(), std::vector<std::wstring>{});
}

INSTANTIATE_TEST_SUITE_P(Versions, PlantedDlls, ::testing::Values(L"winxp", L"win7"),
                         [](const auto& info) {
                           const std::wstring version = info.param;
                           return std::string(version.begin(), version.end());
                         });

}  // namespace
}  // namespace vossbar::testing
