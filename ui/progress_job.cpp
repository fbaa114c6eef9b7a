#include "ui/progress_job.h"

#include <optional>
#include <utility>

#include "resources/texts.h"
#include "ui/progress_window.h"
#include "ui/taskbar_progress.h"
#include "ui/unit_model.h"
#include "win32/handles.h"
#include "win32/wait_cursor.h"

namespace vossbar {
namespace {

// What the worker thread gets: the job where the window's thread keeps it, and its outcome.
struct WorkerTask {
  const FileJob& job;
  JobProgress& progress;
  JobOutcome outcome;
};

DWORD WINAPI WorkerMain(void* parameter) {
  auto& task = *static_cast<WorkerTask*>(parameter);
  task.outcome = CarryOutFileJob(task.job, &task.progress);
  return 0;
}

// The progress window and the taskbar button, from the moment the job has taken long enough.
class ProgressView {
 public:
  ProgressView(const FileJob& job, HWND owner, JobProgress& progress)
      : job_(job), owner_(owner), progress_(progress), start_(GetTickCount()) {}

  // How long the thread's messages may wait before the view needs its next turn.
  DWORD NextTurnMs() const {
    const DWORD elapsed = GetTickCount() - start_;
    if (!window_) return elapsed >= kProgressDelayMs ? 0 : kProgressDelayMs - elapsed;
    const DWORD sinceShown = GetTickCount() - shownAt_;
    return sinceShown >= kProgressUpdateMs ? 0 : kProgressUpdateMs - sinceShown;
  }

  void TakeTurn() {
    if (NextTurnMs() != 0) return;
    if (!window_) Open();
    shownAt_ = GetTickCount();
    const std::uint64_t done = progress_.Done(), total = progress_.Total();
    if (window_) window_->ShowFigures(done, total, shownAt_ - start_);
    if (taskbar_) taskbar_->Show(done, total);
  }

  // The window goes before the job's message box comes.
  void Close() {
    taskbar_.reset();
    window_.reset();
  }

 private:
  void Open() {
    window_.emplace(job_, progress_);
    auto* instance = reinterpret_cast<HINSTANCE>(GetModuleHandleW(nullptr));
    if (!window_->Open(instance, owner_)) {
      window_.reset();
      shownAt_ = GetTickCount();
      return;
    }
    taskbar_.emplace(owner_ ? owner_ : window_->hwnd());
  }

  const FileJob& job_;
  HWND owner_;
  JobProgress& progress_;
  const DWORD start_;
  DWORD shownAt_ = 0;
  std::optional<ProgressWindow> window_;
  std::optional<TaskbarProgress> taskbar_;
};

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

JobOutcome CarryOutWithProgress(const FileJob& job, HWND owner, JobProgress& progress) {
  WorkerTask task{job, progress, {}};
  UniqueHandle worker(CreateThread(nullptr, 0, WorkerMain, &task, 0, nullptr));
  if (!worker) {
    // No thread to spare: the job runs here, and the windows wait for it as they once did.
    WaitCursor wait;
    return CarryOutFileJob(job, &progress);
  }
  ProgressView view(job, owner, progress);
  std::optional<int> quit;
  HANDLE handles[] = {worker.get()};
  for (;;) {
    const DWORD woken =
        MsgWaitForMultipleObjects(1, handles, FALSE, view.NextTurnMs(), QS_ALLINPUT);
    if (woken == WAIT_OBJECT_0 || woken == WAIT_FAILED) break;
    DispatchWaitingMessages(progress, quit);
    view.TakeTurn();
  }
  WaitForSingleObject(worker.get(), INFINITE);
  FlashIfInBackground(owner);
  view.Close();
  if (quit) PostQuitMessage(*quit);
  return std::move(task.outcome);
}

bool RunFileJobWithProgress(const FileJob& job, HWND owner, const MessageSink& sink) {
  JobProgress progress;
  return TellJobOutcome(CarryOutWithProgress(job, owner, progress), owner, sink);
}

}  // namespace vossbar
