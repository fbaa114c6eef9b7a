// The password row, driven through the real program: the generator with the clipboard and its
// message, the length box, and the visible switch.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "resources/texts.h"
#include "tests/ui/main_window_fixture.h"
#include "tests/ui/window_driver.h"
#include "ui/main_window_units.h"

namespace vossbar::testing {
namespace {

// A letter or a digit, and none that reads as another.
bool IsPasswordCharacter(wchar_t c) {
  const bool alphanumeric =
      (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9');
  return alphanumeric && std::wstring_view(L"0OoQD1lIij2Zz5Ss8BuvUV").find(c) == std::wstring_view::npos;
}

class PasswordRowTest : public MainWindowFixture {
 protected:
  // Clicks 生成密码 and returns the text of the message box it shows, after closing it.
  std::wstring Generate() { return PressForMessage(kGenerateId); }
};

TEST_F(PasswordRowTest, GeneratedPasswordGoesToTheClipboardAndThePasswordBoxBeforeTheMessage) {
  ClearClipboard();
  EXPECT_EQ(Generate(), texts::kPasswordGenerated);
  std::wstring copied;
  ASSERT_TRUE(ReadClipboardText(&copied));
  EXPECT_EQ(copied.size(), 8u);
  for (wchar_t c : copied) EXPECT_TRUE(IsPasswordCharacter(c)) << static_cast<int>(c);
  // Placed as Unicode only, it reaches a program that asks for ANSI text all the same.
  std::string ansi;
  ASSERT_TRUE(ReadClipboardAnsiText(&ansi));
  EXPECT_EQ(ansi, std::string(copied.begin(), copied.end()));
  EXPECT_EQ(WindowText(Unit(kPasswordId)), copied);
  EXPECT_EQ(WindowText(Unit(kLengthId)), L"8");
  EXPECT_TRUE(IsChecked(Unit(kShowPasswordId))) << "the password to remember is shown";
  EXPECT_EQ(Send(Unit(kPasswordId), EM_GETPASSWORDCHAR), 0);
  EXPECT_TRUE(ClipboardHasFormat(L"ExcludeClipboardContentFromMonitorProcessing"));
  EXPECT_TRUE(ClipboardHasFormat(L"CanIncludeInClipboardHistory"));

  // A second password is a new one.
  EXPECT_EQ(Generate(), texts::kPasswordGenerated);
  std::wstring second;
  ASSERT_TRUE(ReadClipboardText(&second));
  EXPECT_NE(second, copied);
}

// A length outside 4..64, or no number, is told with the range; nothing is generated and
// the box keeps what was typed, with the keyboard there to change it.
TEST_F(PasswordRowTest, LengthBoxOutsideTheRangeIsToldAndGeneratesNothing) {
  struct Case {
    const wchar_t* typed;
    size_t length;  // 0: refused
  };
  const Case cases[] = {
      {L"4", 4},     {L"16", 16},   {L"007", 7},  {L"64", 64},     {L"3", 0},
      {L"1", 0},     {L"0", 0},     {L"65", 0},   {L"99999", 0},   {L"99999999999999999999", 0},
      {L"", 0},      {L"-5", 0},    {L"abc", 0},  {L"12a", 0},     {L" 12", 0},
      {L"１２", 0},  {L"3.5", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "typed \"" << ::testing::PrintToString(std::wstring(c.typed))
                                    << "\"");
    ClearClipboard();
    SetControlText(Unit(kPasswordId), L"typed before");
    SetControlText(Unit(kLengthId), c.typed);
    std::wstring copied;
    if (c.length == 0) {
      EXPECT_EQ(Generate(), texts::kPasswordLengthRange);
      EXPECT_FALSE(ReadClipboardText(&copied)) << ::testing::PrintToString(copied);
      EXPECT_EQ(WindowText(Unit(kPasswordId)), L"typed before");
      EXPECT_TRUE(PollUntil(kWaitMs, [&] { return FocusOf(w_.thread) == Unit(kLengthId); }))
          << "the keyboard is on the length box";
    } else {
      EXPECT_EQ(Generate(), texts::kPasswordGenerated);
      ASSERT_TRUE(ReadClipboardText(&copied));
      EXPECT_EQ(copied.size(), c.length);
      EXPECT_EQ(WindowText(Unit(kPasswordId)), copied);
    }
    EXPECT_EQ(WindowText(Unit(kLengthId)), c.typed);
  }
}

TEST_F(PasswordRowTest, ClipboardThatCannotBeOpenedIsNotClaimed) {
  // Held by this test while the program tries. Opened for a window: Wine lets two openers
  // without a window share it.
  HWND holder = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(OpenClipboard(holder));
  const std::wstring message = Generate();
  CloseClipboard();
  DestroyWindow(holder);
  EXPECT_EQ(message, texts::kRememberPassword);
  const std::wstring password = WindowText(Unit(kPasswordId));
  EXPECT_EQ(password.size(), 8u) << "the password is still in the password box";
}

TEST_F(PasswordRowTest, VisibleSwitchShowsAndMasksWithoutChangingTheText) {
  HWND password = Unit(kPasswordId);
  SetControlText(password, L"s3cret 密码");
  HWND show = Unit(kShowPasswordId);
  const wchar_t expected[] = {0, L'*'};
  for (wchar_t passwordChar : expected) {
    PostMessageW(show, BM_CLICK, 0, 0);
    EXPECT_TRUE(PollUntil(kWaitMs, [&] {
      return Send(password, EM_GETPASSWORDCHAR) == static_cast<LRESULT>(passwordChar);
    })) << "password char " << static_cast<int>(passwordChar);
    EXPECT_EQ(IsChecked(show), passwordChar == 0);
    EXPECT_EQ(WindowText(password), L"s3cret 密码");
  }
}

}  // namespace
}  // namespace vossbar::testing
