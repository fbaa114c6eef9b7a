// Where a batch's time per small file goes, in the real 32-bit code under Wine: makes a folder
// of COUNT random files of KIB KiB, then times the batch's two phases (PrepareBatch, CarryOutBatch)
// and, over the same files, the steps a file's job is made of, each on its own. Prints
// milliseconds per file. Not a test: the figures depend on the machine and its load.
// Usage: batch_steps [COUNT [KIB [des|rc4]]]   (default 300 64 des)
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "jobs/batch_job.h"
#include "jobs/file_facts.h"
#include "jobs/paths.h"
#include "jobs/replacement_file.h"
#include "jobs/temp_file.h"
#include "win32/late_bound_calls.h"
#include "win32/nt_file.h"

namespace {

using vossbar::BatchJob;

double NowMs() {
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::wstring MakeFolder() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  wchar_t name[64];
  wsprintfW(name, L"batch-steps-%lu\\", GetCurrentProcessId());
  const std::wstring folder = std::wstring(temp) + name;
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

void WriteInputs(const std::wstring& folder, int count, int kib) {
  std::vector<unsigned char> bytes(static_cast<std::size_t>(kib) * 1024);
  unsigned seed = 12345;
  for (int i = 0; i < count; ++i) {
    for (unsigned char& b : bytes) b = static_cast<unsigned char>((seed = seed * 1103515245 + 12345) >> 16);
    wchar_t name[32];
    wsprintfW(name, L"in%05d.bin", i);
    HANDLE file = CreateFileW((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  }
}

void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      SetFileAttributesW((folder + found.cFileName).c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW((folder + found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(folder.c_str());
}

void Report(const char* what, double ms, std::size_t count) {
  std::printf("  %-36s %8.3f ms/file\n", what, ms / static_cast<double>(count));
}

// Runs `step` once per file of the batch and reports its mean.
template <typename Step>
void TimeStep(const char* what, const BatchJob& batch, Step step) {
  const double start = NowMs();
  for (const vossbar::BatchFile& file : batch.files) step(file);
  Report(what, NowMs() - start, batch.files.size());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (vossbar::BindLateBoundCalls(vossbar::CallerMode::AnyMode)) return 1;
  const int count = argc > 1 ? _wtoi(argv[1]) : 300;
  const int kib = argc > 2 ? _wtoi(argv[2]) : 64;
  const bool rc4 = argc > 3 && std::wstring(argv[3]) == L"rc4";
  const std::wstring folder = MakeFolder();
  WriteInputs(folder, count, kib);

  BatchJob batch;
  batch.job.action = vossbar::JobAction::Encrypt;
  batch.job.method = rc4 ? vossbar::CipherMethod::Rc4 : vossbar::CipherMethod::Des;
  batch.job.password = L"bench password 1";
  vossbar::JobProgress progress;
  std::printf("%d files of %d KiB, %s\n", count, kib, rc4 ? "rc4" : "des");

  double start = NowMs();
  vossbar::PrepareBatch(batch, {folder}, progress);
  Report("PrepareBatch (list and checks)", NowMs() - start, batch.files.size());
  start = NowMs();
  vossbar::CarryOutBatch(batch, progress);
  Report("CarryOutBatch (the jobs)", NowMs() - start, batch.files.size());
  const vossbar::BatchCounts counts = vossbar::CountBatch(batch);
  std::printf("  written %zu, failed %zu\n", counts.written, counts.failed);

  // The steps alone, now that the outputs exist as they do when a batch replaces them.
  vossbar::FileJob job = batch.job;
  TimeStep("CheckFileJob", batch, [&](const vossbar::BatchFile& file) {
    job.inputPath = file.input;
    job.outputPath = file.output;
    vossbar::CheckFileJob(job);
  });
  TimeStep("CanReplace", batch, [](const vossbar::BatchFile& file) { vossbar::CanReplace(file.output); });
  TimeStep("ReplacementFile made and dropped", batch,
           [](const vossbar::BatchFile& file) { vossbar::ReplacementFile(file.output, file.input); });
  TimeStep("ReplacementFile made and flushed", batch, [](const vossbar::BatchFile& file) {
    vossbar::ReplacementFile output(file.output, file.input);
    output.Flush();
  });
  TimeStep("QueryFullFileSize", batch,
           [](const vossbar::BatchFile& file) { vossbar::QueryFullFileSize(file.input); });
  TimeStep("FullPath", batch, [](const vossbar::BatchFile& file) { vossbar::FullPath(file.output); });
  TimeStep("IdentityOf(path)", batch, [](const vossbar::BatchFile& file) { vossbar::IdentityOf(file.input); });
  // The system calls of a file's job, one kind at a time.
  std::vector<unsigned char> piece(static_cast<std::size_t>(kib) * 1024);
  TimeStep("open input, stamp, read, close", batch, [&](const vossbar::BatchFile& file) {
    HANDLE input = CreateFileW(file.input.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    vossbar::StampOf(input);
    DWORD read = 0;
    ReadFile(input, piece.data(), static_cast<DWORD>(piece.size()), &read, nullptr);
    CloseHandle(input);
  });
  TimeStep("temp file made, written, deleted", batch, [&](const vossbar::BatchFile&) {
    std::wstring path;
    vossbar::UniqueHandle temp = vossbar::CreateTempIn(folder, path, FILE_FLAG_DELETE_ON_CLOSE);
    DWORD written = 0;
    WriteFile(temp.get(), piece.data(), static_cast<DWORD>(piece.size()), &written, nullptr);
  });
  TimeStep("temp file made, written, flushed", batch, [&](const vossbar::BatchFile&) {
    std::wstring path;
    vossbar::UniqueHandle temp = vossbar::CreateTempIn(folder, path, FILE_FLAG_DELETE_ON_CLOSE);
    DWORD written = 0;
    WriteFile(temp.get(), piece.data(), static_cast<DWORD>(piece.size()), &written, nullptr);
    FlushFileBuffers(temp.get());
  });
  TimeStep("temp file made, renamed, attributes", batch, [&](const vossbar::BatchFile& file) {
    std::wstring path;
    vossbar::UniqueHandle temp = vossbar::CreateTempIn(folder, path);
    vossbar::RenameOpenFile(temp.get(), file.output);
    vossbar::SetOpenFileAttributes(temp.get(), 0);
  });
  RemoveTree(folder);
  return counts.written == batch.files.size() ? 0 : 1;
}
