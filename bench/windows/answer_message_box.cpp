// For bench/jobs.sh: waits for the message box with which a command-line job of vossbar.exe
// ends, reads the program's peak memory as Windows counts it, presses OK and prints
//   <success|failure> peak-private-MiB peak-working-set-MiB
// Prints "ready" first, once it is watching. Usage: answer_message_box [time-out in seconds,
// default 600].
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "resources/texts.h"
#include "tests/support/app_driver.h"

namespace vt = vossbar::testing;

namespace {

struct Found {
  HWND box = nullptr;
};

// A visible message box of any process, with the program's title and its text filled in.
BOOL CALLBACK FindBox(HWND window, LPARAM parameter) {
  if (!IsWindowVisible(window) || vt::ClassName(window) != L"#32770" ||
      vt::WindowText(window) != vossbar::texts::kMessageTitle ||
      vt::MessageBoxText(window).empty()) {
    return TRUE;
  }
  reinterpret_cast<Found*>(parameter)->box = window;
  return FALSE;
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const DWORD timeoutMs = (argc > 1 ? std::atoi(argv[1]) : 600) * 1000;
  const DWORD start = GetTickCount();
  std::printf("ready\n");  // the caller starts the job once it reads this
  std::fflush(stdout);
  Found found;
  while (EnumWindows(FindBox, reinterpret_cast<LPARAM>(&found)), found.box == nullptr) {
    if (GetTickCount() - start > timeoutMs) {
      std::printf("timeout 0 0\n");
      return 1;
    }
    Sleep(5);
  }
  DWORD pid = 0;
  GetWindowThreadProcessId(found.box, &pid);
  PROCESS_MEMORY_COUNTERS memory = {};
  memory.cb = sizeof memory;
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  const bool measured = process && GetProcessMemoryInfo(process, &memory, sizeof memory);
  if (process) CloseHandle(process);
  const std::wstring text = vt::MessageBoxText(found.box);
  vt::AnswerMessageBox(found.box, IDOK);
  const bool success = StartsWith(text, vossbar::texts::kEncryptSucceeded) ||
                       StartsWith(text, vossbar::texts::kDecryptSucceeded);
  std::printf("%s %.1f %.1f\n", success ? "success" : "failure",
              measured ? memory.PeakPagefileUsage / 1048576.0 : 0.0,
              measured ? memory.PeakWorkingSetSize / 1048576.0 : 0.0);
  return success ? 0 : 1;
}
