// Sets the program's windows out for the README picture: the main window, the help
// window beside it and a message box in front, then waits while the picture is taken.
//   screenshot_driver READY_FILE DONE_FILE
// Creates READY_FILE when everything is in place; ends the program once DONE_FILE exists.
#include <windows.h>

#include <cstdio>

#include "resources/texts.h"
#include "tests/support/app_driver.h"

namespace t = vossbar::texts;
using namespace vossbar::testing;

namespace {

void Place(HWND window, int x, int y) {
  SetWindowPos(window, HWND_TOP, x, y, 0, 0, SWP_NOSIZE);
}

int Fail(const char* what) {
  std::printf("screenshot_driver: %s\n", what);
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return Fail("usage: screenshot_driver READY_FILE DONE_FILE");
  AppProcess app = StartApp(VOSSBAR_EXE, L"");
  HWND main = WaitForTopWindow(app.pid(), nullptr, t::kMainWindowCaption);
  if (!main) return Fail("no main window");
  Place(main, 8, 8);
  if (!PressButton(main, t::kCommandLineHelpButton)) return Fail("no help button");
  HWND help = WaitForTopWindow(app.pid(), nullptr, t::kHelpWindowCaption);
  if (!help) return Fail("no help window");
  Place(help, 420, 8);
  if (!PressButton(main, t::kEncrypt)) return Fail("no encrypt button");
  const MessageBoxInfo box = WaitForMessageBox(app.pid());
  if (!box.window) return Fail("no message box");
  Place(box.window, 470, 300);
  Sleep(1000);
  if (!WriteFileBytes(argv[1], "ready")) return Fail("cannot write the ready file");
  for (int i = 0; i < 600 && !FileExists(argv[2]); ++i) Sleep(100);
  app.Kill();
  return 0;
}
