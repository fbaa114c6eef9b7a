// The progress of a job on a window's taskbar button, from Windows 7 on. Earlier systems have
// no such interface: there nothing is shown, and nothing newer than XP is imported.
#pragma once

#include <windows.h>
#include <shobjidl.h>

#include <cstdint>

#include "win32/com_session.h"
#include "win32/handles.h"

namespace vossbar {

class TaskbarProgress {
 public:
  // `button`: the window whose taskbar button shows the progress (the main window, or the
  // progress window on its own).
  explicit TaskbarProgress(HWND button);
  ~TaskbarProgress();  // the button's progress goes
  TaskbarProgress(const TaskbarProgress&) = delete;
  TaskbarProgress& operator=(const TaskbarProgress&) = delete;

  void Show(std::uint64_t done, std::uint64_t total);

 private:
  ComSession com_;
  HWND button_;
  ComPtr<ITaskbarList3> taskbar_;
};

}  // namespace vossbar
