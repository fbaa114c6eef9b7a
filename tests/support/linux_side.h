// Changes to files made from the Linux side under Wine, what no Windows program could do: past
// the share mode a job holds a file with while it reads it, or a Unix link.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "tests/support/app_driver.h"

namespace vossbar::testing {

// The Unix path of a file, where Wine tells it; empty on Windows itself.
inline std::string UnixPath(const std::wstring& path) {
  using Convert = char*(__cdecl*)(const wchar_t*);
  const auto convert = reinterpret_cast<Convert>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  char* unix = convert ? convert(path.c_str()) : nullptr;
  if (!unix) return {};
  std::string result = unix;
  HeapFree(GetProcessHeap(), 0, unix);
  return result;
}

// Starts `program` (a Windows path to a Unix program) with the command `line`; false when it
// does not start. Wine gives no handle to wait on for a Unix program: the caller watches for
// what it does.
inline bool StartFromOutside(const wchar_t* program, std::wstring line) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// A Unix path (UTF-8) in double quotes for a command line.
inline std::wstring QuotedUnixPath(const std::string& unix) {
  const int size = static_cast<int>(unix.size());
  std::wstring wide(unix.size(), L'\0');
  wide.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, unix.data(), size, wide.data(), size)));
  return L"\"" + wide + L"\"";
}

// Runs `script` (UTF-8, with single quotes only) by the Linux side's shell in the Unix folder
// of `folder`, and waits until `done` says it has had its effect. False when it cannot be run
// or has no effect in time. The command line is split as Windows splits one.
template <typename Done>
bool RunShellInFolder(const std::wstring& folder, const std::string& script, Done done) {
  const std::string unix = UnixPath(folder);
  if (unix.empty() || unix.find('\'') != std::string::npos || script.find('"') != std::string::npos) {
    return false;
  }
  const std::string line = "sh -c \"cd '" + unix + "' && " + script + "\"";
  std::wstring wide(line.size(), L'\0');
  wide.resize(MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), wide.data(),
                                  static_cast<int>(wide.size())));
  if (!StartFromOutside(L"Z:\\bin\\sh", wide)) return false;
  return PollUntil(kWaitMs, done, 1);
}

// Gives the file `size` bytes from the Linux side (cut short, or zeros appended), past the
// share mode the job holds it with. Wine starts a Unix program without a handle to wait on,
// so the file is watched until it has its new size. False when that cannot be done.
inline bool ResizeFromOutside(const std::wstring& path, std::uint64_t size) {
  const std::string unix = UnixPath(path);
  if (unix.empty()) return false;
  if (!StartFromOutside(L"Z:\\usr\\bin\\truncate",
                        L"truncate -s " + std::to_wstring(size) + L" " + QuotedUnixPath(unix))) {
    return false;
  }
  return PollUntil(kWaitMs, [&] {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    return GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) &&
           ((std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow) == size;
  }, 1);
}

// Overwrites 4 KiB at `offset` with random bytes from the Linux side, keeping the size: the
// change that only the last-write time can tell. The file is watched until the bytes are in.
inline bool OverwriteFromOutside(const std::wstring& path, std::uint64_t offset) {
  const std::string unix = UnixPath(path);
  if (unix.empty() || offset % 4096 != 0) return false;
  if (!StartFromOutside(L"Z:\\usr\\bin\\dd", L"dd if=/dev/urandom bs=4096 count=1 conv=notrunc seek=" +
                                                   std::to_wstring(offset / 4096) + L" of=" +
                                                   QuotedUnixPath(unix))) {
    return false;
  }
  return PollUntil(kWaitMs, [&] {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::string bytes(4096, '\0');
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    DWORD got = 0;
    const bool read = SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
                      ReadFile(file, bytes.data(), 4096, &got, nullptr) && got == 4096;
    CloseHandle(file);
    return read && bytes != std::string(4096, '\0');
  }, 1);
}

// Whether the file at `path` is listed in its folder: a link whose target is gone is
// listed still, where an open or an attribute query would follow it.
inline bool Listed(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

// A Unix symbolic link at `link` to `target`, made from the Linux side (what a Windows
// program needs a right for) and removed from there with the object: Wine follows such a
// link even where a Windows program asks to open a link itself, so a delete through Wine
// would remove the target. ok() once the link is listed in its folder.
class OutsideLink {
 public:
  OutsideLink(const std::wstring& link, const std::wstring& target) : link_(link) {
    const std::string unixLink = UnixPath(link), unixTarget = UnixPath(target);
    ok_ = !unixLink.empty() && !unixTarget.empty() &&
          StartFromOutside(L"Z:\\usr\\bin\\ln", L"ln -s " + QuotedUnixPath(unixTarget) + L" " +
                                                 QuotedUnixPath(unixLink)) &&
          PollUntil(kWaitMs, [&] { return Listed(link_); }, 1);
  }
  OutsideLink(const OutsideLink&) = delete;
  OutsideLink& operator=(const OutsideLink&) = delete;
  ~OutsideLink() {
    const std::string unixLink = UnixPath(link_);
    if (!unixLink.empty() && StartFromOutside(L"Z:\\usr\\bin\\rm", L"rm -f " + QuotedUnixPath(unixLink))) {
      PollUntil(kWaitMs, [&] { return !Listed(link_); }, 1);
    }
  }
  bool ok() const { return ok_; }

 private:
  std::wstring link_;
  bool ok_ = false;
};

}  // namespace vossbar::testing
