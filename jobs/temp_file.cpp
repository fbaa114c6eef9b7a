#include "jobs/temp_file.h"

#include <atomic>

namespace vossbar {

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

UniqueHandle CreateTempIn(const std::wstring& folder, std::wstring& tempPath, DWORD flags) {
  // Shared by the job threads, which may make new files at the same time.
  static std::atomic<unsigned> counter{0};
  const unsigned seed = GetTickCount() ^ (GetCurrentProcessId() << 16);
  for (int attempt = 0; attempt < 100; ++attempt) {
    wchar_t name[32];
    wsprintfW(name, L"~vsb%08x.tmp", seed + counter++);
    tempPath = folder + name;
    UniqueHandle file(CreateFileW(tempPath.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                  kNewFileMarks | flags, nullptr));
    if (file) return file;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  tempPath.clear();
  return {};
}

}  // namespace vossbar
