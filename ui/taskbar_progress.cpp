#include "ui/taskbar_progress.h"

#include <algorithm>

#include "win32/late_bound_calls.h"

namespace vossbar {

TaskbarProgress::TaskbarProgress(HWND button) : button_(button) {
  if (!com_ || !button) return;
  ITaskbarList3* taskbar = nullptr;
  // The class exists since Windows XP; the interface only since Windows 7.
  if (FAILED(dyn::CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_ITaskbarList3, reinterpret_cast<void**>(&taskbar)))) {
    return;
  }
  taskbar_ = ComPtr<ITaskbarList3>(taskbar);
  if (FAILED(taskbar_->HrInit())) taskbar_.reset();
}

TaskbarProgress::~TaskbarProgress() {
  if (taskbar_) taskbar_->SetProgressState(button_, TBPF_NOPROGRESS);
}

void TaskbarProgress::Show(std::uint64_t done, std::uint64_t total) {
  if (!taskbar_ || total == 0) return;
  // A button that the taskbar has not made yet refuses this; the next figures try again.
  taskbar_->SetProgressValue(button_, std::min(done, total), total);
}

}  // namespace vossbar
