// A file job carried out on a worker thread while the calling thread's windows keep answering,
// with the progress window once the job has taken a moment. The one way both the main window
// and command-line mode run a job.
#pragma once

#include <windows.h>

#include "jobs/file_job.h"
#include "jobs/job_progress.h"
#include "win32/message_box.h"

namespace vossbar {

// How long a job runs before its progress window appears, and how often the figures change.
inline constexpr DWORD kProgressDelayMs = 500;
inline constexpr DWORD kProgressUpdateMs = 100;

// Carries out `job` (CarryOutFileJob) on a worker thread and runs this thread's messages
// until it ends. The worker touches no window and reads the job where it is, password and
// all, making no copy of it. After kProgressDelayMs the progress window appears, owned by
// `owner` (on its own without one), and the taskbar button shows the progress; both are gone
// when this returns. `progress` is the job's: whoever holds it may cancel the job meanwhile.
// A WM_QUIT that arrives meanwhile cancels the job and is posted again afterwards.
JobOutcome CarryOutWithProgress(const FileJob& job, HWND owner, JobProgress& progress);

// The same, told in exactly one message box through `sink` once the progress window has
// gone; true when the output was written. The job runner of command-line mode.
bool RunFileJobWithProgress(const FileJob& job, HWND owner, const MessageSink& sink);

}  // namespace vossbar
