// For bench/jobs.sh: waits for the message box with which a command-line job of vossbar.exe
// ends, presses OK and prints "success" or "failure" after the box's text. (The program's
// peak memory is measured from outside, by /usr/bin/time: Wine's process memory counters
// leave out most of the program's private memory.)
// Prints "ready" first, once it is watching (and Wine's desktop process is up). Usage: answer_message_box [time-out in seconds,
// default 600].
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "resources/texts.h"
#include "tests/support/app_driver.h"

namespace vt = vossbar::testing;

namespace {

struct Found {
  HWND box = nullptr;
};

// A visible message box of any process, with the program's title and its text filled in.
BOOL CALLBACK FindBox(HWND window, LPARAM parameter) {
  if (!IsWindowVisible(window) || vt::ClassName(window) != L"#32770" ||
      vt::WindowText(window) != vossbar::texts::kMessageTitle ||
      vt::MessageBoxText(window).empty()) {
    return TRUE;
  }
  reinterpret_cast<Found*>(parameter)->box = window;
  return FALSE;
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const DWORD timeoutMs = (argc > 1 ? std::atoi(argv[1]) : 600) * 1000;
  const DWORD start = GetTickCount();
  // The first look at the windows brings up Wine's desktop process if it is not running,
  // which takes a second on a busy machine: before the job starts, not within its time.
  Found found;
  EnumWindows(FindBox, reinterpret_cast<LPARAM>(&found));
  std::printf("ready\n");  // the caller starts the job once it reads this
  std::fflush(stdout);
  while (EnumWindows(FindBox, reinterpret_cast<LPARAM>(&found)), found.box == nullptr) {
    if (GetTickCount() - start > timeoutMs) {
      std::printf("timeout\n");
      return 1;
    }
    Sleep(5);
  }
  const std::wstring text = vt::MessageBoxText(found.box);
  vt::AnswerMessageBox(found.box, IDOK);
  const bool success = StartsWith(text, vossbar::texts::kEncryptSucceeded) ||
                       StartsWith(text, vossbar::texts::kDecryptSucceeded);
  std::printf("%s\n", success ? "success" : "failure");
  return success ? 0 : 1;
}
