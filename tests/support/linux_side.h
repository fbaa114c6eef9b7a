// Changes to a file made from the Linux side under Wine, past the share mode a job holds
// the file with: what no Windows program could do while the job reads it.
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

// Starts the Unix program `program` (its Windows path, "Z:\\bin\\sh") with the command line
// `line`, its own name first. Wine starts a Unix program without a handle to wait on: the
// caller watches for what it does.
inline bool StartOnLinuxSide(const wchar_t* program, std::wstring line) {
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
  if (!StartOnLinuxSide(L"Z:\\bin\\sh", wide)) return false;
  return PollUntil(kWaitMs, done, 1);
}

// Gives the file `size` bytes from the Linux side (cut short, or zeros appended), past the
// share mode the job holds it with. Wine starts a Unix program without a handle to wait on,
// so the file is watched until it has its new size. False when that cannot be done.
inline bool ResizeFromOutside(const std::wstring& path, std::uint64_t size) {
  const std::string unix = UnixPath(path);
  if (unix.empty()) return false;
  const std::wstring line = L"truncate -s " + std::to_wstring(size) + L" \"" +
                           std::wstring(unix.begin(), unix.end()) + L"\"";
  if (!StartOnLinuxSide(L"Z:\\usr\\bin\\truncate", line)) return false;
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
  const std::wstring line = L"dd if=/dev/urandom bs=4096 count=1 conv=notrunc seek=" +
                           std::to_wstring(offset / 4096) + L" of=\"" +
                           std::wstring(unix.begin(), unix.end()) + L"\"";
  if (!StartOnLinuxSide(L"Z:\\usr\\bin\\dd", line)) return false;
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

}  // namespace vossbar::testing
