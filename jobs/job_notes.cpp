#include "jobs/job_notes.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "jobs/paths.h"
#include "win32/handles.h"

namespace vossbar {
namespace {

constexpr wchar_t kNotesKey[] = L"Software\\vossbar running jobs";

// A key that RegCreateKeyExW opened or made; none when `result` is a failure.
struct CreatedKey {
  LONG result;
  UniqueRegKey key;
  bool isNew;
};
CreatedKey CreateKey(HKEY parent, const wchar_t* name, DWORD options, REGSAM access) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  const LONG result = RegCreateKeyExW(parent, name, 0, nullptr, options, access, nullptr, &key, &disposition);
  if (result != ERROR_SUCCESS) return {result, UniqueRegKey(), false};
  return {result, UniqueRegKey(key), disposition == REG_CREATED_NEW_KEY};
}

// Whether `key` is volatile: the system refuses a lasting child under a volatile key only.
// A key of this name that some program made lasting would put every note on the disk.
bool IsVolatile(HKEY key) {
  CreatedKey child = CreateKey(key, L"volatility probe", REG_OPTION_NON_VOLATILE, KEY_READ);
  if (child.result == ERROR_CHILD_MUST_BE_VOLATILE) return true;
  child.key.reset();
  if (child.isNew) RegDeleteKeyW(key, L"volatility probe");
  return false;
}

// The notes' key, made volatile when it is new; none when it is not volatile.
UniqueRegKey OpenNotesKey() {
  CreatedKey notes = CreateKey(HKEY_CURRENT_USER, kNotesKey, REG_OPTION_VOLATILE,
                               KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY);
  if (!notes.key || (!notes.isNew && !IsVolatile(notes.key.get()))) return UniqueRegKey();
  return std::move(notes.key);
}

bool ProcessRuns(DWORD pid) {
  UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
  return WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

// One step of a folder path: a name without the characters that no name holds, and not
// ending in a dot or a space, which the Win32 path layer would cut off (so "." and ".." too).
bool IsPlainStep(std::wstring_view step) {
  if (step.empty() || step.back() == L'.' || step.back() == L' ') return false;
  for (const wchar_t c : step) {
    if (c < 32 || std::wstring_view(L"<>:\"/\\|?*").find(c) != std::wstring_view::npos) return false;
  }
  return true;
}

// Whether `steps`, each ended by a backslash, are `least` or more plain steps.
bool ArePlainSteps(std::wstring_view steps, std::size_t least) {
  std::size_t count = 0;
  while (!steps.empty()) {
    const std::size_t end = steps.find(L'\\');
    if (end == std::wstring_view::npos || !IsPlainStep(steps.substr(0, end))) return false;
    steps.remove_prefix(end + 1);
    ++count;
  }
  return count >= least;
}

// The form JobFolderNote notes; see there.
bool IsNotableFolder(std::wstring_view folder) {
  if (folder.size() > MAX_PATH || folder.empty() || folder.back() != L'\\') return false;
  const auto isLetter = [](wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); };
  if (folder.size() >= 3 && isLetter(folder[0]) && folder.substr(1, 2) == L":\\") {
    return ArePlainSteps(folder.substr(3), 1);
  }
  // A share: server and share name, then at least one folder below.
  return folder.substr(0, 2) == L"\\\\" && ArePlainSteps(folder.substr(2), 3);
}

// The folder a note holds when the value is exactly what JobFolderNote writes: a string of
// a notable folder and its one terminator. Empty for any other value.
std::wstring NotedFolder(HKEY key, const wchar_t* name, DWORD type, DWORD bytes) {
  constexpr DWORD kMostBytes = (MAX_PATH + 1) * sizeof(wchar_t);
  if (type != REG_SZ || bytes % sizeof(wchar_t) != 0 || bytes < 2 * sizeof(wchar_t) || bytes > kMostBytes) {
    return {};
  }
  wchar_t value[MAX_PATH + 1];
  DWORD read = bytes;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &read) != ERROR_SUCCESS ||
      type != REG_SZ || read != bytes) {
    return {};
  }
  const std::wstring_view written(value, bytes / sizeof(wchar_t));
  if (written.back() != L'\0') return {};
  const std::wstring_view folder = written.substr(0, written.size() - 1);
  if (folder.find(L'\0') != std::wstring_view::npos || !IsNotableFolder(folder)) return {};
  return std::wstring(folder);
}

