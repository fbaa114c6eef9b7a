#include "ui/progress_job.h"

#include <optional>
#include <utility>

#include "ui/progress_window.h"
#include "ui/unit_model.h"
#include "jobs/thread_runner.h"
#include "win32/handles.h"

namespace vossbar {
namespace {

// What the worker thread gets: the job where the window's thread keeps it, and its outcome.
struct WorkerTask {
  const FileJob& job;
  JobProgress& progress;
  JobResult result;
};

DWORD WINAPI WorkerMain(void* parameter) {
  auto& task = *static_cast<WorkerTask*>(parameter);
  task.result = CarryOutFileJob(task.job, &task.progress);
  return 0;
}

// A job that ends while the user works elsewhere: the owner's taskbar button flashes until
// the window comes to the front. Not while the owner, or a window it owns, is in front.
void FlashIfInBackground(HWND owner) {
  if (!owner) return;
  HWND front = GetForegroundWindow();
  if (front && GetAncestor(front, GA_ROOTOWNER) == owner) return;
  FLASHWINFO flash = {sizeof flash, owner, FLASHW_ALL | FLASHW_TIMERNOFG, 0, 0};
  FlashWindowEx(&flash);
}

// Dispatches the messages that are waiting. A WM_QUIT means the program is ending: the job
// is cancelled and the code kept in `quit` for the loop it was meant for.
void DispatchWaitingMessages(JobProgress& progress, std::optional<int>& quit) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message != WM_QUIT) {
      TranslateAndDispatch(msg);
      continue;
    }
    quit = static_cast<int>(msg.wParam);
    progress.Cancel();
  }
}

}  // namespace

JobResult RunJobWithProgress(const FileJob& job, HWND owner, JobProgress* given) {
  JobProgress own;
  JobProgress& progress = given ? *given : own;
  WorkerTask task{job, progress, {}};
  UniqueHandle worker = StartThread(WorkerMain, &task);
  // No thread to spare: the job runs here, and the windows wait for it as they once did.
  if (!worker) return CarryOutFileJob(job, &progress);
  ProgressWindow window(job, progress, owner);
  std::optional<int> quit;
  HANDLE handles[] = {worker.get()};
  for (;;) {
    const DWORD woken =
        MsgWaitForMultipleObjects(1, handles, FALSE, window.NextTurnMs(), QS_ALLINPUT);
    if (woken == WAIT_OBJECT_0 || woken == WAIT_FAILED) break;
    DispatchWaitingMessages(progress, quit);
    window.TakeTurn();
  }
  WaitForSingleObject(worker.get(), INFINITE);
  FlashIfInBackground(owner);
  window.Close();
  if (quit) PostQuitMessage(*quit);
  return std::move(task.result);
}

}  // namespace vossbar
