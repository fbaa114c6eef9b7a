// The main window, driven through the real program: its frame, the units of its table, their
// initial states, stacking and the keyboard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/texts.h"
#include "tests/ui/main_window_fixture.h"
#include "tests/ui/window_driver.h"
#include "ui/help_window.h"
#include "ui/main_window_units.h"

namespace vossbar::testing {
namespace {

class MainWindowTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    if (HasFatalFailure()) return;
    // The window gives the first unit of the focus order the keyboard when it appears.
    ASSERT_TRUE(PollUntil(kWaitMs, [&] { return FocusOf(w_.thread) == Unit(kPasswordId); }));
  }

  // Presses Tab (or Shift+Tab) on the focused unit and waits for the focus to move.
  HWND Tab() {
    HWND from = FocusOf(w_.thread);
    PostKey(from, VK_TAB);
    PollUntil(kWaitMs, [&] { return FocusOf(w_.thread) != from; });
    return FocusOf(w_.thread);
  }
};

TEST_F(MainWindowTest, FrameIsCentredFixedAndOfTheDialogKind) {
  RECT frame;
  GetWindowRect(w_.main, &frame);
  EXPECT_EQ(frame.right - frame.left, 396);
  EXPECT_EQ(frame.bottom - frame.top, 396);
  EXPECT_EQ(frame.left, (GetSystemMetrics(SM_CXSCREEN) - 396) / 2);
  EXPECT_EQ(frame.top, (GetSystemMetrics(SM_CYSCREEN) - 396) / 2);

  const LONG style = GetWindowLongW(w_.main, GWL_STYLE);
  const LONG exStyle = GetWindowLongW(w_.main, GWL_EXSTYLE);
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME) << "the frame must not be resizable";
  EXPECT_TRUE(exStyle & WS_EX_APPWINDOW) << "the window has a taskbar button";
  EXPECT_FALSE(exStyle & WS_EX_TOPMOST);
  EXPECT_EQ(WindowText(w_.main), texts::kMainWindowCaption);

  // Another size is put back at once.
  SetWindowPos(w_.main, nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(PollUntil(kWaitMs, [&] {
    RECT r;
    GetWindowRect(w_.main, &r);
    return r.right - r.left == 396 && r.bottom - r.top == 396;
  }));
}

struct ExpectedUnit {
  int id;
  const wchar_t* className;
  const wchar_t* caption;
  int left, top, width, height;  // client coordinates of the main window
};

// Members of the group box are placed from its corner at (8, 8).
const ExpectedUnit kExpectedUnits[] = {
    {kGroupId, L"Button", L"加解密", 8, 8, 376, 184},
    {kFileLabelId, L"VossbarLabel", L"请选择文件：", 16, 24, 88, 16},
    {kPasswordLabelId, L"VossbarLabel", L"请输入密码：", 16, 56, 80, 16},
    {kPasswordId, L"Edit", L"", 88, 56, 136, 24},
    {kMethodLabelId, L"VossbarLabel", L"请选择加密方式：", 16, 88, 96, 16},
    {kDesId, L"Button", L"加密A（DES）", 120, 88, 96, 16},
    {kRc4Id, L"Button", L"加密B（RC4）", 224, 88, 104, 16},
    {kEncryptId, L"Button", L"加密", 56, 136, 72, 24},
    {kDecryptId, L"Button", L"解密", 144, 136, 72, 24},
    {kChooseFileId, L"Button", L"选择（可直接拖入）", 256, 24, 120, 24},
    {kFileNameId, L"Edit", L"", 88, 24, 160, 24},
    {kOutputLabelId, L"VossbarLabel", L"加/解密后输出位置：", 16, 112, 112, 16},
    {kOutputNameId, L"Edit", L"", 128, 109, 200, 24},
    {kChooseOutputId, L"Button", L"选择", 336, 106, 40, 24},
    {kWarningId, L"VossbarLabel", texts::kWarning, 8, 200, 376, 128},
    {kRightsId, L"VossbarLabel", L"© Tarvel 版权所有", 32, 340, 192, 16},
    {kGenerateId, L"Button", L"生成        位", 280, 56, 96, 24},
    {kLengthId, L"Edit", L"8", 312, 56, 40, 24},
    {kShowPasswordId, L"Button", L"可视", 230, 56, 48, 24},
    {kExitAfterRunId, L"Button", L"执行后自动退出", 236, 136, 104, 24},
    {kDeleteOriginalId, L"Button", L"加密后删除原文件", 236, 160, 140, 24},
    {kHelpButtonId, L"Button", L"命令行使用方法", 256, 336, 96, 24},
};

