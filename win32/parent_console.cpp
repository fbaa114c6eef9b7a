#include "win32/parent_console.h"

#include <windows.h>

#include <string>

#include "win32/handles.h"

namespace vossbar {
namespace {

std::wstring WithConsoleLineBreaks(std::wstring_view text) {
  std::wstring lines;
  for (wchar_t c : text) {
    if (c == L'\n' && (lines.empty() || lines.back() != L'\r')) lines += L'\r';
    lines += c;
  }
  return lines + L"\r\n";
}

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return GetConsoleMode(handle, &mode) != FALSE;
}

bool WriteAll(HANDLE file, const std::string& bytes) {
  DWORD written = 0;
  return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

// The bytes a reader of this console (or, without one, a program of this system) takes
// the text in.
std::string InConsoleCodePage(const std::wstring& text) {
  const UINT codePage = GetConsoleOutputCP() ? GetConsoleOutputCP() : GetACP();
  const int size = static_cast<int>(text.size());
  const int needed = WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr,
                                         nullptr);
  std::string bytes(needed > 0 ? needed : 0, '\0');
  WideCharToMultiByte(codePage, 0, text.data(), size, bytes.data(), needed, nullptr, nullptr);
  return bytes;
}

bool WriteTo(HANDLE handle, const std::wstring& text) {
  if (IsConsole(handle)) {
    DWORD written = 0;
    return WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written,
                         nullptr) != FALSE;
  }
  return WriteAll(handle, InConsoleCodePage(text));
}

// The standard handle the starter handed over for `stream`, as it was before the first write
// attached to a console, which may set the standard handles to it: a window program gets
// standard handles only when its starter hands some over, as a redirection does.
HANDLE HandedOver(ConsoleStream stream) {
  static const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  static const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  return stream == ConsoleStream::Error ? error : output;
}

bool IsUsable(HANDLE handle) {
  return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

bool WriteToParentConsole(std::wstring_view text, ConsoleStream stream) {
  const std::wstring lines = WithConsoleLineBreaks(text);
  const HANDLE handedOver = HandedOver(stream);
  const bool attached = AttachConsole(ATTACH_PARENT_PROCESS) != FALSE ||
                        GetLastError() == ERROR_ACCESS_DENIED;  // attached already
  if (IsUsable(handedOver)) return WriteTo(handedOver, lines);
  if (!attached) return false;
  UniqueHandle console(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   0, nullptr));
  return console && WriteTo(console.get(), lines);
}

}  // namespace vossbar
