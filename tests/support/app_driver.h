// Drives the real vossbar.exe from a test: starts it, finds its windows and controls,
// reads message boxes, presses buttons, waits for its exit code.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/deadline.h"

namespace vossbar::testing {

using EnvVars = std::vector<std::pair<std::wstring, std::wstring>>;

// A started process; closes its handles (and ends the process if it still runs) when destroyed.
class AppProcess {
 public:
  AppProcess() = default;
  AppProcess(HANDLE process, HANDLE thread, DWORD pid, DWORD firstThreadId)
      : process_(process), thread_(thread), pid_(pid), firstThreadId_(firstThreadId) {}
  AppProcess(AppProcess&& other) noexcept { *this = std::move(other); }
  AppProcess& operator=(AppProcess&& other) noexcept;
  AppProcess(const AppProcess&) = delete;
  AppProcess& operator=(const AppProcess&) = delete;
  ~AppProcess();

  bool started() const { return process_ != nullptr; }
  DWORD pid() const { return pid_; }
  // The thread the process started with: the one that runs the program's windows.
  DWORD firstThreadId() const { return firstThreadId_; }
  HANDLE handle() const { return process_; }

  // Waits for the process to end; false on time-out. `exitCode` receives its exit code.
  bool WaitForExit(DWORD timeoutMs, DWORD* exitCode = nullptr);
  void Kill();

 private:
  HANDLE process_ = nullptr;
  HANDLE thread_ = nullptr;
  DWORD pid_ = 0;
  DWORD firstThreadId_ = 0;
};

// Holds a program's job as a debugger holds a program: the job's threads are stopped, so a
// held job cannot end however fast the machine, while the program's other threads (its
// first runs its windows) go on answering.
class JobThreads {
 public:
  // The job's threads are those `app` starts from now on: a job from the main window. The
  // window checks a job on a thread of its own first: a question between the checks and the
  // job (whether to replace the output, say) keeps that thread out of the ones held.
  explicit JobThreads(const AppProcess& app);
  // The job's threads are all but the program's first: a program started for a command-line
  // job starts no other thread than the job's.
  static JobThreads OfCommandLineJob(const AppProcess& app);
  JobThreads(const JobThreads&) = delete;
  JobThreads& operator=(const JobThreads&) = delete;
  ~JobThreads() { Release(); }  // lets go

  // Waits until the job has a thread (false when none came within kWaitMs) and returns once
  // every thread of the job has stopped, those it starts meanwhile too.
  bool Hold();
  // Lets the held threads run on.
  void Release();

 private:
  JobThreads(DWORD pid, std::vector<DWORD> others) : pid_(pid), others_(std::move(others)) {}
  // Stops the job's threads not held yet; how many there were.
  std::size_t HoldTheRest();

  DWORD pid_;
  std::vector<DWORD> others_;  // the threads that are not the job's
  std::vector<std::pair<DWORD, HANDLE>> held_;
};

// Starts `exe` with `args` (the part of the command line after the quoted program path).
// `env` entries are added to (or replace those of) this process's environment; an entry with an
// empty value removes the variable. An empty `cwd` keeps this process's current directory.
// `processors`, when not 0, is the affinity mask the process runs under from its first
// instruction on (kOneProcessor stands in for a machine of one core).
inline constexpr DWORD_PTR kOneProcessor = 1;
AppProcess StartApp(const std::wstring& exe, const std::wstring& args, const EnvVars& env = {},
                    const std::wstring& cwd = L"", DWORD_PTR processors = 0);

// Calls `done` every `pollMs` until it returns true (true then) or `timeoutMs` has passed
// (false then).
template <typename Predicate>
bool PollUntil(DWORD timeoutMs, Predicate done, DWORD pollMs = 30) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (done()) return true;
    if (GetTickCount() - start >= timeoutMs) return false;
    Sleep(pollMs);
  }
}

// A visible top-level window of the process whose class and caption match (nullptr: any).
// Polls until `timeoutMs` has passed; nullptr then. Captions are read without a message to
// the window, so a busy window costs the poll nothing.
HWND WaitForTopWindow(DWORD pid, const wchar_t* className, const wchar_t* caption,
                      DWORD timeoutMs = kWaitMs);
// Waits until `window` is gone (destroyed); false on time-out.
bool WaitForWindowGone(HWND window, DWORD timeoutMs = kWaitMs);
// Waits until `window`'s thread answers a message sent to it, that is, until it is back in a
// message loop: whatever it was doing before has run, and a window or message box that
// this shows exists. A check that something did not happen is made after this. False when
// the window is gone or did not answer.
bool WaitForWindowThread(HWND window);
// Waits until `window`'s thread has handled what was posted to it before: two answers, since
// a thread answers a sent message before it takes its posted ones, and so answers the second
// only after it has taken those that were waiting at the first. False as WaitForWindowThread.
bool WaitForPostedMessages(HWND window);

// A descendant of `parent` whose class and caption match (nullptr: any), depth first.
HWND FindChild(HWND parent, const wchar_t* className, const wchar_t* caption);

// The text of a control (by WM_GETTEXT, which reaches another process's edit box).
std::wstring WindowText(HWND window);
// The caption of a top-level window, as the system keeps it (no message to the window).
std::wstring Caption(HWND window);
std::wstring ClassName(HWND window);

// A message box is a dialog (#32770); its text sits in the static control 0xFFFF.
std::wstring MessageBoxText(HWND box);
// Waits for the process's next message box and returns its text and window.
struct MessageBoxInfo {
  HWND window = nullptr;
  std::wstring title;
  std::wstring text;
};
MessageBoxInfo WaitForMessageBox(DWORD pid, DWORD timeoutMs = kWaitMs);

// Clicks the button with this caption among the window's descendants; false when none.
// The click is posted (BM_CLICK is sent from here), so a modal loop it starts does not block us.
bool PressButton(HWND window, const wchar_t* caption);
// Closes a message box with the given button id (IDOK, IDCANCEL, ...).
void AnswerMessageBox(HWND box, int buttonId = IDOK);

// Sets the text of an edit box of another process.
void SetControlText(HWND control, const std::wstring& text);

// Replaces the text of an edit box of another process by `text` as a user pastes it: through
// the clipboard, so the box's length limit applies.
void PasteText(HWND control, const std::wstring& text);

// Reads a whole file as bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::wstring& path);
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);
bool FileExists(const std::wstring& path);
// A file of `size` bytes that costs no time to write: zeros, with a few marked bytes at its
// start and its end (a sparse file where the file system has them).
bool WriteLargeFile(const std::wstring& path, unsigned long long size);
// A digest of the whole file (its size and an FNV-1a hash of its bytes); 0 when it cannot be
// read. Equal digests: the file is, as far as a test can tell, unchanged.
unsigned long long FileDigest(const std::wstring& path);

// A fresh empty folder under the system's temporary folder, removed with its files on destruction.
class TempFolder {
 public:
  explicit TempFolder(const std::wstring& prefix = L"vossbar");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::wstring& path() const { return path_; }
  std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }
  // The names of the files in the folder (no . and ..), sorted.
  std::vector<std::wstring> Names() const;

 private:
  std::wstring path_;
};

}  // namespace vossbar::testing
