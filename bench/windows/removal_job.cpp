// For bench/jobs.sh: one encryption through the file job the window runs, with or without the
// deletion of its original (the proof first: the encrypted file read back from the disk and
// deciphered). Prints how the job ended and what became of the original; exit code 0 when
// the file was written and, with `delete`, the original deleted.
// With `delete` it also prints where the job's time went, as its progress shows it (a job
// that deletes counts its input twice: the pass, then the read-back; ProgressBytes): the pass,
// the flush and the commit up to the read-back's first piece, the read-back from there, and
// the rest (the comparison, the deletion of the original, the job's end), in seconds.
// Usage: removal_job des|rc4 INPUT OUTPUT keep|delete
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "jobs/file_job.h"
#include "win32/late_bound_calls.h"

namespace {

// The moments the watcher saw the job's count pass, in seconds from the job's start.
struct Watch {
  vossbar::JobProgress progress;
  std::uint64_t inputSize = 0;
  LARGE_INTEGER frequency{}, start{};
  std::atomic<bool> over{false};
  double passDone = 0, readBackBegun = 0, readBackDone = 0;

  double Seconds() const {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
  }
};

// Looks every millisecond or so: the phases last tenths of seconds.
DWORD WINAPI WatchJob(void* context) {
  Watch& watch = *static_cast<Watch*>(context);
  while (!watch.over.load()) {
    const std::uint64_t done = watch.progress.Done(), size = watch.inputSize;
    if (size > 0 && watch.passDone == 0 && done >= size) watch.passDone = watch.Seconds();
    if (size > 0 && watch.readBackBegun == 0 && done > size) watch.readBackBegun = watch.Seconds();
    if (size > 0 && watch.readBackDone == 0 && done >= 2 * size) watch.readBackDone = watch.Seconds();
    Sleep(1);
  }
  return 0;
}

std::uint64_t SizeOf(const wchar_t* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return 0;
  return std::uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
}

}  // namespace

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
  Watch watch;
  watch.inputSize = SizeOf(argv[2]);
  QueryPerformanceFrequency(&watch.frequency);
  QueryPerformanceCounter(&watch.start);
  // Both jobs watched alike, so that the watcher's cost falls on both.
  HANDLE watcher = CreateThread(nullptr, 0, WatchJob, &watch, 0, nullptr);
  const vossbar::JobResult result = vossbar::CarryOutFileJob(job, &watch.progress);
  const double end = watch.Seconds();
  watch.over.store(true);
  if (watcher) {
    WaitForSingleObject(watcher, INFINITE);
    CloseHandle(watcher);
  }
  const bool deleted = result.original == vossbar::OriginalEnd::Deleted;
  std::printf("end %d, original %s\n", static_cast<int>(result.end),
              !result.original ? "kept (not asked)" : deleted ? "deleted" : "kept");
  if (job.deleteOriginal && watch.readBackDone > 0) {
    std::printf("phases: pass %.3f flush-commit %.3f read-back %.3f rest %.3f\n", watch.passDone,
                watch.readBackBegun - watch.passDone, watch.readBackDone - watch.readBackBegun,
                end - watch.readBackDone);
  }
  return result.written() && (!job.deleteOriginal || deleted) ? 0 : 1;
}
