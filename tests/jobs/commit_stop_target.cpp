// The process whose commit the commit-stop test stops: it writes its bytes into a
// replacement of the target named by its argument, flushed, says "commit" to its debugger
// and commits.
#include <windows.h>

#include <cstring>

#include "jobs/replacement_file.h"
#include "win32/late_bound_calls.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  // As the program does before its first job: the file steps are late-bound calls.
  if (vossbar::BindLateBoundCalls(vossbar::CallerMode::AnyMode)) return 6;
  vossbar::ReplacementFile output(argv[1]);
  if (!output.ok()) return 3;
  const std::size_t size = std::wcslen(argv[2]) * sizeof(wchar_t);
  DWORD written = 0;
  if (!WriteFile(output.handle(), argv[2], static_cast<DWORD>(size), &written, nullptr) ||
      written != size || !output.Flush()) {
    return 4;
  }
  OutputDebugStringW(L"commit");
  return output.Commit() ? 0 : 5;
}
