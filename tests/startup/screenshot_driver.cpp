// Sets the program's windows out for scripts/screenshot, pressing its units by their control
// ids, and hands over to the script at each stage: it writes STAGE_DIR\<stage>.ready once the
// windows stand still and goes on when the script has written STAGE_DIR\<stage>.done.
//   screenshot_driver windows STAGE_DIR   stage "main": the main window alone; then
//                                         stage "help": the help window opened from it; then
//                                         stage "progress": the progress window of a long
//                                         job, held, once it tells the time left
//   screenshot_driver desktop STAGE_DIR   stage "desktop": the main window, the help window
//                                         beside it and a message box in front (the README's)
//   screenshot_driver batch STAGE_DIR     stage "batch-progress": the main window with a
//                                         folder and two files chosen and the progress window
//                                         of their batch beside it; then stage
//                                         "batch-summary": its summary after a cancel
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
unsigned long long WrittenInto(const std::wstring& folder) {
  unsigned long long bytes = 0;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\~vsb*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    bytes += (static_cast<unsigned long long>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return bytes;
}

// The progress window of the job of `app` once it tells the time left, as it does once the
// rate is known, with the job held but for steps of a piece or two at a time (its sign: the
// bytes it writes into `folder`), so that it is still running for the picture however fast
// the machine; the job is held when this returns. Nullptr when no such window came.
HWND WaitForTimeLeft(const AppProcess& app, JobThreads& job, const std::wstring& folder) {
  const std::wstring unknown = std::wstring(t::kTimeLeft) + t::kTimeLeftUnknown;
  HWND progress = nullptr;
  const bool told = PollUntil(kStageWaitMs, [&] {
    const unsigned long long written = WrittenInto(folder);
    job.Release();
    PollUntil(kStageWaitMs, [&] { return WrittenInto(folder) != written; }, 1);
    job.Hold();
    progress = WaitForTopWindow(app.pid(), vossbar::kProgressWindowClass, nullptr, 0);
    const std::wstring left =
        progress ? WindowText(GetDlgItem(progress, vossbar::kProgressLeftId)) : L"";
    return !left.empty() && left != unknown;
  }, 100);
  return told ? progress : nullptr;
}

// The progress window of a long job, from a folder of the prefix's own (the output is as
// large as the input, and the job is cancelled once seen).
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
  HWND progress = WaitForTimeLeft(app, job, folder.path());
  if (!progress) return Fail("no progress window");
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

// A folder of documents, one of them empty (which cannot be encrypted) and one of 1 GiB, and
// two files beside it; held as a long job is, and cancelled during the big one.
int Batch(const std::wstring& dir) {
  TempFolder folder(L"vossbar-shot");
  const std::wstring documents = folder / L"文档";
  CreateDirectoryW(documents.c_str(), nullptr);
  const std::wstring files[] = {documents + L"\\报告.doc", documents + L"\\空白.txt",
                                documents + L"\\资料 2024 年度汇总.xls", folder / L"预算.xls",
                                folder / L"照片.jpg"};
  for (const std::wstring& file : files) WriteFileBytes(file, "内容");
  WriteFileBytes(files[1], "");
  if (!WriteLargeFile(files[2], 1ull << 30)) return Fail("no input file");
  // Handed over as Explorer's "Send To" does.
  AppProcess app = StartApp(VOSSBAR_EXE,
                            L"\"" + documents + L"\" \"" + files[3] + L"\" \"" + files[4] + L"\"",
                            {}, L"", kOneProcessor);
  HWND main = WaitForTopWindow(app.pid(), nullptr, t::kMainWindowCaption);
  if (!main) return Fail("no main window of the batch");
  Place(main, 8, 8);
  SetControlText(GetDlgItem(main, vossbar::kPasswordId), L"password");
  if (!Press(main, vossbar::kShowPasswordId)) return Fail("no 可视 box");
  JobThreads job(app);
  if (!Press(main, vossbar::kEncryptId)) return Fail("no encrypt button");
  // The first thread held lists the files; the batch's own is held at the next step.
  if (!job.Hold()) return Fail("no batch");
  HWND progress = WaitForTimeLeft(app, job, documents);
  if (!progress) return Fail("no progress window of the batch");
  Place(progress, 420, 60);
  if (!Stage(dir, L"batch-progress")) return Fail("no picture of the batch's progress");
  PressButton(progress, t::kCancel);
  WaitForPostedMessages(progress);
  job.Release();
  const MessageBoxInfo box = WaitForMessageBox(app.pid(), kStageWaitMs);
  if (!box.window) return Fail("no summary of the batch");
  Place(box.window, 300, 120);
  if (!Stage(dir, L"batch-summary")) return Fail("no picture of the batch's summary");
  AnswerMessageBox(box.window);
  app.Kill();
  app.WaitForExit(kStageWaitMs);
  for (const std::wstring& file : files) DeleteFileW(file.c_str());
  RemoveDirectoryW(documents.c_str());
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return Fail("usage: screenshot_driver windows|desktop|batch STAGE_DIR");
  const std::wstring mode = argv[1];
  if (mode == L"batch") return Batch(argv[2]);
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