// A number as %lu prints it: decimal digits, no leading zero, at most 32 bits.
std::optional<DWORD> PrintedNumber(std::wstring_view digits) {
  if (digits.empty() || digits.size() > 10 || (digits[0] == L'0' && digits.size() > 1)) return std::nullopt;
  std::uint64_t value = 0;
  for (const wchar_t c : digits) {
    if (c < L'0' || c > L'9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - L'0');
  }
  if (value > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<DWORD>(value);
}

// The process whose job wrote the note named `name`, when the name is exactly of the form
// JobFolderNote gives it; nothing for any other name, which no process's end could tell.
std::optional<DWORD> NotingProcess(std::wstring_view name) {
  const std::size_t first = name.find(L'-');
  const std::size_t second = first == std::wstring_view::npos ? first : name.find(L'-', first + 1);
  if (second == std::wstring_view::npos) return std::nullopt;
  const std::optional<DWORD> pid = PrintedNumber(name.substr(0, first));
  if (!pid || *pid == 0 || !PrintedNumber(name.substr(first + 1, second - first - 1)) ||
      !PrintedNumber(name.substr(second + 1))) {
    return std::nullopt;
  }
  return pid;
}

}  // namespace

void CleanAfterEndedJobs(const SparedFiles& spared) {
  const UniqueRegKey key = OpenNotesKey();
  if (!key) return;
  std::vector<std::wstring> ended;
  // Value names are at most 16,383 characters.
  std::vector<wchar_t> name(16 * 1024);
  for (DWORD index = 0;; ++index) {
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD type = 0, bytes = 0;
    const LONG result =
        RegEnumValueW(key.get(), index, name.data(), &nameLength, nullptr, &type, nullptr, &bytes);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result != ERROR_SUCCESS) continue;
    const std::optional<DWORD> pid = NotingProcess(std::wstring_view(name.data(), nameLength));
    if (pid && ProcessRuns(*pid)) continue;
    const std::wstring folder = pid ? NotedFolder(key.get(), name.data(), type, bytes) : std::wstring();
    if (!folder.empty()) RemoveLeftoversIn(folder, NewFileAttributesIn(folder), spared);
    ended.emplace_back(name.data(), nameLength);
  }
  for (const std::wstring& endedName : ended) RegDeleteValueW(key.get(), endedName.c_str());
}

// The value's name begins with the process, so that a later job can tell whether this job
// still runs.
JobFolderNote::JobFolderNote(const std::wstring& folder) {
  static std::atomic<unsigned> counter{0};
  wchar_t name[64];
  wsprintfW(name, L"%lu-%lu-%u", GetCurrentProcessId(), GetTickCount(), counter++);
  // Noted as the user reads it, whatever form the job's file calls give it.
  const std::wstring plain = PlainForm(folder);
  if (!IsNotableFolder(plain)) return;
  const UniqueRegKey key = OpenNotesKey();
  if (!key) return;
  const auto bytes = static_cast<DWORD>((plain.size() + 1) * sizeof(wchar_t));
  if (RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(plain.c_str()), bytes) ==
      ERROR_SUCCESS) {
    name_ = name;
  }
}

JobFolderNote::~JobFolderNote() {
  if (name_.empty()) return;
  if (const UniqueRegKey key = OpenNotesKey()) RegDeleteValueW(key.get(), name_.c_str());
}

}  // namespace vossbar
