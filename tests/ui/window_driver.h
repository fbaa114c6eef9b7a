// What the window tests need beyond the app driver: the program's main window with its units
// found by control id, the keyboard focus of its thread, keys posted to it, the clipboard.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/app_driver.h"

namespace vossbar::testing {

// The program started, with its main window found.
struct RunningWindow {
  AppProcess app;
  HWND main = nullptr;
  DWORD thread = 0;  // the window's user-interface thread

  HWND Unit(int id) const { return GetDlgItem(main, id); }
};

// How a test answers what a window job asks before it runs.
struct JobAnswers {
  std::optional<std::wstring> passwordAgain;  // the second entry; nothing: it is cancelled
  bool replace = true;                        // "是" to the replace question, or "否"
  bool rc4Anyway = false;  // "是" to decrypting by RC4 a file that looks like a DES file
  bool deleteOriginals = false;  // "是" to deleting the originals once they are proven
};

// What a window job showed, from the click until the window had handled it to its end.
struct WindowJobRun {
  std::vector<std::wstring> prompts;    // the labels of the password prompts
  // The replace questions, whether to decrypt by RC4, whether to delete the originals.
  std::vector<std::wstring> questions;
  std::wstring outcome;                 // the text of the closing message box; empty: none
};

// `exe`: the program to start (a copy of the shipped one, say); `args`: its arguments;
// `processors`: as StartApp takes it.
RunningWindow StartMainWindow(const std::wstring& exe = VOSSBAR_EXE, const std::wstring& args = L"",
                              DWORD_PTR processors = 0);

// Clicks `button` (加密 or 解密) of the running window, answers the second entry and the
// questions by `answers`, and reads and closes the message box that ends the job.
WindowJobRun RunWindowJob(const RunningWindow& w, int button, const JobAnswers& answers = {});

// The window that has the keyboard focus in `thread`'s input state (nullptr: none).
HWND FocusOf(DWORD thread);
HWND ActiveWindowOf(DWORD thread);
// A key pressed on `target` (posted down and up, as the keyboard delivers them).
void PostKey(HWND target, WPARAM key);

// Keys through the system's keyboard queue, to the foreground window: `down` pressed in
// order, then `up` released in order.
void TypeKeys(std::initializer_list<WORD> down, std::initializer_list<WORD> up);
// Makes `window` the foreground window and waits until its thread has it active.
bool BringToFront(HWND window);

LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
bool IsChecked(HWND button);
// The rectangle of `child` in the client coordinates of `parent`.
RECT RectIn(HWND parent, HWND child);

// The clipboard's Unicode text; nothing when it holds none.
bool ReadClipboardText(std::wstring* text);
// Its ANSI text (CF_TEXT), as a program that knows no Unicode reads it; nothing when none.
bool ReadClipboardAnsiText(std::string* text);
bool ClipboardHasFormat(const wchar_t* registeredName);
void ClearClipboard();

// Top-level windows of `pid` with this caption, visible or not.
int CountTopWindows(DWORD pid, const wchar_t* caption);

}  // namespace vossbar::testing
