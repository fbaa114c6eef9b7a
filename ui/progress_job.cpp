#include "ui/progress_job.h"

#include <functional>
#include <optional>
#include <utility>

#include "jobs/paths.h"
#include "ui/progress_window.h"
#include "ui/unit_model.h"
#include "jobs/thread_runner.h"
#include "win32/handles.h"

namespace vossbar {
namespace {

// What the worker thread runs: the work on the job where the window's thread keeps it.
using Work = std::function<void()>;

DWORD WINAPI WorkerMain(void* parameter) {
  (*static_cast<Work*>(parameter))();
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

// Runs `work` on a worker thread and this thread's messages until it has ended, with `window`,
// when given, taking its turns meanwhile. When `flash`, the owner's button flashes at the end
// if the user is elsewhere.
void RunOnWorker(const Work& work, ProgressWindow* window, JobProgress& progress, HWND owner,
                 bool flash) {
  Work task = work;
  UniqueHandle worker = StartThread(WorkerMain, &task);
  // No thread to spare: the job runs here, and the windows wait for it as they once did.
  if (!worker) {
    task();
    return;
  }
  std::optional<int> quit;
  HANDLE handles[] = {worker.get()};
  for (;;) {
    const DWORD woken = MsgWaitForMultipleObjects(1, handles, FALSE,
                                                  window ? window->NextTurnMs() : INFINITE,
                                                  QS_ALLINPUT);
    if (woken == WAIT_OBJECT_0 || woken == WAIT_FAILED) break;
    DispatchWaitingMessages(progress, quit);
    if (window) window->TakeTurn();
  }
  WaitForSingleObject(worker.get(), INFINITE);
  if (flash) FlashIfInBackground(owner);
  if (window) window->Close();
  if (quit) PostQuitMessage(*quit);
}

}  // namespace

JobResult RunJobWithProgress(const FileJob& job, HWND owner, JobProgress* given) {
  JobProgress own;
  JobProgress& progress = given ? *given : own;
  JobResult result;
  ProgressWindow window(job, progress, owner);
  RunOnWorker([&] { result = CarryOutFileJob(job, &progress); }, &window, progress, owner, true);
  return result;
}

std::optional<JobEnd> CheckFileJobOnWorker(const FileJob& job, JobProgress& progress) {
  std::optional<JobEnd> refused;
  RunOnWorker([&] { refused = CheckFileJob(job); }, nullptr, progress, nullptr, false);
  return refused;
}

bool PrepareBatchWithProgress(BatchJob& batch, const std::vector<std::wstring>& chosen,
                              HWND owner, JobProgress& progress) {
  bool listed = false;
  ProgressWindow window(batch.job.action, progress, owner);
  RunOnWorker([&] { listed = PrepareBatch(batch, chosen, progress); }, &window, progress, owner,
              false);
  return listed;
}

void RunBatchWithProgress(BatchJob& batch, HWND owner, JobProgress& progress) {
  std::vector<std::wstring> names;
  for (const BatchFile& file : batch.files) {
    if (file.state == BatchFileState::Pending) names.push_back(file.place);
  }
  ProgressWindow window(batch.job, names, progress, owner);
  RunOnWorker([&] { CarryOutBatch(batch, progress); }, &window, progress, owner, true);
}

}  // namespace vossbar
