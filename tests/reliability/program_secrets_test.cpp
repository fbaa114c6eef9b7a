// The real program's memory while it shows the outcome of a job: the GBK bytes of the
// password, made only for the cipher, must be gone by then, from the window and from the
// command line alike. The characters themselves stay where the user put them (the password
// box of the window) and in the command-line job until it ends, so they are not sought.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "resources/texts.h"
#include "tests/reliability/test_password.h"
#include "tests/support/program_run.h"
#include "tests/ui/window_driver.h"
#include "ui/main_window_units.h"

namespace vossbar::testing {
namespace {

// Calls `visit(address, regionBase)` for every place where `needle` occurs in the private,
// writable memory of `process`.
template <typename Visit>
void ForEachOccurrence(HANDLE process, const unsigned char* needle, std::size_t length,
                       Visit visit) {
  std::vector<unsigned char> buffer;
  MEMORY_BASIC_INFORMATION region;
  const unsigned char* address = nullptr;
  while (VirtualQueryEx(process, address, &region, sizeof region) == sizeof region) {
    const auto* base = static_cast<const unsigned char*>(region.BaseAddress);
    const DWORD writable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE;
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE && (region.Protect & writable) &&
        !(region.Protect & (PAGE_GUARD | PAGE_NOACCESS))) {
      buffer.resize(region.RegionSize);
      SIZE_T read = 0;
      if (ReadProcessMemory(process, base, buffer.data(), buffer.size(), &read) && read > 0) {
        const auto end = buffer.begin() + static_cast<std::ptrdiff_t>(read);
        for (auto p = buffer.begin(); (p = std::search(p, end, needle, needle + length)) != end;
             ++p) {
          visit(base + (p - buffer.begin()), base);
        }
      }
    }
    address = base + region.RegionSize;
    if (address < base) break;
  }
}

// A freed block keeps the heap's bookkeeping over its first bytes: each quarter is sought.
constexpr std::size_t kQuarter = sizeof kPasswordGbk / 4;

// Where a quarter of the GBK bytes of the password occurs in the private memory of
// `process`, as "address (region base)" items; empty when nowhere.
std::string FindGbkPassword(HANDLE process) {
  std::string found;
  for (const unsigned char* quarter = kPasswordGbk; quarter < std::end(kPasswordGbk);
       quarter += kQuarter) {
    ForEachOccurrence(process, quarter, kQuarter, [&](const void* at, const void* region) {
      char item[64];
      std::snprintf(item, sizeof item, " %p (region %p)", at, region);
      found += item;
    });
  }
  return found;
}

// How many whole copies of the password's characters the private memory of `process` holds.
int CountPasswordCopies(HANDLE process) {
  int copies = 0;
  ForEachOccurrence(process, reinterpret_cast<const unsigned char*>(kPassword),
                    sizeof kPassword - sizeof(wchar_t), [&](const void*, const void*) { ++copies; });
  return copies;
}

// The password shown as typed: the window then asks for no second entry, whose copies are
// not what these tests count.
void ShowPassword(const RunningWindow& w) {
  PostMessageW(w.Unit(kShowPasswordId), BM_CLICK, 0, 0);
  ASSERT_TRUE(PollUntil(kWaitMs, [&] { return IsChecked(w.Unit(kShowPasswordId)); }));
}

class ProgramSecrets : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder.path().empty());
    ASSERT_TRUE(WriteFileBytes(input, std::string(3000, 'm') + "memory"));
  }
  TempFolder folder{L"vossbar-program-secrets"};
  const std::wstring input = folder / L"原文.txt";
};

TEST_F(ProgramSecrets, AWindowJobLeavesNoGbkPasswordBehind) {
  RunningWindow w = StartMainWindow();
  ASSERT_NE(w.main, nullptr);
  SetControlText(w.Unit(kPasswordId), kPassword);
  ShowPassword(w);
  const wchar_t* outputs[] = {L"des.vsb", L"rc4.vsb"};
  for (int method : {kDesId, kRc4Id}) {
    PostMessageW(w.Unit(method), BM_CLICK, 0, 0);
    ASSERT_TRUE(PollUntil(kWaitMs, [&] { return IsChecked(w.Unit(method)); }));
    SetControlText(w.Unit(kFileNameId), input);
    SetControlText(w.Unit(kOutputNameId), folder / outputs[method == kDesId ? 0 : 1]);
    PostMessageW(w.Unit(kEncryptId), BM_CLICK, 0, 0);
    const MessageBoxInfo box = WaitForMessageBox(w.app.pid());
    ASSERT_NE(box.window, nullptr);
    // The job has ended when its outcome is shown.
    EXPECT_EQ(FindGbkPassword(w.app.handle()), "") << "while the outcome is shown";
    AnswerMessageBox(box.window);
    ASSERT_TRUE(WaitForWindowGone(box.window));
  }
  EXPECT_EQ(FindGbkPassword(w.app.handle()), "") << "after the jobs";
  EXPECT_TRUE(FileExists(folder / L"des.vsb"));
  EXPECT_TRUE(FileExists(folder / L"rc4.vsb"));
  PostMessageW(w.main, WM_CLOSE, 0, 0);
  w.app.WaitForExit(kWaitMs);
}

