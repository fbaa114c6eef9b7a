// The password row, driven through the real program: the generator with the clipboard and its
// message, the length box, and the visible switch.
#include <gtest/gtest.h>

#include <string>

#include "resources/texts.h"
#include "tests/ui/main_window_fixture.h"
#include "tests/ui/window_driver.h"
#include "ui/main_window_units.h"

namespace vossbar::testing {
namespace {

bool IsPasswordCharacter(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9');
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
  EXPECT_EQ(WindowText(Unit(kPasswordId)), copied);
  EXPECT_EQ(WindowText(Unit(kLengthId)), L"8");
  EXPECT_TRUE(ClipboardHasFormat(L"ExcludeClipboardContentFromMonitorProcessing"));
  EXPECT_TRUE(ClipboardHasFormat(L"CanIncludeInClipboardHistory"));

  // A second password is a new one.
  EXPECT_EQ(Generate(), texts::kPasswordGenerated);
  std::wstring second;
  ASSERT_TRUE(ReadClipboardText(&second));
  EXPECT_NE(second, copied);
}

TEST_F(PasswordRowTest, LengthBoxGivesTheLengthOrIsPutRight) {
  struct Case {
    const wchar_t* typed;
    size_t length;
    const wchar_t* shownAfter;
  };
  const Case cases[] = {
      {L"1", 1, L"1"},         {L"16", 16, L"16"},       {L"007", 7, L"007"},
      {L"256", 256, L"256"},   {L"257", 256, L"256"},    {L"99999999999999999999", 256, L"256"},
      {L"", 8, L"8"},          {L"0", 8, L"8"},          {L"-5", 8, L"8"},
      {L"abc", 8, L"8"},       {L"12a", 8, L"8"},        {L" 12", 8, L"8"},
      {L"１２", 8, L"8"},      {L"3.5", 8, L"8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "typed \"" << ::testing::PrintToString(std::wstring(c.typed))
                                    << "\"");
    SetControlText(Unit(kLengthId), c.typed);
    EXPECT_EQ(Generate(), texts::kPasswordGenerated);
    std::wstring copied;
    ASSERT_TRUE(ReadClipboardText(&copied));
    EXPECT_EQ(copied.size(), c.length);
    EXPECT_EQ(WindowText(Unit(kPasswordId)), copied);
    EXPECT_EQ(WindowText(Unit(kLengthId)), c.shownAfter);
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
