// Copies of the real program started with one path each, as Explorer runs a menu verb's
// command for each file of a selection: one window takes every file, and a busy one none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/ui/window_driver.h"
#include "ui/main_window_units.h"

namespace vossbar::testing {
namespace {

constexpr wchar_t kMainClass[] = L"VossbarMainWindow";

class GatheringTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(folder_.path().empty()); }
  void TearDown() override {
    for (AppProcess& copy : copies_) {
      for (HWND window = FindMainOf(copy); window; window = nullptr) PostMessageW(window, WM_CLOSE, 0, 0);
      copy.WaitForExit(kWaitMs);
    }
  }
  std::wstring File(int i) {
    const std::wstring path = folder_ / (L"文件 " + std::to_wstring(i) + L".txt");
    EXPECT_TRUE(WriteFileBytes(path, "data"));
    return path;
  }
  // A verb's command, "PROGRAM" "%1", for one file.
  void StartFor(const std::wstring& path) { copies_.push_back(StartApp(VOSSBAR_EXE, Quoted(path))); }
  static HWND FindMainOf(const AppProcess& copy) {
    return copy.started() ? WaitForTopWindow(copy.pid(), kMainClass, nullptr, 0) : nullptr;
  }

  TempFolder folder_{L"vossbar-ui-gathering"};
  std::vector<AppProcess> copies_;
};

TEST_F(GatheringTest, TwentyCopiesStartedAtOnceGiveOneWindowWithEveryFile) {
  std::vector<std::wstring> files;
  for (int i = 1; i <= 20; ++i) files.push_back(File(i));
  for (const std::wstring& file : files) StartFor(file);
  // Every copy but the one whose window took the others' files ends by itself, with 0.
  std::vector<DWORD> exitCodes(copies_.size(), STILL_ACTIVE);
  auto ended = [&] {
    std::size_t count = 0;
    for (std::size_t i = 0; i < copies_.size(); ++i) {
      if (exitCodes[i] != STILL_ACTIVE || copies_[i].WaitForExit(0, &exitCodes[i])) ++count;
    }
    return count;
  };
  PollUntil(2 * kWaitMs, [&] { return ended() == copies_.size() - 1; });
  HWND window = nullptr;
  for (std::size_t i = 0; i < copies_.size(); ++i) {
    if (exitCodes[i] == STILL_ACTIVE) window = WaitForTopWindow(copies_[i].pid(), kMainClass, nullptr);
    else EXPECT_EQ(exitCodes[i], 0u) << i;
  }
  EXPECT_EQ(ended(), 19u);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(PollUntil(kWaitMs, [&] {
    return WindowText(GetDlgItem(window, kFileNameId)).rfind(L"20 个文件：", 0) == 0;
  })) << ::testing::PrintToString(WindowText(GetDlgItem(window, kFileNameId)));
}

// A window with a dialog open is busy: a copy started meanwhile opens its own window.
TEST_F(GatheringTest, ABusyWindowTakesNothing) {
  StartFor(File(1));
  HWND first = WaitForTopWindow(copies_[0].pid(), kMainClass, nullptr);
  ASSERT_NE(first, nullptr);
  PostMessageW(GetDlgItem(first, kChooseFileId), BM_CLICK, 0, 0);
  ASSERT_NE(WaitForTopWindow(copies_[0].pid(), L"#32770", nullptr), nullptr) << "no file dialog";
  ASSERT_TRUE(PollUntil(kWaitMs, [&] { return !IsWindowEnabled(first); }));

  StartFor(File(2));
  HWND second = WaitForTopWindow(copies_[1].pid(), kMainClass, nullptr);
  EXPECT_NE(second, nullptr) << "the second copy gave its file to the busy window";
  if (second) {
    EXPECT_TRUE(PollUntil(kWaitMs, [&] {
      return WindowText(GetDlgItem(second, kFileNameId)).find(L"文件 2.txt") != std::wstring::npos;
    }));
  }
  HWND dialog = WaitForTopWindow(copies_[0].pid(), L"#32770", nullptr, 0);
  if (dialog) PostMessageW(dialog, WM_CLOSE, 0, 0);
}

}  // namespace
}  // namespace vossbar::testing
