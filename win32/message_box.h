// The one way the program tells its user anything: a message box.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "resources/texts.h"

namespace vossbar {

struct MessageRequest {
  std::wstring content;
  UINT flags = 0;  // MB_* flags; 0 is a single OK button and no icon
  std::wstring title;
  HWND owner = nullptr;
};

// The buttons in the program's numbering, as message boxes return them.
enum MessageButton : int {
  kButtonOk = 0,
  kButtonCancel = 1,
  kButtonAbort = 2,
  kButtonRetry = 3,
  kButtonIgnore = 4,
  kButtonYes = 5,
  kButtonNo = 6,
};

// Shows a request and returns the button pressed, in the program's numbering:
// 0 OK, 1 Cancel, 2 Abort, 3 Retry, 4 Ignore, 5 Yes, 6 No.
// The program's sink is the real message box; tests pass one that records.
using MessageSink = std::function<int(const MessageRequest&)>;

// The real message box: modal to the owner (or, without one, to the thread's windows).
// A box that cannot be shown counts as Cancel.
int ShowRealMessageBox(const MessageRequest& request);

int ShowMessageBox(const std::wstring& content, UINT flags = 0,
                   const std::wstring& title = texts::kMessageTitle, HWND owner = nullptr);

}  // namespace vossbar