TEST_F(MainWindowTest, UnitsHaveTheirPlacesCaptionsAndKinds) {
  for (const ExpectedUnit& want : kExpectedUnits) {
    SCOPED_TRACE(::testing::Message() << "unit " << want.id);
    HWND unit = Unit(want.id);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(GetParent(unit), w_.main);
    EXPECT_EQ(_wcsicmp(ClassName(unit).c_str(), want.className), 0) << ClassName(unit).c_str();
    EXPECT_EQ(WindowText(unit), want.caption);
    const RECT r = RectIn(w_.main, unit);
    EXPECT_EQ(r.left, want.left);
    EXPECT_EQ(r.top, want.top);
    EXPECT_EQ(r.right - r.left, want.width);
    EXPECT_EQ(r.bottom - r.top, want.height);
    EXPECT_TRUE(IsWindowVisible(unit));
  }
}

TEST_F(MainWindowTest, StartsInTheTablesState) {
  EXPECT_TRUE(IsChecked(Unit(kDesId)));
  EXPECT_FALSE(IsChecked(Unit(kRc4Id)));
  EXPECT_FALSE(IsChecked(Unit(kShowPasswordId)));
  EXPECT_FALSE(IsChecked(Unit(kExitAfterRunId)));
  EXPECT_FALSE(IsChecked(Unit(kDeleteOriginalId))) << "nothing deletes a file unless asked in this run";
  EXPECT_EQ(WindowText(Unit(kPasswordId)), L"");
  EXPECT_EQ(Send(Unit(kPasswordId), EM_GETPASSWORDCHAR), L'*');
  EXPECT_EQ(WindowText(Unit(kFileNameId)), L"");
  EXPECT_EQ(WindowText(Unit(kOutputNameId)), L"");
  EXPECT_EQ(WindowText(Unit(kLengthId)), L"8");
  // Greyed and not typeable, yet it takes the focus, so that a long path can be scrolled
  // and copied.
  EXPECT_TRUE(GetWindowLongW(Unit(kFileNameId), GWL_STYLE) & ES_READONLY);
  for (int id : {kPasswordId, kFileNameId, kOutputNameId, kLengthId, kEncryptId, kDecryptId,
                 kGenerateId}) {
    EXPECT_TRUE(IsWindowEnabled(Unit(id))) << id;
  }
  // No length limit on the boxes the user types into.
  for (int id : {kPasswordId, kOutputNameId, kLengthId}) {
    EXPECT_GE(static_cast<unsigned long>(Send(Unit(id), EM_GETLIMITTEXT)), 0x7FFFFFFEul) << id;
  }
  // No push button is a default button.
  for (int id : {kEncryptId, kDecryptId, kChooseFileId, kChooseOutputId, kGenerateId,
                 kHelpButtonId}) {
    EXPECT_FALSE(GetWindowLongW(Unit(id), GWL_STYLE) & BS_DEFPUSHBUTTON) << id;
  }
}

TEST_F(MainWindowTest, LaterUnitsLieInFront) {
  auto unitAt = [&](HWND of, int x, int y) {  // x, y from the unit's own corner
    RECT r;
    GetWindowRect(of, &r);
    return WindowFromPoint(POINT{r.left + x, r.top + y});
  };
  HWND button = Unit(kGenerateId);
  // 位数 covers the middle of 生成密码 (button x 32..72); the caption's ends stay the button's.
  EXPECT_EQ(unitAt(button, 48, 12), Unit(kLengthId));
  EXPECT_EQ(unitAt(button, 10, 12), button);
  EXPECT_EQ(unitAt(button, 86, 12), button);
  // 密码 overlaps the end of 标签2 and lies in front of it.
  EXPECT_EQ(unitAt(Unit(kPasswordLabelId), 76, 8), Unit(kPasswordId));
}

