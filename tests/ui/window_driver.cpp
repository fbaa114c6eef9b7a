#include "tests/ui/window_driver.h"

#include <vector>

#include "resources/texts.h"
#include "tests/support/program_run.h"
#include "ui/main_window_units.h"

namespace vossbar::testing {

RunningWindow StartMainWindow(const std::wstring& exe, const std::wstring& args,
                              DWORD_PTR processors) {
  RunningWindow running;
  running.app = StartApp(exe, args, {}, L"", processors);
  if (!running.app.started()) return running;
  running.main = WaitForTopWindow(running.app.pid(), kMainWindowClass, texts::kMainWindowCaption);
  if (running.main) running.thread = GetWindowThreadProcessId(running.main, nullptr);
  return running;
}

namespace {

std::wstring ReadBoxText(HWND box) {
  std::wstring text = MessageBoxText(box);
  PollUntil(kWaitMs, [&] {
    text = MessageBoxText(box);
    return !text.empty();
  });
  return text;
}

bool IsReplaceQuestion(const std::wstring& text) {
  return text.rfind(texts::kReplaceQuestionBefore, 0) == 0 &&
         (text.find(texts::kReplaceQuestionAfter) != std::wstring::npos ||
          text.find(texts::kReplaceInputUncheckedAfter) != std::wstring::npos);
}

}  // namespace

// A cancelled second entry and "否" end the job at once; every other answer leads on to a
// box that comes. The next click, a posted message, is taken only when this one has been
// handled to its end.
WindowJobRun RunWindowJob(const RunningWindow& w, int button, const JobAnswers& answers) {
  constexpr DWORD kJobDeadlineMs = 120000;
  WindowJobRun run;
  PostMessageW(w.Unit(button), BM_CLICK, 0, 0);
  for (;;) {
    HWND dialog = WaitForTopWindow(w.app.pid(), L"#32770", nullptr, kJobDeadlineMs);
    if (!dialog) return run;
    bool goesOn = true;
    if (std::wstring label = PasswordPromptLabel(dialog); !label.empty()) {
      run.prompts.push_back(label);
      goesOn = answers.passwordAgain.has_value();
      if (goesOn) SetControlText(FindChild(dialog, L"Edit", nullptr), *answers.passwordAgain);
      PressButton(dialog, goesOn ? texts::kOk : texts::kCancel);
    } else if (const std::wstring text = ReadBoxText(dialog); IsReplaceQuestion(text)) {
      run.questions.push_back(text);
      goesOn = answers.replace;
      AnswerMessageBox(dialog, goesOn ? IDYES : IDNO);
    } else if (text == texts::kDecryptByRc4Anyway) {
      run.questions.push_back(text);
      goesOn = answers.rc4Anyway;
      AnswerMessageBox(dialog, goesOn ? IDYES : IDNO);
    } else if (text.rfind(texts::kDeleteOriginalsBefore, 0) == 0) {
      run.questions.push_back(text);
      goesOn = answers.deleteOriginals;
      AnswerMessageBox(dialog, goesOn ? IDYES : IDNO);
    } else {
      run.outcome = text;
      AnswerMessageBox(dialog);
      goesOn = false;
    }
    WaitForWindowGone(dialog);
    if (!goesOn) return run;
  }
}

HWND FocusOf(DWORD thread) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

HWND ActiveWindowOf(DWORD thread) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(thread, &info) ? info.hwndActive : nullptr;
}

void PostKey(HWND target, WPARAM key) {
  const UINT scan = MapVirtualKeyW(static_cast<UINT>(key), 0);
  PostMessageW(target, WM_KEYDOWN, key, 1 | (scan << 16));
  PostMessageW(target, WM_KEYUP, key, 1 | (scan << 16) | (1u << 30) | (1u << 31));
}

void TypeKeys(std::initializer_list<WORD> down, std::initializer_list<WORD> up) {
  std::vector<INPUT> inputs;
  for (WORD key : down) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    inputs.push_back(input);
  }
  for (WORD key : up) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(input);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

bool BringToFront(HWND window) {
  const DWORD thread = GetWindowThreadProcessId(window, nullptr);
  return PollUntil(kWaitMs, [&] {
    if (GetForegroundWindow() != window) SetForegroundWindow(window);
    return GetForegroundWindow() == window && ActiveWindowOf(thread) == window;
  });
}

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, kWaitMs, &result);
  return static_cast<LRESULT>(result);
}

bool IsChecked(HWND button) { return Send(button, BM_GETCHECK) == BST_CHECKED; }

RECT RectIn(HWND parent, HWND child) {
  RECT rect = {};
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

namespace {
// The clipboard's text in `format` (CF_UNICODETEXT or CF_TEXT); false when it holds none.
template <typename Text>
bool ReadClipboard(UINT format, Text* text) {
  bool found = false;
  // Another program may hold the clipboard for a moment.
  PollUntil(kWaitMs, [&] { return OpenClipboard(nullptr) != FALSE; });
  if (HANDLE data = GetClipboardData(format)) {
    if (auto* chars = static_cast<const typename Text::value_type*>(GlobalLock(data))) {
      *text = chars;
      found = true;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return found;
}
}  // namespace

bool ReadClipboardText(std::wstring* text) { return ReadClipboard(CF_UNICODETEXT, text); }

bool ReadClipboardAnsiText(std::string* text) { return ReadClipboard(CF_TEXT, text); }

bool ClipboardHasFormat(const wchar_t* registeredName) {
  return IsClipboardFormatAvailable(RegisterClipboardFormatW(registeredName)) != FALSE;
}

void ClearClipboard() {
  if (!PollUntil(kWaitMs, [] { return OpenClipboard(nullptr) != FALSE; })) return;
  EmptyClipboard();
  CloseClipboard();
}

namespace {
struct CountQuery {
  DWORD pid;
  const wchar_t* caption;
  int count = 0;
};
BOOL CALLBACK CountWindow(HWND window, LPARAM param) {
  auto* query = reinterpret_cast<CountQuery*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid == query->pid && Caption(window) == query->caption) ++query->count;
  return TRUE;
}
}  // namespace

int CountTopWindows(DWORD pid, const wchar_t* caption) {
  CountQuery query{pid, caption};
  EnumWindows(CountWindow, reinterpret_cast<LPARAM>(&query));
  return query.count;
}

}  // namespace vossbar::testing
