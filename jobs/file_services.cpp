#include "jobs/file_services.h"

#include <string_view>

namespace vossbar {
namespace {

// The folder of `target`, with its closing separator; empty when it has none.
std::wstring FolderOf(const std::wstring& target) {
  const std::wstring full = FullPath(target);
  const std::size_t slash = full.find_last_of(L"\\/");
  if (slash == std::wstring::npos || slash + 1 == full.size()) return {};
  return full.substr(0, slash + 1);
}

// The names CreateTempIn gives: "~vsb", eight lower-case hexadecimal digits, ".tmp".
bool IsTempName(std::wstring_view name) {
  constexpr std::wstring_view kPrefix = L"~vsb", kSuffix = L".tmp";
  constexpr std::size_t kDigits = 8;
  if (name.size() != kPrefix.size() + kDigits + kSuffix.size() ||
      name.substr(0, kPrefix.size()) != kPrefix || name.substr(name.size() - kSuffix.size()) != kSuffix) {
    return false;
  }
  return name.substr(kPrefix.size(), kDigits).find_first_not_of(L"0123456789abcdef") ==
         std::wstring_view::npos;
}

// Deletes the new files of jobs that never ended (a killed process, a machine switched off):
// they may hold decrypted data, and nothing else would ever remove them. A running job holds
// its own without sharing, so only a file that can be opened for deletion without sharing is
// stale.
void RemoveStaleTempFiles(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  UniqueFindHandle search(FindFirstFileW((folder + L"~vsb*.tmp").c_str(), &found));
  if (!search.valid()) return;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !IsTempName(found.cFileName)) {
      continue;
    }
    UniqueHandle stale(CreateFileW((folder + found.cFileName).c_str(), DELETE, 0, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  } while (FindNextFileW(search.get(), &found));
}

// A new file in `folder`, open for writing with no sharing; its path goes to `tempPath`.
// Hidden, and marked temporary, while it is written: it is no file of the user's until it
// takes the target's place.
UniqueHandle CreateTempIn(const std::wstring& folder, std::wstring& tempPath) {
  static unsigned counter = 0;
  const unsigned seed = GetTickCount() ^ (GetCurrentProcessId() << 16);
  for (int attempt = 0; attempt < 100; ++attempt) {
    wchar_t name[32];
    wsprintfW(name, L"~vsb%08x.tmp", seed + counter++);
    tempPath = folder + name;
    UniqueHandle file(CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY, nullptr));
    if (file) return file;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  tempPath.clear();
  return {};
}

}  // namespace

std::wstring FullPath(const std::wstring& path) {
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return {};
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return {};
  full.resize(length);
  return full;
}

ReplacementFile::ReplacementFile(const std::wstring& target) : target_(target) {
  if (target.empty()) return;
  // A read-only file or a directory is never replaced (the file system would let a rename
  // replace a read-only file on some systems, and a directory is no place for the bytes).
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
    return;
  }
  const std::wstring folder = FolderOf(target);
  if (folder.empty()) return;
  RemoveStaleTempFiles(folder);
  file_ = CreateTempIn(folder, tempPath_);
}

ReplacementFile::~ReplacementFile() {
  if (tempPath_.empty()) return;
  file_.reset();
  DeleteFileW(tempPath_.c_str());
}

bool ReplacementFile::Flush() { return file_ && FlushFileBuffers(file_.get()); }

bool ReplacementFile::Commit() {
  bool ok = Flush();
  ok = file_.reset() && ok;
  // The output is a file like any other once it is in the target's place.
  ok = ok && SetFileAttributesW(tempPath_.c_str(), FILE_ATTRIBUTE_NORMAL);
  ok = ok && MoveFileExW(tempPath_.c_str(), target_.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) DeleteFileW(tempPath_.c_str());
  tempPath_.clear();  // the target now, or gone
  return ok;
}

std::optional<std::uint64_t> QueryFullFileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (path.empty() || !GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::nullopt;
  }
  return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

}  // namespace vossbar
