// The progress window of a long job: what is being done and to which file, a progress bar,
// the share and the bytes done, the speed, the time spent and the time left, and "取消", and
// the same progress on the taskbar button. It appears once the job has run for
// kProgressDelayMs and is not about to end (ProgressWindowDue), owned by the main window, or
// on its own in command-line mode. "取消", Esc
// and closing it all ask the job to stop; the window itself stays until the job has ended
// and its runner closes it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "jobs/file_job.h"
#include "jobs/job_progress.h"
#include "ui/taskbar_progress.h"
#include "jobs/time_left.h"
#include "ui/unit_model.h"

namespace vossbar {

enum ProgressUnitId : int {
  kProgressActionId = 301,  // 动作
  kProgressBarId = 302,     // 进度条
  kProgressShareId = 303,   // 比例
  kProgressBytesId = 304,   // 字节
  kProgressSpeedId = 305,   // 速度
  kProgressCancelId = 306,  // 取消
  kProgressFileId = 307,    // 文件
  kProgressSpentId = 308,   // 已用时间
  kProgressLeftId = 309,    // 剩余时间
};

inline constexpr wchar_t kProgressWindowClass[] = L"VossbarProgressWindow";

// How long a job runs before its progress window appears, and how often the figures change.
inline constexpr DWORD kProgressDelayMs = 500;
inline constexpr DWORD kProgressUpdateMs = 100;

// Whether a job `elapsedMs` into its run, with `done` of `total` bytes behind it, is to get its
// window now. Not before kProgressDelayMs; after it, not while the pace so far says the job
// ends within another kProgressDelayMs (a window that flashes up at the very end only costs
// the job time), but at the latest once the job has run twice the delay: the rest may be a
// stall or the final flush to a slow disk, which the pace cannot foretell.
bool ProgressWindowDue(std::uint64_t elapsedMs, std::uint64_t done, std::uint64_t total);

const WindowSpec& ProgressWindowSpec();
std::span<const UnitSpec> ProgressWindowUnits();

// The figures as the window shows them. A megabyte is 2^20 bytes, a gigabyte 2^30; tenths
// are cut, not rounded, so that nothing reads as done before it is.
std::wstring ShareText(std::uint64_t done, std::uint64_t total);             // "37%"
// "380.0 MB / 900.0 MB"; from a total of a gigabyte on, "2.09 GB / 5.00 GB".
std::wstring BytesDoneText(std::uint64_t done, std::uint64_t total);
std::wstring SpeedText(std::uint64_t done, std::uint64_t elapsedMs);         // "85.3 MB/s"
// Whole seconds as "01:05", or "1:02:03" from an hour on.
std::wstring DurationText(std::uint64_t seconds);

class ProgressWindow : public UnitWindow {
 public:
  // For `job`, which started now with `progress`: the window shows how far it is and asks
  // it to stop. `owner`: the window that owns it and whose taskbar button shows the progress;
  // nullptr: the window on its own, with a button of its own.
  ProgressWindow(const FileJob& job, JobProgress& progress, HWND owner);
  // For a batch whose list is being made and checked, `progress` counting its files.
  ProgressWindow(JobAction action, JobProgress& progress, HWND owner);
  // For a batch under way, of `batchJob`'s action: `names` are its files' names in the order
  // they start, and the window shows the latest of them started ("第 3 / 10 个文件：报告.doc");
  // several may be under way at once.
  ProgressWindow(const FileJob& batchJob, const std::vector<std::wstring>& names,
                 JobProgress& progress, HWND owner);
  ~ProgressWindow();
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  // How long the thread's messages may wait before the window needs its next turn.
  DWORD NextTurnMs() const;
  // When its time has come: appears, or shows the figures anew.
  void TakeTurn();
  // Goes, with the taskbar's progress, before the job's message box comes.
  void Close();
  HWND hwnd() const { return window_.hwnd(); }

 private:
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool OnCommand(int id, UINT code);
  void AskToStop();
  bool Open();
  void ShowFigures();
  void ShowListFigures();
  void ShowFileOfBatch();

  // What the window is for: one file, the list of a batch, or a batch under way.
  enum class Shows { OneFile, BatchList, Batch };
  ProgressWindow(Shows shows, JobAction action, JobProgress& progress, HWND owner);

  Shows shows_;
  JobAction action_;
  std::wstring fileName_;
  bool checksOutput_ = false;  // an encryption that reads its output back, to delete originals
  const std::vector<std::wstring>* batchNames_ = nullptr;
  std::size_t shownFileNumber_ = 0;
  JobProgress& progress_;
  HWND owner_;
  const DWORD start_;
  DWORD shownAt_ = 0;
  bool opened_ = false;  // tried once: a window that could not be made is not tried again
  std::optional<TaskbarProgress> taskbar_;
  std::vector<ProgressSample> samples_;  // the last few seconds, for the time left
};

}  // namespace vossbar
