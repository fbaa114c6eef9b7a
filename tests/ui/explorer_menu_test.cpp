// The main window's system-menu items for the Explorer entries: what choosing them does to
// this prefix's registry (their state: explorer_menu_items_test.cpp).
#include <gtest/gtest.h>

#include <string>

#include "resources/texts.h"
#include "tests/ui/main_window_fixture.h"
#include "win32/shell_entries.h"

namespace vossbar::testing {
namespace {

// The commands the program gives its items (ui/explorer_entries.h).
constexpr UINT kAddCommand = 0x0100;
constexpr UINT kRemoveCommand = 0x0110;

std::wstring FullPath(const std::wstring& path) {
  wchar_t full[MAX_PATH * 2] = {};
  GetFullPathNameW(path.c_str(), static_cast<DWORD>(std::size(full)), full, nullptr);
  return full;
}

class ExplorerMenuTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    CleanUp();
    MainWindowFixture::SetUp();
  }
  void TearDown() override {
    MainWindowFixture::TearDown();
    CleanUp();
  }
  static void CleanUp() { RemoveShellEntries(texts::kSendToName); }
};

TEST_F(ExplorerMenuTest, ChoosingTheItemsAddsAndRemovesTheEntries) {
  PostMessageW(w_.main, WM_SYSCOMMAND, kAddCommand, 0);
  MessageBoxInfo box = WaitForMessageBox(w_.app.pid());
  EXPECT_EQ(box.text, texts::kExplorerEntriesAdded);
  EXPECT_EQ(GetWindow(box.window, GW_OWNER), w_.main);
  AnswerMessageBox(box.window);
  WaitForWindowGone(box.window);
  EXPECT_EQ(lstrcmpiW(ReadShellEntries().program.c_str(), FullPath(VOSSBAR_EXE).c_str()), 0);

  PostMessageW(w_.main, WM_SYSCOMMAND, kRemoveCommand, 0);
  box = WaitForMessageBox(w_.app.pid());
  EXPECT_EQ(box.text, texts::kExplorerEntriesRemoved);
  AnswerMessageBox(box.window);
  WaitForWindowGone(box.window);
  EXPECT_FALSE(ReadShellEntries().present);
}

}  // namespace
}  // namespace vossbar::testing
