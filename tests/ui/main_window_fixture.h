// The fixture of the window tests: the real program started without arguments, its main
// window found before each test and closed after it.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/ui/window_driver.h"

namespace vossbar::testing {

class MainWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    w_ = StartMainWindow(VOSSBAR_EXE, L"", processors_);
    ASSERT_TRUE(w_.app.started());
    ASSERT_NE(w_.main, nullptr) << "the main window did not appear";
  }
  void TearDown() override {
    if (w_.main && IsWindow(w_.main)) PostMessageW(w_.main, WM_CLOSE, 0, 0);
    w_.app.WaitForExit(kWaitMs);
    // A program that is still running is ended now, before the test's own members (its
    // files) go.
    w_ = RunningWindow();
  }
  HWND Unit(int id) const { return w_.Unit(id); }

  // Clicks `button` and returns the text of the message box the window then shows, after
  // closing it.
  std::wstring PressForMessage(int button) {
    PostMessageW(Unit(button), BM_CLICK, 0, 0);
    MessageBoxInfo box = WaitForMessageBox(w_.app.pid());
    if (!box.window) return L"(no message box)";
    EXPECT_EQ(GetWindow(box.window, GW_OWNER), w_.main) << "the box belongs to the window";
    AnswerMessageBox(box.window);
    WaitForWindowGone(box.window);
    return box.text;
  }

  DWORD_PTR processors_ = 0;  // a fixture may hold the program to some processors
  RunningWindow w_;
};

}  // namespace vossbar::testing
