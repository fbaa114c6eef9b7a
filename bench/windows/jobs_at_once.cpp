// How a batch of small files goes with several files' jobs at once, in the real 32-bit code
// under Wine: one measurement a run, over FOLDER, which is to hold the batch's inputs alone
// (bench/jobs.sh copies them there afresh for every run: under Wine each new name reads its
// whole folder, so every earlier output there would slow the next run).
//   steps  the file steps of a job without any cipher, AT_ONCE files at a time: the input opened
//          and read, a hidden new file made beside it, written, flushed, moved onto the output's
//          name by its handle, given a user file's attributes, closed
//   batch  the batch itself: PrepareBatch (the list and the checks), then CarryOutBatch with
//          AT_ONCE files' jobs at once
// AT_ONCE 0 is FileJobsAtOnce's count for this process. Prints milliseconds per file; not a
// test: the figures depend on the machine and its load.
// Usage: jobs_at_once steps|batch AT_ONCE des|rc4 FOLDER
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "jobs/batch_job.h"
#include "jobs/file_facts.h"
#include "jobs/paths.h"
#include "jobs/temp_file.h"
#include "jobs/thread_runner.h"
#include "win32/handles.h"
#include "win32/late_bound_calls.h"
#include "win32/nt_file.h"

namespace {

double NowMs() {
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The files of `folder`, by name, as a batch would take them.
std::vector<std::wstring> FilesIn(const std::wstring& folder) {
  std::vector<std::wstring> files;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(vossbar::ExtendedForm(vossbar::JoinPath(folder, L"*")).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return files;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(vossbar::JoinPath(folder, found.cFileName));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return files;
}

// One file's steps, the cipher left out: false when one fails.
bool FileSteps(const std::wstring& input, std::vector<unsigned char>& buffer) {
  const vossbar::UniqueHandle in(CreateFileW(vossbar::ExtendedPath(input).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                             nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!in) return false;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(in.get(), &size)) return false;
  buffer.resize(static_cast<std::size_t>(size.QuadPart));
  DWORD read = 0;
  if (!buffer.empty() && !ReadFile(in.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
    return false;
  }
  std::wstring tempPath;
  const std::wstring folder = vossbar::FolderOf(vossbar::ExtendedPath(input));
  const vossbar::UniqueHandle out = vossbar::CreateTempIn(folder, tempPath);
  if (!out) return false;
  DWORD written = 0;
  return WriteFile(out.get(), buffer.data(), read, &written, nullptr) && FlushFileBuffers(out.get()) &&
         vossbar::RenameOpenFile(out.get(), vossbar::ExtendedPath(input + L".vsb")) &&
         vossbar::SetOpenFileAttributes(out.get(), 0);
}

struct Steps {
  const std::vector<std::wstring>& files;
  std::atomic<std::size_t> failed{0};
};

// The files' steps, `atOnce` files at a time, each file taken in its turn.
std::size_t TimeSteps(const std::vector<std::wstring>& files, std::size_t atOnce, double& ms) {
  Steps steps{files};
  const vossbar::Win32ThreadRunner runner(atOnce, 256 << 10);
  const double start = NowMs();
  runner.Run(
      files.size(),
      [](void* context, std::size_t k) {
        auto& steps = *static_cast<Steps*>(context);
        std::vector<unsigned char> buffer;
        if (!FileSteps(steps.files[k], buffer)) ++steps.failed;
      },
      &steps);
  ms = NowMs() - start;
  return steps.failed.load();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 5 || (std::wstring(argv[1]) != L"steps" && std::wstring(argv[1]) != L"batch")) {
    std::fprintf(stderr, "usage: jobs_at_once steps|batch AT_ONCE des|rc4 FOLDER\n");
    return 2;
  }
  if (vossbar::BindLateBoundCalls(vossbar::CallerMode::AnyMode)) return 1;
  const bool steps = std::wstring(argv[1]) == L"steps";
  const std::size_t processors = vossbar::ProcessorsOfProcess();
  vossbar::BatchJob batch;
  batch.job.action = vossbar::JobAction::Encrypt;
  batch.job.method = std::wstring(argv[3]) == L"rc4" ? vossbar::CipherMethod::Rc4 : vossbar::CipherMethod::Des;
  batch.job.password = L"bench password 1";
  const std::wstring folder = vossbar::LongPath(argv[4]);
  const std::vector<std::wstring> files = FilesIn(folder);
  if (files.empty()) {
    std::fprintf(stderr, "no files in the folder\n");
    return 1;
  }
  const auto given = static_cast<std::size_t>(_wtoi(argv[2]));
  std::size_t atOnce = given;
  if (atOnce == 0) {
    const std::uint64_t size = vossbar::QueryFullFileSize(files.front()).value_or(0);
    atOnce = vossbar::FileJobsAtOnce(batch.job, size, processors);
  }
  double ms = 0;
  if (steps) {
    const std::size_t failed = TimeSteps(files, atOnce, ms);
    std::printf("steps %zu at once on %zu processors: %zu files, %.3f ms per file%s\n", atOnce, processors,
                files.size(), ms / static_cast<double>(files.size()), failed ? ", SOME FAILED" : "");
    return failed ? 1 : 0;
  }
  vossbar::JobProgress listing, running;
  double start = NowMs();
  vossbar::PrepareBatch(batch, {folder}, listing);
  const double prepareMs = NowMs() - start;
  start = NowMs();
  vossbar::CarryOutBatch(batch, running, given);
  ms = NowMs() - start;
  const vossbar::BatchCounts counts = vossbar::CountBatch(batch);
  std::printf("batch %zu at once on %zu processors: %zu files, %.3f ms per file (checks %.3f, jobs %.3f)%s\n",
              atOnce, processors, batch.files.size(),
              (prepareMs + ms) / static_cast<double>(batch.files.size()),
              prepareMs / static_cast<double>(batch.files.size()), ms / static_cast<double>(batch.files.size()),
              counts.written == batch.files.size() ? "" : ", SOME NOT WRITTEN");
  return counts.written == batch.files.size() ? 0 : 1;
}
