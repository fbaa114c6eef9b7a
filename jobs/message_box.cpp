#include "jobs/message_box.h"

namespace vossbar {

int ShowRealMessageBox(const MessageRequest& r) {
  MessageBoxW(r.owner, r.content.c_str(), r.title.c_str(), r.flags);
  return 0;
}

int ShowMessageBox(const std::wstring& content, UINT flags, const std::wstring& title, HWND owner) {
  return ShowRealMessageBox({content, flags, title, owner});
}

}  // namespace vossbar
