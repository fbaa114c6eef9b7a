// The small modal dialog that asks for the password of a command-line job.
#pragma once

#include <windows.h>

#include <string>

#include "resources/texts.h"

namespace vossbar {

// Asks for a password under the caption `title`: the label (by default "请输入密码："), a
// masked edit box and the buttons "确定" and "取消". True when the user confirmed; the typed
// text (possibly empty) is then in `password`, which the caller wipes when done. False when
// the user cancelled or the dialog could not be shown; `password` is then empty.
bool PromptForPassword(const std::wstring& title, std::wstring& password, HWND owner = nullptr,
                       const wchar_t* label = texts::kPasswordPromptLabel);

enum class SecondEntry { Same, Different, Cancelled };

// A password typed where it cannot be seen, asked for once more ("请再输入一次密码：") before
// it encrypts anything: a typing error would lock the file away for good. The second entry
// is wiped before this returns.
SecondEntry ConfirmPassword(const std::wstring& title, const std::wstring& password,
                            HWND owner = nullptr);

}  // namespace vossbar
