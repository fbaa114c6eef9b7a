// For bench/jobs.sh: one batch from the real main window. Starts vossbar.exe with a folder (as
// Explorer's "Send To" hands it over), types the password with 可视 ticked (no second entry),
// picks the method, names the output folder when one is given (otherwise each output goes
// beside its input), clicks 加密, answers the summary and closes the window; prints the
// summary's first line, then the program's peak private memory and peak working set in MiB
// as the system counts them (Wine's counters may leave some of it out).
// Usage: run_batch VOSSBAR_EXE des|rc4 FOLDER [OUTPUT_FOLDER]
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <string>

#include "resources/texts.h"
#include "tests/support/app_driver.h"
#include "ui/main_window_units.h"

namespace vt = vossbar::testing;

int wmain(int argc, wchar_t** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: run_batch VOSSBAR_EXE des|rc4 FOLDER [OUTPUT_FOLDER]\n");
    return 2;
  }
  vt::AppProcess app = vt::StartApp(argv[1], L"\"" + std::wstring(argv[3]) + L"\"");
  HWND main = vt::WaitForTopWindow(app.pid(), vossbar::kMainWindowClass,
                                   vossbar::texts::kMainWindowCaption, 60000);
  if (!main) {
    std::fprintf(stderr, "no main window\n");
    return 1;
  }
  vt::SetControlText(GetDlgItem(main, vossbar::kPasswordId), L"bench password 1");
  SendMessageW(GetDlgItem(main, vossbar::kShowPasswordId), BM_CLICK, 0, 0);
  if (std::wstring(argv[2]) == L"rc4") SendMessageW(GetDlgItem(main, vossbar::kRc4Id), BM_CLICK, 0, 0);
  if (argc == 5) vt::SetControlText(GetDlgItem(main, vossbar::kOutputNameId), argv[4]);
  PostMessageW(GetDlgItem(main, vossbar::kEncryptId), BM_CLICK, 0, 0);
  const vt::MessageBoxInfo box = vt::WaitForMessageBox(app.pid(), 3600 * 1000);
  if (!box.window) {
    std::fprintf(stderr, "no summary\n");
    return 1;
  }
  const std::wstring first = box.text.substr(0, box.text.find(L'\n'));
  PROCESS_MEMORY_COUNTERS memory = {};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(app.handle(), &memory, sizeof memory);
  vt::AnswerMessageBox(box.window);
  vt::WaitForWindowGone(box.window);
  PostMessageW(main, WM_CLOSE, 0, 0);
  app.WaitForExit(60000);
  std::printf("%ls\npeak private %.1f MiB, peak working set %.1f MiB\n", first.c_str(),
              memory.PeakPagefileUsage / 1048576.0, memory.PeakWorkingSetSize / 1048576.0);
  return first.rfind(vossbar::texts::kBatchEncryptSucceeded, 0) == 0 ? 0 : 1;
}
