// The small modal dialog that asks for the password of a command-line job.
#pragma once

#include <windows.h>

#include <string>

namespace vossbar {

// Asks for a password under the caption `title`: the label "请输入密码：", a masked edit
// box and the buttons "确定" and "取消". True when the user confirmed; the typed text
// (possibly empty) is then in `password`, which the caller wipes when done. False when
// the user cancelled or the dialog could not be shown; `password` is then empty.
bool PromptForPassword(const std::wstring& title, std::wstring& password, HWND owner = nullptr);

}  // namespace vossbar
