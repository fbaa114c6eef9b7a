// The process whose removal the removal-stop test stops: it encrypts its input into its output
// by the file job, which deletes the original once the encrypted file is proven. It runs on
// one processor, so that one thread makes every read of the pass and of the read-back and its
// debugger sees each; it says "job" to its debugger just before the job.
// Usage: removal_stop_target des|rc4 PASSWORD INPUT OUTPUT
#include <windows.h>

#include <string>

#include "jobs/file_job.h"
#include "win32/late_bound_calls.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) return 2;
  // As the program does before its first job: the file steps are late-bound calls.
  if (vossbar::BindLateBoundCalls(vossbar::CallerMode::AnyMode)) return 6;
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) ||
      !SetProcessAffinityMask(GetCurrentProcess(), process & (~process + 1))) {
    return 7;
  }
  vossbar::FileJob job;
  job.method = std::wstring(argv[1]) == L"rc4" ? vossbar::CipherMethod::Rc4 : vossbar::CipherMethod::Des;
  job.password = argv[2];
  job.inputPath = argv[3];
  job.outputPath = argv[4];
  job.deleteOriginal = true;
  OutputDebugStringW(L"job");
  const vossbar::JobResult result = vossbar::CarryOutFileJob(job);
  if (!result.written()) return 3;
  return result.original == vossbar::OriginalEnd::Deleted ? 0 : 4;
}
