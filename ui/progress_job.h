// A file job carried out on a worker thread while the calling thread's windows keep answering,
// with the progress window once the job has taken a moment; its checks alone the same way.
// The one way both the main window and command-line mode run a job.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "jobs/batch_job.h"
#include "jobs/file_job.h"
#include "jobs/job_progress.h"

namespace vossbar {

// Carries out `job` (CarryOutFileJob) on a worker thread and runs this thread's messages
// until it ends, with the wait cursor over the program's windows. The worker touches no
// window and reads the job where it is, password and all, making no copy of it. After
// kProgressDelayMs, unless it is about to end, the progress window appears (ProgressWindowDue),
// owned by `owner` (on its own without one),
// and the taskbar button shows the progress; both are gone when this returns. `progress`,
// when given, is the job's: whoever holds it may cancel the job meanwhile. A WM_QUIT that
// arrives meanwhile cancels the job and is posted again afterwards. It tells nothing.
JobResult RunJobWithProgress(const FileJob& job, HWND owner, JobProgress* progress = nullptr);

// CheckFileJob(job) on a worker thread while this thread's messages run, as for a job, but
// with no progress window: the checks take a moment (an output that another program holds is
// tried for up to a second), and the window waiting for them goes on answering. A WM_QUIT
// meanwhile cancels `progress`, which the checks do not look at, and is posted again once
// they have ended.
std::optional<JobEnd> CheckFileJobOnWorker(const FileJob& job, JobProgress& progress);

// The same for the two steps of a batch, each on a worker thread with its progress window:
// making its list and checking its files (PrepareBatch; false when cancelled), and carrying
// it out (CarryOutBatch). `progress` is the step's own.
bool PrepareBatchWithProgress(BatchJob& batch, const std::vector<std::wstring>& chosen,
                              HWND owner, JobProgress& progress);
void RunBatchWithProgress(BatchJob& batch, HWND owner, JobProgress& progress);

}  // namespace vossbar
