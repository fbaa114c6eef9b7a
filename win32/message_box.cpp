#include "win32/message_box.h"

namespace vossbar {

int ShowMessageBox(const MessageRequest& r) {
  UINT flags = r.flags;
  // Without an owner the box is modal to all of this thread's windows.
  if (r.owner == nullptr && (flags & MB_MODEMASK) == MB_APPLMODAL) flags |= MB_TASKMODAL;
  const int pressed = MessageBoxW(r.owner, r.content.c_str(), r.title.c_str(), flags);
  return pressed == 0 ? IDCANCEL : pressed;
}

}  // namespace vossbar
