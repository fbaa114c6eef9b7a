#include "jobs/output_volume.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "jobs/paths.h"
#include "win32/ascii_case.h"

namespace vossbar {
namespace {

// The root of the volume that holds `folder`: "C:\", a share's root, or the folder a volume
// is mounted on; empty when the system cannot tell.
std::wstring VolumeRootOf(const std::wstring& folder) {
  // A root is never longer than the path it is taken from, with its closing separator.
  std::vector<wchar_t> root(std::max<std::size_t>(folder.size() + 2, MAX_PATH + 1));
  if (!GetVolumePathNameW(folder.c_str(), root.data(), static_cast<DWORD>(root.size()))) return {};
  return root.data();
}

// The name of the file system on the volume of `root` ("NTFS", "FAT32"); empty when the
// system does not tell.
std::wstring FileSystemOf(const std::wstring& root) {
  wchar_t name[MAX_PATH + 1] = {};
  if (!GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, nullptr, name,
                             MAX_PATH + 1)) {
    return {};
  }
  return name;
}

bool OnFatVolume(const std::wstring& folder) {
  std::wstring root = VolumeRootOf(folder);
  // The extended form is what the job's file calls take; a system that finds no volume for
  // it still finds the one of the plain form.
  if (root.empty()) root = VolumeRootOf(PlainForm(folder));
  return !root.empty() && IsFatFileSystem(FileSystemOf(root));
}

}  // namespace

bool TooLittleRoomFor(const std::wstring& folder, std::uint64_t size) {
  ULARGE_INTEGER available, total;
  if (!GetDiskFreeSpaceExW(folder.c_str(), &available, &total, nullptr)) return false;
  return total.QuadPart != 0 && available.QuadPart < size;
}

bool IsFatFileSystem(std::wstring_view fileSystem) {
  constexpr std::wstring_view kFat = L"FAT";
  if (fileSystem.size() < kFat.size() ||
      !EqualsAsciiNoCase(fileSystem.substr(0, kFat.size()), kFat)) {
    return false;
  }
  const std::wstring_view bits = fileSystem.substr(kFat.size());
  return bits.empty() || bits == L"12" || bits == L"16" || bits == L"32";
}

std::optional<JobEnd> CheckOutputVolume(const std::wstring& target, std::uint64_t outputSize) {
  const std::wstring folder = FolderOf(ExtendedPath(target));
  if (folder.empty()) return std::nullopt;
  // Checked first: no room that could be freed would help.
  if (outputSize > kMaxFatFileSize && OnFatVolume(folder)) return JobEnd::OutputTooLargeForVolume;
  if (TooLittleRoomFor(folder, outputSize)) return JobEnd::DiskFull;
  return std::nullopt;
}

}  // namespace vossbar
