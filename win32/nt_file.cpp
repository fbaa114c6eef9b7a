#include "win32/nt_file.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "win32/late_bound_calls.h"

namespace vossbar {

struct NtIoStatus {
  LONG_PTR status;
  ULONG_PTR information;
};
struct NtCountedString {
  USHORT length;  // in bytes
  USHORT capacity;
  PWSTR buffer;
};

namespace {

struct Disposition {
  BOOLEAN deleteFile;
};
struct Basic {
  LARGE_INTEGER creation, lastAccess, lastWrite, change;
  ULONG attributes;
};
struct Rename {
  BOOLEAN replaceIfExists;
  HANDLE rootDirectory;
  ULONG nameBytes;
  WCHAR name[1];
};
struct Name {
  ULONG nameBytes;
  WCHAR name[1];
};
// FILE_INFORMATION_CLASS values
constexpr int kBasicClass = 4, kInternalClass = 6, kNameClass = 9, kRenameClass = 10, kDispositionClass = 13;

bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

// The status of a failure becomes the Windows error the caller reads, as kernel32's own
// wrappers do: a sharing violation, a full disk and a denied access each stay what they are.
bool FailWithStatus(LONG status) { return Fail(dyn::RtlNtStatusToDosError(status)); }

bool Set(HANDLE file, void* information, ULONG size, int informationClass) {
  NtIoStatus status{};
  const LONG result = dyn::NtSetInformationFile(file, &status, information, size, informationClass);
  return result >= 0 || FailWithStatus(result);
}

}  // namespace

bool DeleteOpenFile(HANDLE file) {
  Disposition disposition{TRUE};
  return Set(file, &disposition, sizeof disposition, kDispositionClass);
}

// Times of 0 stay as they are; attributes of 0 would too, hence FILE_ATTRIBUTE_NORMAL.
bool SetOpenFileAttributes(HANDLE file, DWORD attributes) {
  Basic basic{};
  basic.attributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
  return Set(file, &basic, sizeof basic, kBasicClass);
}

std::optional<std::uint64_t> FileIndexOf(HANDLE file) {
  NtIoStatus status{};
  LARGE_INTEGER index{};
  if (dyn::NtQueryInformationFile(file, &status, &index, sizeof index, kInternalClass) < 0) return std::nullopt;
  return static_cast<std::uint64_t>(index.QuadPart);
}

bool RenameOpenFile(HANDLE file, const std::wstring& path, FileAtName atName) {
  NtCountedString ntPath{};
  if (!dyn::RtlDosPathNameToNtPathName_U(path.c_str(), &ntPath, nullptr, nullptr)) return Fail(ERROR_INVALID_NAME);
  bool renamed = false;
  try {
    std::vector<std::uint8_t> buffer(offsetof(Rename, name) + ntPath.length + sizeof(wchar_t));
    auto* rename = reinterpret_cast<Rename*>(buffer.data());
    rename->replaceIfExists = atName == FileAtName::Replace;
    rename->nameBytes = ntPath.length;
    std::memcpy(rename->name, ntPath.buffer, ntPath.length);
    renamed = Set(file, rename, static_cast<ULONG>(buffer.size()), kRenameClass);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  }
  const DWORD error = GetLastError();
  dyn::RtlFreeUnicodeString(&ntPath);
  SetLastError(error);
  return renamed;
}

bool NameOfOpenFile(HANDLE file, std::wstring& name) {
  try {
    // Room for the longest name a counted string holds: no second call for the size.
    std::vector<ULONG> buffer((offsetof(Name, name) + 0x10000) / sizeof(ULONG));
    auto* info = reinterpret_cast<Name*>(buffer.data());
    const auto size = static_cast<ULONG>(buffer.size() * sizeof(ULONG));
    NtIoStatus status{};
    const LONG result = dyn::NtQueryInformationFile(file, &status, info, size, kNameClass);
    if (result < 0) return FailWithStatus(result);
    if (info->nameBytes % sizeof(wchar_t) != 0 || info->nameBytes > size - offsetof(Name, name)) {
      return Fail(ERROR_INVALID_DATA);
    }
    name.assign(info->name, info->nameBytes / sizeof(wchar_t));
    return true;
  } catch (const std::bad_alloc&) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}

}  // namespace vossbar
