#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "tests/support/app_driver.h"

namespace vossbar::testing {
namespace {

TEST(AppDriver, StartsFindsTypesClicksReadsAndWaits) {
  AppProcess app = StartApp(DRIVER_TARGET_EXE, L"", {{L"DRIVER_GREETING", L"你好"}});
  ASSERT_TRUE(app.started());
  HWND window = WaitForTopWindow(app.pid(), L"DriverTarget", L"驱动目标");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(WindowText(window), L"驱动目标");

  HWND edit = FindChild(window, L"Edit", nullptr);
  ASSERT_NE(edit, nullptr);
  SetControlText(edit, L"C:\\路径 有空格\\a.txt");
  EXPECT_EQ(WindowText(edit), L"C:\\路径 有空格\\a.txt");

  ASSERT_TRUE(PressButton(window, L"按钮"));
  MessageBoxInfo box = WaitForMessageBox(app.pid());
  ASSERT_NE(box.window, nullptr);
  EXPECT_EQ(box.title, L"驱动");
  EXPECT_EQ(box.text, L"你好|C:\\路径 有空格\\a.txt");
  AnswerMessageBox(box.window);

  DWORD exitCode = 0;
  ASSERT_TRUE(app.WaitForExit(kWaitMs, &exitCode));
  EXPECT_EQ(exitCode, 7u);
}

TEST(AppDriver, MissingWindowsAndButtonsAreReportedNotWaitedForever) {
  AppProcess app = StartApp(DRIVER_TARGET_EXE, L"");
  ASSERT_TRUE(app.started());
  HWND window = WaitForTopWindow(app.pid(), L"DriverTarget", nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(WaitForTopWindow(app.pid(), L"NoSuchClass", nullptr, 200), nullptr);
  EXPECT_FALSE(PressButton(window, L"没有"));
  EXPECT_FALSE(app.WaitForExit(100));
}

unsigned long CountIn(HWND edit) { return std::wcstoul(WindowText(edit).c_str(), nullptr, 10); }

// The counting thread stands for a job: held, it counts no further, while the window's own
// thread goes on answering; let go, it counts on. A second counter, started once the first is
// held and so running free, shows how far the first would have counted meanwhile.
TEST(AppDriver, HoldsTheThreadsStartedSinceAndLetsThemGo) {
  AppProcess app = StartApp(DRIVER_TARGET_EXE, L"");
  ASSERT_TRUE(app.started());
  HWND window = WaitForTopWindow(app.pid(), L"DriverTarget", nullptr);
  ASSERT_NE(window, nullptr);
  HWND edit = FindChild(window, L"Edit", nullptr);
  ASSERT_NE(edit, nullptr);
  JobThreads job(app);
  ASSERT_TRUE(PressButton(window, L"计数"));
  ASSERT_TRUE(PollUntil(kWaitMs, [&] { return Caption(window) != L"驱动目标"; }));
  ASSERT_TRUE(job.Hold());
  // A caption the counter sent just before it stopped is set once the window thread answers.
  EXPECT_TRUE(WaitForWindowThread(window)) << "the first thread was held too";
  const std::wstring held = Caption(window);
  ASSERT_TRUE(PressButton(window, L"框内计数"));
  ASSERT_TRUE(PollUntil(kWaitMs, [&] { return CountIn(edit) >= 100; }))
      << "the counter started after the hold counts no further either";
  EXPECT_EQ(Caption(window), held);
  job.Release();
  EXPECT_TRUE(PollUntil(kWaitMs, [&] { return Caption(window) != held; }));
}

TEST(TempFolder, RemovesItsFilesAndItself) {
  std::wstring path;
  {
    TempFolder folder;
    path = folder.path();
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(WriteFileBytes(folder / L"甲.bin", "abc"));
    EXPECT_EQ(ReadFileBytes(folder / L"甲.bin"), "abc");
    EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"甲.bin"});
  }
  EXPECT_FALSE(FileExists(path));
}

}  // namespace
}  // namespace vossbar::testing
