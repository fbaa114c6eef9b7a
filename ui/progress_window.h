// The progress window of a long job: what is being done and to which file, a progress bar,
// the share and the bytes done, the speed, the time spent and the time left, and "取消".
// Owned by the main window, or on its own in command-line mode. "取消", Esc and closing it all
// ask the job to stop; the window itself stays until the job has ended and its runner closes it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "jobs/file_job.h"
#include "jobs/job_progress.h"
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

const WindowSpec& ProgressWindowSpec();
std::span<const UnitSpec> ProgressWindowUnits();

// The figures as the window shows them. A megabyte is 2^20 bytes; tenths are cut, not
// rounded, so that nothing reads as done before it is.
std::wstring ShareText(std::uint64_t done, std::uint64_t total);             // "37%"
std::wstring BytesDoneText(std::uint64_t done, std::uint64_t total);         // "380.0 MB / 1024.0 MB"
std::wstring SpeedText(std::uint64_t done, std::uint64_t elapsedMs);         // "85.3 MB/s"
// Whole seconds as "01:05", or "1:02:03" from an hour on.
std::wstring DurationText(std::uint64_t seconds);
// The name of the file at `path`, without its folders.
std::wstring FileNameOf(const std::wstring& path);

class ProgressWindow {
 public:
  // `progress` is the running job's: the window reads nothing from it but asks it to stop.
  ProgressWindow(const FileJob& job, JobProgress& progress);
  ~ProgressWindow();
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  bool Open(HINSTANCE instance, HWND owner);
  // Shows how far the job is, `elapsedMs` after its start.
  void ShowFigures(std::uint64_t done, std::uint64_t total, std::uint64_t elapsedMs);
  void Close();
  HWND hwnd() const { return window_.hwnd(); }

 private:
  template <typename Window>
  friend LRESULT CALLBACK UnitWindowProc(HWND, UINT, WPARAM, LPARAM);
  BuiltWindow& Window() { return window_; }
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool OnCommand(int id, UINT code);
  void AskToStop();
  void ShowFileName();

  JobAction action_;
  std::wstring fileName_;
  JobProgress& progress_;
  BuiltWindow window_;
  std::vector<ProgressSample> samples_;  // the last few seconds, for the time left
};

}  // namespace vossbar
