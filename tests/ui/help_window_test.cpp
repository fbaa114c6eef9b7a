// The command-line help window, opened from the real main window.
#include <gtest/gtest.h>

#include "resources/texts.h"
#include "tests/ui/main_window_fixture.h"
#include "tests/ui/window_driver.h"
#include "ui/help_window.h"
#include "ui/main_window_units.h"

namespace vossbar::testing {
namespace {

class HelpWindowTest : public MainWindowFixture {
 protected:
  HWND OpenHelp() {
    PostMessageW(w_.Unit(kHelpButtonId), BM_CLICK, 0, 0);
    return WaitForTopWindow(w_.app.pid(), kHelpWindowClass, texts::kHelpWindowCaption);
  }
};

TEST_F(HelpWindowTest, ShowsTheCallFormatAndNotesInAFixedCentredToolWindow) {
  HWND help = OpenHelp();
  ASSERT_NE(help, nullptr);
  RECT frame;
  GetWindowRect(help, &frame);
  EXPECT_EQ(frame.right - frame.left, 396);
  EXPECT_EQ(frame.bottom - frame.top, 256);
  EXPECT_EQ(frame.left, (GetSystemMetrics(SM_CXSCREEN) - 396) / 2);
  EXPECT_EQ(frame.top, (GetSystemMetrics(SM_CYSCREEN) - 256) / 2);
  const LONG style = GetWindowLongW(help, GWL_STYLE);
  const LONG exStyle = GetWindowLongW(help, GWL_EXSTYLE);
  EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
  EXPECT_FALSE(exStyle & WS_EX_APPWINDOW) << "no taskbar button";
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  EXPECT_EQ(GetWindow(help, GW_OWNER), w_.main);
  EXPECT_TRUE(IsWindowEnabled(w_.main)) << "the help window is not modal";

  struct Expected {
    int id;
    const wchar_t* className;
    const wchar_t* text;
    int left, top, width, height;
  };
  const Expected units[] = {
      {kHelpFormatId, L"Edit", texts::kHelpCallFormat, 8, 27, 376, 40},
      {kHelpFormatLabelId, L"VossbarLabel", L"命令行调用格式如下：", 8, 2, 120, 24},
      {kHelpNotesId, L"VossbarLabel", texts::kHelpNotes, 8, 75, 376, 144},
  };
  for (const Expected& want : units) {
    SCOPED_TRACE(::testing::Message() << "unit " << want.id);
    HWND unit = GetDlgItem(help, want.id);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(_wcsicmp(ClassName(unit).c_str(), want.className), 0);
    EXPECT_EQ(WindowText(unit), want.text);
    const RECT r = RectIn(help, unit);
    EXPECT_EQ(r.left, want.left);
    EXPECT_EQ(r.top, want.top);
    EXPECT_EQ(r.right - r.left, want.width);
    EXPECT_EQ(r.bottom - r.top, want.height);
  }
  HWND format = GetDlgItem(help, kHelpFormatId);
  EXPECT_FALSE(IsWindowEnabled(format));
  EXPECT_TRUE(GetWindowLongW(format, GWL_STYLE) & ES_MULTILINE);
  EXPECT_FALSE(GetWindowLongW(format, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL));

  // The notes: six lines, the last four indented by four blanks.
  const std::wstring notes = WindowText(GetDlgItem(help, kHelpNotesId));
  std::vector<std::wstring> lines;
  for (size_t start = 0;;) {
    const size_t end = notes.find(L"\r\n", start);
    lines.push_back(notes.substr(start, end - start));
    if (end == std::wstring::npos) break;
    start = end + 2;
  }
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], L"注意：任何一个选项都是必填的哦！");
  for (size_t i = 2; i < 6; ++i) {
    EXPECT_EQ(lines[i].substr(0, 5).find_first_not_of(L' '), 4u) << "line " << i + 1;
  }
}

TEST_F(HelpWindowTest, SecondClickActivatesTheOpenWindowAndEscClosesOnlyIt) {
  HWND help = OpenHelp();
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(PollUntil(kWaitMs, [&] { return ActiveWindowOf(w_.thread) == help; }));
  // Tab has nowhere to go: the only unit is disabled.
  PostKey(help, VK_TAB);
  PostKey(help, VK_TAB);

  // Back to the main window, then the button again.
  SetForegroundWindow(w_.main);
  ASSERT_TRUE(PollUntil(kWaitMs, [&] { return ActiveWindowOf(w_.thread) == w_.main; }));
  PostMessageW(w_.Unit(kHelpButtonId), BM_CLICK, 0, 0);
  EXPECT_TRUE(PollUntil(kWaitMs, [&] { return ActiveWindowOf(w_.thread) == help; }));
  EXPECT_EQ(CountTopWindows(w_.app.pid(), texts::kHelpWindowCaption), 1);
  // The focus moves once the activation has been handled, a moment after the window is active.
  EXPECT_TRUE(PollUntil(kWaitMs, [&] {
    const HWND focus = FocusOf(w_.thread);
    return focus == help || focus == nullptr;
  })) << "nothing in the help window takes the focus";

  PostKey(help, VK_ESCAPE);
  EXPECT_TRUE(WaitForWindowGone(help));
  ASSERT_TRUE(WaitForWindowThread(w_.main)) << "the main window goes on";
  EXPECT_TRUE(IsWindow(w_.main));
  EXPECT_TRUE(IsWindowVisible(w_.main));
  EXPECT_FALSE(w_.app.WaitForExit(0)) << "the program goes on";

  // It opens again after being closed.
  HWND again = OpenHelp();
  EXPECT_NE(again, nullptr);
  EXPECT_EQ(CountTopWindows(w_.app.pid(), texts::kHelpWindowCaption), 1);
}

}  // namespace
}  // namespace vossbar::testing

namespace vossbar::testing {
namespace {

// A call that asks for help gets the help window on its own, and ends when it is closed.
TEST(HelpWindowAlone, HelpWordsOpenTheHelpWindowUntilItIsClosed) {
  for (const wchar_t* word : {L"/?", L"-h", L"--help"}) {
    SCOPED_TRACE(::testing::PrintToString(std::wstring(word)));
    AppProcess app = StartApp(VOSSBAR_EXE, word);
    ASSERT_TRUE(app.started());
    HWND help = WaitForTopWindow(app.pid(), kHelpWindowClass, texts::kHelpWindowCaption);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(IsWindowVisible(help));
    EXPECT_EQ(WindowText(GetDlgItem(help, kHelpFormatId)), texts::kHelpCallFormat);
    EXPECT_EQ(WaitForTopWindow(app.pid(), L"#32770", nullptr, 0), nullptr) << "no message box";
    EXPECT_EQ(WaitForTopWindow(app.pid(), kMainWindowClass, nullptr, 0), nullptr);
    PostMessageW(help, WM_CLOSE, 0, 0);
    DWORD exitCode = 1234;
    ASSERT_TRUE(app.WaitForExit(kWaitMs, &exitCode));
    EXPECT_EQ(exitCode, 0u);
  }
}

}  // namespace
}  // namespace vossbar::testing
