#include "jobs/file_facts.h"

#include "jobs/paths.h"
#include "win32/handles.h"
#include "win32/nt_file.h"

namespace vossbar {

std::optional<std::uint64_t> QueryFullFileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (path.empty() || !GetFileAttributesExW(ExtendedPath(path).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::nullopt;
  }
  return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

// Two plain queries rather than GetFileInformationByHandle, which also asks for the volume's
// serial number: under Wine that is a round trip to its mount manager (bench/RESULTS.md), and
// a batch of small files looks three times per file.
std::optional<FileStamp> StampOf(HANDLE file) {
  LARGE_INTEGER size;
  FILETIME lastWrite;
  if (!GetFileSizeEx(file, &size) || !GetFileTime(file, nullptr, nullptr, &lastWrite)) return std::nullopt;
  return FileStamp{static_cast<std::uint64_t>(size.QuadPart),
                   (std::uint64_t{lastWrite.dwHighDateTime} << 32) | lastWrite.dwLowDateTime};
}

std::optional<FileIdentity> IdentityOf(HANDLE file, DWORD* attributes) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return std::nullopt;
  if (attributes) *attributes = info.dwFileAttributes;
  return FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

namespace {

// `path` opened for no access at all, so that no other program's way of holding it stands in
// the way.
UniqueHandle OpenToIdentify(const std::wstring& path) {
  return UniqueHandle(CreateFileW(ExtendedPath(path).c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::wstring& path) {
  UniqueHandle file = OpenToIdentify(path);
  return file ? IdentityOf(file.get()) : std::nullopt;
}

std::optional<FileIdentity> IdentityOnVolume(const std::wstring& path, DWORD volume) {
  UniqueHandle file = OpenToIdentify(path);
  const std::optional<std::uint64_t> index = file ? FileIndexOf(file.get()) : std::nullopt;
  if (!index) return std::nullopt;
  return FileIdentity{volume, static_cast<DWORD>(*index >> 32), static_cast<DWORD>(*index)};
}

bool AreFolderAttributes(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFolder(const std::wstring& path) {
  return AreFolderAttributes(GetFileAttributesW(ExtendedPath(path).c_str()));
}

}  // namespace vossbar