TEST_F(MainWindowTest, TabWalksTheFocusOrderWithTheReadOnlyFileName) {
  const int order[] = {kDesId,          kRc4Id,      kEncryptId,      kDecryptId,
                       kChooseFileId,   kFileNameId, kOutputNameId, kChooseOutputId, kGenerateId,
                       kLengthId,       kShowPasswordId, kExitAfterRunId, kDeleteOriginalId,
                       kHelpButtonId,   kPasswordId};
  for (int id : order) EXPECT_EQ(Tab(), Unit(id)) << "expected unit " << id;
  // Tabbing over the radio boxes moves the focus only, not the selection.
  EXPECT_TRUE(IsChecked(Unit(kDesId)));
  EXPECT_FALSE(IsChecked(Unit(kRc4Id)));
}

TEST_F(MainWindowTest, ShiftTabWalksTheFocusOrderBackwards) {
  // Shift must really be down for the program to see it: keys from the keyboard queue.
  ASSERT_TRUE(BringToFront(w_.main));
  const int order[] = {kHelpButtonId, kDeleteOriginalId, kExitAfterRunId, kShowPasswordId, kLengthId,
                       kGenerateId,   kChooseOutputId, kOutputNameId,   kFileNameId,
                       kChooseFileId,
                       kDecryptId,    kEncryptId,      kRc4Id,          kDesId,
                       kPasswordId};
  for (int id : order) {
    // Other programs' windows may come up meanwhile: the keys must reach this one.
    ASSERT_TRUE(BringToFront(w_.main));
    HWND from = FocusOf(w_.thread);
    TypeKeys({VK_SHIFT, VK_TAB}, {VK_TAB, VK_SHIFT});
    PollUntil(kWaitMs, [&] { return FocusOf(w_.thread) != from; });
    EXPECT_EQ(FocusOf(w_.thread), Unit(id)) << "expected unit " << id;
  }
}

TEST_F(MainWindowTest, ArrowKeysMoveTheSelectionBetweenTheRadioBoxes) {
  ASSERT_EQ(Tab(), Unit(kDesId));
  struct Step {
    WPARAM key;
    int selected;
  };
  for (const Step& step : {Step{VK_RIGHT, kRc4Id}, Step{VK_LEFT, kDesId}, Step{VK_DOWN, kRc4Id},
                           Step{VK_UP, kDesId}}) {
    SCOPED_TRACE(::testing::Message() << "key " << step.key);
    const int other = step.selected == kDesId ? kRc4Id : kDesId;
    PostKey(FocusOf(w_.thread), step.key);
    EXPECT_TRUE(PollUntil(kWaitMs, [&] { return FocusOf(w_.thread) == Unit(step.selected); }));
    EXPECT_TRUE(IsChecked(Unit(step.selected)));
    EXPECT_FALSE(IsChecked(Unit(other)));
  }
}

TEST_F(MainWindowTest, EscClosesTheWindowFromAnEditBox) {
  ASSERT_EQ(FocusOf(w_.thread), Unit(kPasswordId));
  PostKey(Unit(kPasswordId), VK_ESCAPE);
  DWORD exitCode = 1234;
  ASSERT_TRUE(w_.app.WaitForExit(kWaitMs, &exitCode));
  EXPECT_EQ(exitCode, 0u);
}

TEST_F(MainWindowTest, EnterNeitherPressesAButtonNorMovesTheFocus) {
  HWND help = Unit(kHelpButtonId);
  for (int i = 0; i < 14; ++i) Tab();  // from 密码 to the last unit of the focus order
  ASSERT_EQ(FocusOf(w_.thread), help);
  // The loop takes back the default the dialog manager gives a focused button once the Tab
  // has been handled, a moment after the focus moved.
  ASSERT_TRUE(WaitForWindowThread(w_.main));
  EXPECT_FALSE(GetWindowLongW(help, GWL_STYLE) & BS_DEFPUSHBUTTON) << "the focus makes no default";
  PostKey(help, VK_RETURN);
  // Keys are taken in order: once the Tab after Enter has moved the focus, Enter is done.
  EXPECT_EQ(Tab(), Unit(kPasswordId));
  EXPECT_EQ(CountTopWindows(w_.app.pid(), texts::kHelpWindowCaption), 0);
  PostKey(Unit(kPasswordId), VK_RETURN);
  EXPECT_EQ(Tab(), Unit(kDesId));
}

}  // namespace
}  // namespace vossbar::testing
