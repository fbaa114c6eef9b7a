#include "jobs/same_file.h"

#include <windows.h>

#include <optional>
#include <utility>

#include "win32/handles.h"

namespace vossbar {
namespace {

// The volume and the file index of the file at `path`, read without any access to its
// content, so that a file held by another program answers too.
std::optional<std::pair<DWORD, ULONGLONG>> IdentityAt(const std::wstring& path) {
  UniqueHandle file(CreateFileW(path.c_str(), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!file || !GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
  return std::pair{info.dwVolumeSerialNumber,
                   (ULONGLONG{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

}  // namespace

bool NameTheSameFile(const std::wstring& a, const std::wstring& b) {
  const auto first = IdentityAt(a);
  return first && first == IdentityAt(b);
}

}  // namespace vossbar
