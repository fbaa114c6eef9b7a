#include "win32/message_box.h"

namespace vossbar {

int ShowRealMessageBox(const MessageRequest& r) {
  UINT flags = r.flags;
  // Without an owner the box is modal to all of this thread's windows.
  if (r.owner == nullptr && (flags & MB_MODEMASK) == MB_APPLMODAL) flags |= MB_TASKMODAL;
  switch (MessageBoxW(r.owner, r.content.c_str(), r.title.c_str(), flags)) {
    case IDOK: return kButtonOk;
    case IDABORT: return kButtonAbort;
    case IDRETRY:
    case IDTRYAGAIN: return kButtonRetry;
    case IDIGNORE:
    case IDCONTINUE: return kButtonIgnore;
    case IDYES: return kButtonYes;
    case IDNO: return kButtonNo;
    default: return kButtonCancel;  // IDCANCEL, or the box could not be shown
  }
}

int ShowMessageBox(const std::wstring& content, UINT flags, const std::wstring& title, HWND owner) {
  return ShowRealMessageBox({content, flags, title, owner});
}

}  // namespace vossbar
