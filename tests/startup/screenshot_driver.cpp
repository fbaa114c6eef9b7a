// Sets the program's windows out for scripts/screenshot, pressing its units by their control
// ids, and hands over to the script at each stage: it writes STAGE_DIR\<stage>.ready once the
// windows stand still and goes on when the script has written STAGE_DIR\<stage>.done.
//   screenshot_driver windows STAGE_DIR   stage "main": the main window alone; then
//                                         stage "help": the help window opened from it; then
//                                         stage "progress": the progress window of a long
//                                         job, held, once it tells the time left
//   screenshot_driver desktop STAGE_DIR   stage "desktop": the main window, the help window
//                                         beside it and a message box in front (the README's)
#include <windows.h>

#include <cstdio>
#include <string>

#include "resources/texts.h"
#include "tests/support/app_driver.h"
#include "ui/main_window_units.h"
#include "ui/progress_window.h"

namespace t = vossbar::texts;
using namespace vossbar::testing;

namespace {

constexpr DWORD kStageWaitMs = 60000;

int Fail(const char* what) {
  std::printf("screenshot_driver: %s\n", what);
  return 1;
}

void Place(HWND window, int x, int y) {
  SetWindowPos(window, HWND_TOP, x, y, 0, 0, SWP_NOSIZE);
}

bool Press(HWND main, int unit) {
  HWND button = GetDlgItem(main, unit);
  if (!button) return false;
  PostMessageW(button, BM_CLICK, 0, 0);
  return true;
}

// Lets the windows paint, tells the script and waits until it has taken its picture.
bool Stage(const std::wstring& dir, const wchar_t* stage) {
  Sleep(1000);
  if (!WriteFileBytes(dir + L"\\" + stage + L".ready", "ready")) return false;
  const std::wstring done = dir + L"\\" + stage + L".done";
  return PollUntil(kStageWaitMs, [&] { return FileExists(done); }, 100);
}

// The bytes the job has written so far into `folder`: the sizes of its new files there.
unsigned long long WrittenInto(const TempFolder& folder) {
  unsigned long long bytes = 0;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder / L"~vsb*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    bytes += (static_cast<unsigned long long>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return bytes;
}

// The progress window of a job that is still running when the picture is taken, however fast
// the machine: the job is held (JobThreads) but for steps of a piece or two at a time, until
// the window can tell the time left. From a folder of the prefix's own, since the output is
// as large as the input; the job is cancelled once seen.
int ProgressWindow(const AppProcess& app, HWND main, const std::wstring& dir) {
  TempFolder folder(L"vossbar-shot");
  const std::wstring input = folder / L"资料 2024 年度报告.doc";
  if (!WriteLargeFile(input, 1ull << 30)) return Fail("no input file");
  SetControlText(GetDlgItem(main, vossbar::kFileNameId), input);
  SetControlText(GetDlgItem(main, vossbar::kOutputNameId), input + t::kEncryptedExtension);
  SetControlText(GetDlgItem(main, vossbar::kPasswordId), L"password");
  // A password in plain sight is not asked for a second time before the job starts.
  if (!Press(main, vossbar::kShowPasswordId)) return Fail("no 可视 box");
  JobThreads job(app);
  if (!Press(main, vossbar::kEncryptId)) return Fail("no encrypt button");
  if (!job.Hold()) return Fail("no job");
  HWND progress = WaitForTopWindow(app.pid(), vossbar::kProgressWindowClass, nullptr);
  if (!progress) return Fail("no progress window");
  const std::wstring unknown = std::wstring(t::kTimeLeft) + t::kTimeLeftUnknown;
  PollUntil(kStageWaitMs, [&] {
    const unsigned long long written = WrittenInto(folder);
    job.Release();
    PollUntil(kStageWaitMs, [&] { return WrittenInto(folder) != written; }, 1);
    job.Hold();
    const std::wstring left = WindowText(GetDlgItem(progress, vossbar::kProgressLeftId));
    return !left.empty() && left != unknown;
  }, 100);
  if (!Stage(dir, L"progress")) return Fail("no picture of the progress window");
  PressButton(progress, t::kCancel);
  WaitForPostedMessages(progress);
  job.Release();
  const MessageBoxInfo box = WaitForMessageBox(app.pid(), kStageWaitMs);
  if (box.window) AnswerMessageBox(box.window);
  return 0;
}

int EachWindow(const AppProcess& app, HWND main, const std::wstring& dir) {
  if (!Stage(dir, L"main")) return Fail("no picture of the main window");
  if (!Press(main, vossbar::kHelpButtonId)) return Fail("no help button");
  HWND help = WaitForTopWindow(app.pid(), nullptr, t::kHelpWindowCaption);
  if (!help) return Fail("no help window");
  if (!Stage(dir, L"help")) return Fail("no picture of the help window");
  PostMessageW(help, WM_CLOSE, 0, 0);
  WaitForWindowGone(help);
  return ProgressWindow(app, main, dir);
}

int AllWindows(const AppProcess& app, HWND main, const std::wstring& dir) {
  Place(main, 8, 8);
  if (!Press(main, vossbar::kHelpButtonId)) return Fail("no help button");
  HWND help = WaitForTopWindow(app.pid(), nullptr, t::kHelpWindowCaption);
  if (!help) return Fail("no help window");
  Place(help, 420, 8);
  if (!Press(main, vossbar::kEncryptId)) return Fail("no encrypt button");
  const MessageBoxInfo box = WaitForMessageBox(app.pid());
  if (!box.window) return Fail("no message box");
  Place(box.window, 470, 300);
  if (!Stage(dir, L"desktop")) return Fail("no picture of the desktop");
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return Fail("usage: screenshot_driver windows|desktop STAGE_DIR");
  const std::wstring mode = argv[1];
  if (mode != L"windows" && mode != L"desktop") return Fail("unknown mode");
  // One processor, as on the old machines the program is for: a long job takes its time.
  AppProcess app = StartApp(VOSSBAR_EXE, L"", {}, L"", kOneProcessor);
  HWND main = WaitForTopWindow(app.pid(), nullptr, t::kMainWindowCaption);
  if (!main) return Fail("no main window");
  const int status = mode == L"windows" ? EachWindow(app, main, argv[2])
                                        : AllWindows(app, main, argv[2]);
  app.Kill();
  return status;
}
