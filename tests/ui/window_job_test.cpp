// File jobs started from the real main window: texts set into its units, the buttons pressed,
// the message boxes read and answered, the files compared.
#include <gtest/gtest.h>

#include <string>

#include "resources/texts.h"
#include "tests/ui/main_window_fixture.h"
#include "tests/ui/window_driver.h"
#include "ui/main_window_units.h"

namespace vossbar::testing {
namespace {

bool StartsWith(const std::wstring& text, const wchar_t* start) {
  return text.rfind(start, 0) == 0;
}

class WindowJobTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    MainWindowFixture::SetUp();
  }

  // Fills the boxes, presses `button` and returns the text of the job's message box, which it
  // closes.
  std::wstring Run(int button, const std::wstring& input, const std::wstring& output,
                   const std::wstring& password) {
    SetControlText(Unit(kFileNameId), input);
    SetControlText(Unit(kOutputNameId), output);
    SetControlText(Unit(kPasswordId), password);
    return PressForMessage(button);
  }
  void SelectMethod(int radio) {
    PostMessageW(Unit(radio), BM_CLICK, 0, 0);
    ASSERT_TRUE(PollUntil(kWaitMs, [&] { return IsChecked(Unit(radio)); }));
    EXPECT_FALSE(IsChecked(Unit(radio == kDesId ? kRc4Id : kDesId)));
  }

  TempFolder folder_{L"vossbar-ui-job"};
};

TEST_F(WindowJobTest, EncryptsAndDecryptsWithEitherMethod) {
  const std::string content("plain text\r\n\0\x01\xff binary and 中文", 32);
  const std::wstring input = folder_ / L"原文.txt";
  ASSERT_TRUE(WriteFileBytes(input, content));
  const std::wstring password = L"口令 pass";

  struct Method {
    int radio;
    const wchar_t* name;
  };
  for (const Method& method : {Method{kDesId, L"des"}, Method{kRc4Id, L"rc4"}}) {
    SCOPED_TRACE(::testing::PrintToString(std::wstring(method.name)));
    SelectMethod(method.radio);
    const std::wstring encrypted = folder_ / (std::wstring(method.name) + L".vsb");
    const std::wstring decrypted = folder_ / (std::wstring(method.name) + L".out");

    EXPECT_PRED2(StartsWith, Run(kEncryptId, input, encrypted, password), texts::kEncryptSucceeded);
    const std::string cipher = ReadFileBytes(encrypted);
    EXPECT_NE(cipher, content);
    EXPECT_EQ(cipher.size(), method.radio == kDesId ? 40u : content.size());

    EXPECT_PRED2(StartsWith, Run(kDecryptId, encrypted, decrypted, password),
                 texts::kDecryptSucceeded);
    EXPECT_EQ(ReadFileBytes(decrypted), content);
  }
  EXPECT_EQ(ReadFileBytes(input), content) << "the input is only read";
  EXPECT_TRUE(IsWindow(w_.main)) << "without the tick the window stays";
}

TEST_F(WindowJobTest, ExitAfterRunClosesTheProgramOnlyAfterASuccess) {
  PostMessageW(Unit(kExitAfterRunId), BM_CLICK, 0, 0);
  ASSERT_TRUE(PollUntil(kWaitMs, [&] { return IsChecked(Unit(kExitAfterRunId)); }));

  // A failed job leaves the window open.
  EXPECT_EQ(Run(kEncryptId, folder_ / L"missing.txt", folder_ / L"x.vsb", L"pw"),
            texts::kInputMissing);
  // Whatever the failure sets off has run once the window has come back to its loop and then
  // handled a click posted after it.
  ASSERT_TRUE(WaitForWindowThread(w_.main));
  PostMessageW(Unit(kShowPasswordId), BM_CLICK, 0, 0);
  EXPECT_TRUE(PollUntil(kWaitMs, [&] { return IsChecked(Unit(kShowPasswordId)); }))
      << "the window stays after a failed job";
  EXPECT_FALSE(w_.app.WaitForExit(0));
  EXPECT_TRUE(IsWindow(w_.main));

  const std::wstring input = folder_ / L"in.bin";
  ASSERT_TRUE(WriteFileBytes(input, "some bytes"));
  EXPECT_PRED2(StartsWith, Run(kEncryptId, input, folder_ / L"in.vsb", L"pw"),
               texts::kEncryptSucceeded);
  DWORD exitCode = 1234;
  ASSERT_TRUE(w_.app.WaitForExit(kWaitMs, &exitCode)) << "the program ends after the message";
  EXPECT_EQ(exitCode, 0u);
  EXPECT_TRUE(FileExists(folder_ / L"in.vsb"));
}

}  // namespace
}  // namespace vossbar::testing
