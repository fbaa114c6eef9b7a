#include "win32/message_box.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "tests/support/app_driver.h"

namespace vossbar::testing {
namespace {

// Shows a real box on this thread while a helper thread reads it and answers with `answer`.
struct Answered {
  int result;
  MessageBoxInfo seen;
  bool ownerWindowWasDisabled;
};

Answered ShowAndAnswer(UINT flags, int answer, HWND window = nullptr, HWND owner = nullptr) {
  std::promise<std::pair<MessageBoxInfo, bool>> seen;
  std::thread answerer([&] {
    MessageBoxInfo box = WaitForMessageBox(GetCurrentProcessId());
    const bool disabled = window != nullptr && !IsWindowEnabled(window);
    seen.set_value({box, disabled});
    if (box.window) AnswerMessageBox(box.window, answer);
  });
  const int result = ShowMessageBox({L"问题？", flags, texts::kMessageTitle, owner});
  answerer.join();
  auto [box, disabled] = seen.get_future().get();
  return {result, box, disabled};
}

TEST(ShowMessageBox, ReturnsTheButtonPressed) {
  struct Case {
    UINT flags;
    int button;
  };
  const Case cases[] = {
      {MB_OK, IDOK},         {MB_OKCANCEL, IDCANCEL}, {MB_ABORTRETRYIGNORE, IDABORT},
      {MB_RETRYCANCEL, IDRETRY}, {MB_ABORTRETRYIGNORE, IDIGNORE}, {MB_YESNO, IDYES},
      {MB_YESNOCANCEL, IDNO}, {MB_YESNO | MB_DEFBUTTON2, IDNO},
  };
  for (const Case& c : cases) {
    const Answered a = ShowAndAnswer(c.flags, c.button);
    EXPECT_EQ(a.result, c.button) << "button id " << c.button;
    EXPECT_EQ(a.seen.text, L"问题？");
    EXPECT_EQ(a.seen.title, L"信息：");
  }
}

TEST(ShowMessageBox, WithoutAnOwnerTheThreadsWindowsWait) {
  HWND window = CreateWindowExW(0, L"STATIC", L"窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                                100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  const Answered a = ShowAndAnswer(MB_OK, IDOK, window);
  EXPECT_TRUE(a.ownerWindowWasDisabled) << "an unowned box must be modal to the thread's windows";
  EXPECT_TRUE(IsWindowEnabled(window)) << "and give them back afterwards";
  DestroyWindow(window);
}

TEST(ShowMessageBox, WithAnOwnerTheOwnerWaits) {
  HWND window = CreateWindowExW(0, L"STATIC", L"主窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                                100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  const Answered a = ShowAndAnswer(MB_OK, IDOK, window, window);
  EXPECT_TRUE(a.ownerWindowWasDisabled);
  EXPECT_EQ(a.result, IDOK);
  DestroyWindow(window);
}

}  // namespace
}  // namespace vossbar::testing
