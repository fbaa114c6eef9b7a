// The fixture of the window tests: the real program started without arguments, its main
// window found before each test and closed after it.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include "tests/ui/window_driver.h"

namespace vossbar::testing {

class MainWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    w_ = StartMainWindow();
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

  RunningWindow w_;
};

}  // namespace vossbar::testing
