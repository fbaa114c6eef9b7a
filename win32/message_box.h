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
  std::wstring title = texts::kMessageTitle;
  HWND owner = nullptr;
};

// Shows a request and returns the button pressed, as the system numbers it (IDOK, IDYES,
// IDNO, ...). The program's sink is the real message box; tests pass one that records.
using MessageSink = std::function<int(const MessageRequest&)>;

// The real message box: modal to the owner (or, without one, to the thread's windows).
// A box that cannot be shown counts as IDCANCEL.
int ShowMessageBox(const MessageRequest& request);

}  // namespace vossbar
