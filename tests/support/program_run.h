// Runs the real vossbar.exe with a command line and answers whatever it shows: message boxes
// are read and closed with OK, the password prompt is answered with a text or cancelled.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "resources/texts.h"
#include "tests/support/app_driver.h"

namespace vossbar::testing {

inline constexpr wchar_t kPasswordVariable[] = L"VOSSBAR_PASSWORD";

struct ProgramRun {
  bool exited = false;
  DWORD exitCode = 0;
  std::vector<std::wstring> messages;  // the texts of the message boxes, in order
  std::vector<std::wstring> prompts;   // the captions of the password prompts, in order
  std::vector<DWORD> promptLimits;     // how many characters each prompt's edit box takes
};

struct RunOptions {
  // Given through the environment; nothing: the variable is removed, so the program asks.
  std::optional<std::wstring> password;
  // The text typed into the prompt and confirmed; nothing: the prompt is cancelled.
  std::optional<std::wstring> promptAnswer;
  // The answer arrives as a user pastes it (through the clipboard, so the edit box's
  // length limit applies), not set as the box's text.
  bool pasteAnswer = false;
  // Called when the prompt has appeared, just before it is answered.
  std::function<void()> onPrompt;
  std::wstring cwd;  // empty: this process's current directory
  DWORD timeoutMs = 2 * kWaitMs;
};

inline std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

// The password prompt: a dialog with an edit box and the prompt's label.
inline bool IsPasswordPrompt(HWND dialog) {
  return FindChild(dialog, L"Edit", nullptr) != nullptr &&
         FindChild(dialog, L"Static", texts::kPasswordPromptLabel) != nullptr;
}

inline ProgramRun RunProgram(const std::wstring& args, const RunOptions& options) {
  ProgramRun run;
  AppProcess app = StartApp(VOSSBAR_EXE, args,
                            {{kPasswordVariable, options.password.value_or(L"")}}, options.cwd);
  if (!app.started()) return run;
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < options.timeoutMs) {
    if (app.WaitForExit(30, &run.exitCode)) {
      run.exited = true;
      break;
    }
    HWND dialog = WaitForTopWindow(app.pid(), L"#32770", nullptr, 0);
    if (!dialog) continue;
    if (GetDlgItem(dialog, 0xFFFF)) {
      // The text cannot be read while the system counts the program's thread as busy:
      // read again.
      std::wstring text;
      PollUntil(kWaitMs, [&] { return !(text = MessageBoxText(dialog)).empty(); }, 100);
      run.messages.push_back(text);
      AnswerMessageBox(dialog, IDOK);
    } else if (IsPasswordPrompt(dialog)) {
      run.prompts.push_back(WindowText(dialog));
      DWORD_PTR limit = 0;
      SendMessageTimeoutW(FindChild(dialog, L"Edit", nullptr), EM_GETLIMITTEXT, 0, 0, SMTO_NORMAL,
                          kWaitMs, &limit);
      run.promptLimits.push_back(static_cast<DWORD>(limit));
      if (options.onPrompt) options.onPrompt();
      if (options.promptAnswer) {
        HWND edit = FindChild(dialog, L"Edit", nullptr);
        if (options.pasteAnswer) PasteText(edit, *options.promptAnswer);
        else SetControlText(edit, *options.promptAnswer);
      }
      PressButton(dialog, options.promptAnswer ? texts::kOk : texts::kCancel);
    } else {
      continue;
    }
    WaitForWindowGone(dialog);
  }
  return run;
}

}  // namespace vossbar::testing