// The characters stay where the user typed them, and nowhere else once the job has ended:
// the job's own copies are wiped before its outcome is shown, not when the box has closed.
TEST_F(ProgramSecrets, AWindowJobsCopiesOfThePasswordAreGoneWhileItsOutcomeIsShown) {
  RunningWindow w = StartMainWindow();
  ASSERT_NE(w.main, nullptr);
  SetControlText(w.Unit(kPasswordId), kPassword);
  SetControlText(w.Unit(kFileNameId), input);
  SetControlText(w.Unit(kOutputNameId), folder / L"copies.vsb");
  ShowPassword(w);
  const int typed = CountPasswordCopies(w.app.handle());
  ASSERT_GE(typed, 1) << "the scan does not see the password box";
  PostMessageW(w.Unit(kEncryptId), BM_CLICK, 0, 0);
  const MessageBoxInfo box = WaitForMessageBox(w.app.pid());
  ASSERT_NE(box.window, nullptr);
  EXPECT_LE(CountPasswordCopies(w.app.handle()), typed) << "while the outcome is shown";
  AnswerMessageBox(box.window);
  ASSERT_TRUE(WaitForWindowGone(box.window));
  PostMessageW(w.main, WM_CLOSE, 0, 0);
  w.app.WaitForExit(kWaitMs);
}

// The password typed into the prompt, in its characters: wiped once the job has ended, before
// its outcome is shown, as the window does.
TEST_F(ProgramSecrets, ACommandLineJobsCopiesOfThePasswordAreGoneWhileItsOutcomeIsShown) {
  AppProcess app = StartApp(
      VOSSBAR_EXE, L"enc " + Quoted(input) + L" " + Quoted(folder / L"copies.vsb") + L" rc4",
      {{kPasswordVariable, L""}});
  ASSERT_TRUE(app.started());
  HWND prompt = WaitForTopWindow(app.pid(), L"#32770", nullptr);
  ASSERT_NE(prompt, nullptr);
  SetControlText(FindChild(prompt, L"Edit", nullptr), kPassword);
  ASSERT_GE(CountPasswordCopies(app.handle()), 1) << "the scan does not see the prompt's box";
  PressButton(prompt, texts::kOk);
  ASSERT_TRUE(WaitForWindowGone(prompt));
  const MessageBoxInfo box = WaitForMessageBox(app.pid());
  ASSERT_NE(box.window, nullptr);
  EXPECT_EQ(box.text, texts::kEncryptSucceeded + folder / L"copies.vsb");
  EXPECT_EQ(CountPasswordCopies(app.handle()), 0) << "while the outcome is shown";
  AnswerMessageBox(box.window);
  EXPECT_TRUE(app.WaitForExit(kWaitMs));
}

// The password typed into the prompt. A password given in the environment is not sought:
// the C runtime copies the whole environment, in the ANSI code page, before the program's
// first line runs, and leaves those copies (some in blocks it has freed) where no code of the
// program can reach them.
TEST_F(ProgramSecrets, ACommandLineJobLeavesNoGbkPasswordBehind) {
  for (const wchar_t* method : {L"des", L"rc4"}) {
    SCOPED_TRACE(::testing::PrintToString(std::wstring(method)));
    AppProcess app = StartApp(
        VOSSBAR_EXE, L"enc " + Quoted(input) + L" " + Quoted(folder / L"cli.vsb") + L" " + method,
        {{kPasswordVariable, L""}});
    ASSERT_TRUE(app.started());
    // The password, and once more to encrypt.
    for (const wchar_t* label : {texts::kPasswordPromptLabel, texts::kPasswordAgainLabel}) {
      HWND prompt = WaitForTopWindow(app.pid(), L"#32770", nullptr);
      ASSERT_NE(prompt, nullptr);
      ASSERT_EQ(PasswordPromptLabel(prompt), label) << "the prompts come first";
      SetControlText(FindChild(prompt, L"Edit", nullptr), kPassword);
      PressButton(prompt, texts::kOk);
      ASSERT_TRUE(WaitForWindowGone(prompt));
    }
    const MessageBoxInfo box = WaitForMessageBox(app.pid());
    ASSERT_NE(box.window, nullptr);
    EXPECT_EQ(FindGbkPassword(app.handle()), "") << "while the outcome is shown";
    AnswerMessageBox(box.window);
    DWORD exitCode = 1;
    ASSERT_TRUE(app.WaitForExit(kWaitMs, &exitCode));
    EXPECT_EQ(exitCode, 0u);
  }
  EXPECT_FALSE(ReadFileBytes(folder / L"cli.vsb").empty());
}

}  // namespace
}  // namespace vossbar::testing
