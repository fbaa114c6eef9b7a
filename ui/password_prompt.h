// The small modal dialog that asks for a password: the whole entry of a command-line job, and
// the second entry of a password typed where it cannot be seen, in the window too.
#pragma once

#include <windows.h>

#include <string>

#include "resources/texts.h"
#include "win32/message_box.h"

namespace vossbar {

// Asks for a password under the caption `title`: the label (by default "请输入密码："), a
// masked edit box and the buttons "确定" and "取消". True when the user confirmed; the typed
// text (possibly empty) is then in `password`, which the caller wipes when done. False when
// the user cancelled or the dialog could not be shown; `password` is then empty.
bool PromptForPassword(const std::wstring& title, std::wstring& password, HWND owner = nullptr,
                       const wchar_t* label = texts::kPasswordPromptLabel);

// A password typed where it cannot be seen, asked for once more ("请再输入一次密码：") before
// it encrypts anything: a typing error would lock the file away for good. True when both
// entries are the same. When they differ, `password` is wiped and "两次输入的密码不一致，请重新
// 输入！" told through `sink`, in a box owned by `owner`; a cancelled second prompt tells
// nothing. The second entry is wiped before this returns.
bool ConfirmPassword(const std::wstring& title, std::wstring& password, HWND owner = nullptr,
                     const MessageSink& sink = ShowMessageBox);

}  // namespace vossbar
