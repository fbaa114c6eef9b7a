// Starts the shipped program once and checks what the version check made of the system
// it runs on (the Windows version of the Wine prefix):
//   version_gate_driver refuse|start window|cli
// refuse: the refusal message comes, and after OK the program ends with exit code 1.
// start:  the program passes the check: its main window opens (window start), or the
//         command-line mode answers a call with one argument (cli start).
// Prints what went wrong and returns 1; returns 0 when all is as expected.
#include <windows.h>

#include <cstdio>
#include <string>

#include "resources/texts.h"
#include "tests/support/app_driver.h"

namespace t = vossbar::texts;
using namespace vossbar::testing;

namespace {

int Fail(const char* what, const std::wstring& detail = L"") {
  std::printf("FAIL: %s", what);
  if (!detail.empty()) {
    int n = WideCharToMultiByte(CP_UTF8, 0, detail.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, detail.c_str(), -1, utf8.data(), n, nullptr, nullptr);
    std::printf(" (%s)", utf8.c_str());
  }
  std::printf("\n");
  return 1;
}

int ExpectRefusal(const std::wstring& args) {
  AppProcess app = StartApp(VOSSBAR_EXE, args);
  if (!app.started()) return Fail("the program did not start");
  const MessageBoxInfo box = WaitForMessageBox(app.pid(), kWaitMs);
  if (!box.window) return Fail("no message box");
  if (box.text != t::kSystemTooOld) return Fail("another message than the refusal", box.text);
  if (box.title != t::kMessageTitle) return Fail("refusal with another title", box.title);
  if (WaitForTopWindow(app.pid(), nullptr, t::kMainWindowCaption, 0)) {
    return Fail("the main window opened on a refused system");
  }
  AnswerMessageBox(box.window, IDOK);
  DWORD code = 0;
  if (!app.WaitForExit(kWaitMs, &code)) return Fail("the program did not end after the refusal");
  if (code != 1) return Fail("exit code is not 1", std::to_wstring(code));
  return 0;
}

int ExpectWindowStart() {
  AppProcess app = StartApp(VOSSBAR_EXE, L"");
  if (!app.started()) return Fail("the program did not start");
  HWND window = WaitForTopWindow(app.pid(), nullptr, t::kMainWindowCaption, kWaitMs);
  if (!window) {
    const MessageBoxInfo box = WaitForMessageBox(app.pid(), 0);
    return Fail("no main window", box.text);
  }
  PostMessageW(window, WM_CLOSE, 0, 0);
  DWORD code = 0;
  if (!app.WaitForExit(kWaitMs, &code)) return Fail("the main window did not close");
  return 0;
}

int ExpectCommandLineStart() {
  AppProcess app = StartApp(VOSSBAR_EXE, L"enc");  // one argument: an invalid call
  if (!app.started()) return Fail("the program did not start");
  const MessageBoxInfo box = WaitForMessageBox(app.pid(), kWaitMs);
  if (!box.window) return Fail("no message box");
  if (box.text != t::kCommandLineInvalid) return Fail("not the command-line message", box.text);
  AnswerMessageBox(box.window, IDOK);
  DWORD code = 0;
  if (!app.WaitForExit(kWaitMs, &code)) return Fail("the program did not end");
  if (code == 1) return Fail("exit code 1, the refusal's");
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return Fail("usage: version_gate_driver refuse|start window|cli");
  const std::wstring expect = argv[1], mode = argv[2];
  if (expect == L"refuse") return ExpectRefusal(mode == L"cli" ? L"enc in.txt out.vsb des" : L"");
  if (expect == L"start") return mode == L"cli" ? ExpectCommandLineStart() : ExpectWindowStart();
  return Fail("unknown expectation");
}
