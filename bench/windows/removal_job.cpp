// For bench/jobs.sh: one encryption through the file job the window runs, with or without the
// deletion of its original (the proof first: the encrypted file read back from the disk and
// deciphered). Prints how the job ended and what became of the original; exit code 0 when
// the file was written and, with `delete`, the original deleted.
// Usage: removal_job des|rc4 INPUT OUTPUT keep|delete
#include <windows.h>

#include <cstdio>
#include <string>

#include "jobs/file_job.h"
#include "win32/late_bound_calls.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: removal_job des|rc4 INPUT OUTPUT keep|delete\n");
    return 2;
  }
  if (vossbar::BindLateBoundCalls(vossbar::CallerMode::AnyMode)) return 1;
  vossbar::FileJob job;
  job.action = vossbar::JobAction::Encrypt;
  job.method = std::wstring(argv[1]) == L"rc4" ? vossbar::CipherMethod::Rc4 : vossbar::CipherMethod::Des;
  job.inputPath = argv[2];
  job.outputPath = argv[3];
  job.password = L"bench password 1";
  job.deleteOriginal = std::wstring(argv[4]) == L"delete";
  const vossbar::JobResult result = vossbar::CarryOutFileJob(job);
  const bool deleted = result.original == vossbar::OriginalEnd::Deleted;
  std::printf("end %d, original %s\n", static_cast<int>(result.end),
              !result.original ? "kept (not asked)" : deleted ? "deleted" : "kept");
  return result.written() && (!job.deleteOriginal || deleted) ? 0 : 1;
}
