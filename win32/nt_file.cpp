#include "win32/nt_file.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace vossbar {
namespace {

class NtFileCalls {
 public:
  NtFileCalls() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (!ntdll) return;
    setInformation_ = Function<InformationFn>(ntdll, "NtSetInformationFile");
    queryInformation_ = Function<InformationFn>(ntdll, "NtQueryInformationFile");
    toNtPath_ = Function<ToNtPathFn>(ntdll, "RtlDosPathNameToNtPathName_U");
    freeString_ = Function<FreeStringFn>(ntdll, "RtlFreeUnicodeString");
    toWin32Error_ = Function<ToWin32ErrorFn>(ntdll, "RtlNtStatusToDosError");
  }

  bool Delete(HANDLE file) const {
    Disposition disposition{TRUE};
    return Set(file, &disposition, sizeof disposition, kDispositionClass);
  }

  // Times of 0 stay as they are; attributes of 0 would too, hence FILE_ATTRIBUTE_NORMAL.
  bool SetAttributes(HANDLE file, DWORD attributes) const {
    Basic basic{};
    basic.attributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
    return Set(file, &basic, sizeof basic, kBasicClass);
  }

  std::optional<std::uint64_t> FileIndex(HANDLE file) const {
    if (!queryInformation_) return std::nullopt;
    IoStatus status{};
    LARGE_INTEGER index{};
    if (queryInformation_(file, &status, &index, sizeof index, kInternalClass) < 0) return std::nullopt;
    return static_cast<std::uint64_t>(index.QuadPart);
  }

  bool RenameTo(HANDLE file, const std::wstring& path, FileAtName atName) const {
    if (!toNtPath_ || !freeString_) return Fail(ERROR_PROC_NOT_FOUND);
    NtString ntPath{};
    if (!toNtPath_(path.c_str(), &ntPath, nullptr, nullptr)) return Fail(ERROR_INVALID_NAME);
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
    freeString_(&ntPath);
    SetLastError(error);
    return renamed;
  }

  bool NameOf(HANDLE file, std::wstring& name) const {
    if (!queryInformation_) return Fail(ERROR_PROC_NOT_FOUND);
    try {
      // Room for the longest name a counted string holds: no second call for the size.
      std::vector<ULONG> buffer((offsetof(Name, name) + 0x10000) / sizeof(ULONG));
      auto* info = reinterpret_cast<Name*>(buffer.data());
      const auto size = static_cast<ULONG>(buffer.size() * sizeof(ULONG));
      IoStatus status{};
      const LONG result = queryInformation_(file, &status, info, size, kNameClass);
      if (result < 0) return Fail(toWin32Error_ ? toWin32Error_(result) : ERROR_GEN_FAILURE);
      if (info->nameBytes % sizeof(wchar_t) != 0 || info->nameBytes > size - offsetof(Name, name)) {
        return Fail(ERROR_INVALID_DATA);
      }
      name.assign(info->name, info->nameBytes / sizeof(wchar_t));
      return true;
    } catch (const std::bad_alloc&) {
      return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
  }

 private:
  struct IoStatus {
    LONG_PTR status;
    ULONG_PTR information;
  };
  struct NtString {
    USHORT length;  // in bytes
    USHORT capacity;
    PWSTR buffer;
  };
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
  static constexpr int kBasicClass = 4, kInternalClass = 6, kNameClass = 9, kRenameClass = 10, kDispositionClass = 13;

  // NtSetInformationFile and NtQueryInformationFile
  using InformationFn = LONG(WINAPI*)(HANDLE, IoStatus*, void*, ULONG, int);
  using ToNtPathFn = BOOLEAN(WINAPI*)(PCWSTR, NtString*, PWSTR*, void*);
  using FreeStringFn = void(WINAPI*)(NtString*);
  using ToWin32ErrorFn = ULONG(WINAPI*)(LONG);

  template <typename Fn>
  static Fn Function(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  }

  static bool Fail(DWORD error) {
    SetLastError(error);
    return false;
  }

  // The status of a failure becomes the Windows error the caller reads, as kernel32's own
  // wrappers do: a sharing violation, a full disk and a denied access each stay what they are.
  bool Set(HANDLE file, void* information, ULONG size, int informationClass) const {
    if (!setInformation_) return Fail(ERROR_PROC_NOT_FOUND);
    IoStatus status{};
    const LONG result = setInformation_(file, &status, information, size, informationClass);
    if (result >= 0) return true;
    return Fail(toWin32Error_ ? toWin32Error_(result) : ERROR_GEN_FAILURE);
  }

  InformationFn setInformation_ = nullptr;
  InformationFn queryInformation_ = nullptr;
  ToNtPathFn toNtPath_ = nullptr;
  FreeStringFn freeString_ = nullptr;
  ToWin32ErrorFn toWin32Error_ = nullptr;
};

const NtFileCalls& Nt() {
  static const NtFileCalls calls;
  return calls;
}

}  // namespace

bool DeleteOpenFile(HANDLE file) { return Nt().Delete(file); }

bool SetOpenFileAttributes(HANDLE file, DWORD attributes) {
  return Nt().SetAttributes(file, attributes);
}

std::optional<std::uint64_t> FileIndexOf(HANDLE file) { return Nt().FileIndex(file); }

bool RenameOpenFile(HANDLE file, const std::wstring& path, FileAtName atName) {
  return Nt().RenameTo(file, path, atName);
}

bool NameOfOpenFile(HANDLE file, std::wstring& name) { return Nt().NameOf(file, name); }

}  // namespace vossbar
