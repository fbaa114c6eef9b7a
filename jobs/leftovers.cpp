#include "jobs/leftovers.h"

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <optional>
#include <vector>

#include "jobs/file_facts.h"
#include "jobs/temp_file.h"
#include "win32/handles.h"
#include "win32/nt_file.h"

namespace vossbar {
namespace {

constexpr wchar_t kNotesKey[] = L"Software\\vossbar running jobs";

// Whether `key` is volatile: the system refuses a lasting child under a volatile key only.
// A key of this name that some program made lasting would put every note on the disk.
bool IsVolatile(HKEY key) {
  HKEY child = nullptr;
  DWORD disposition = 0;
  const LONG made = RegCreateKeyExW(key, L"volatility probe", 0, nullptr, REG_OPTION_NON_VOLATILE,
                                    KEY_READ, nullptr, &child, &disposition);
  if (made == ERROR_CHILD_MUST_BE_VOLATILE) return true;
  if (made == ERROR_SUCCESS) {
    RegCloseKey(child);
    if (disposition == REG_CREATED_NEW_KEY) RegDeleteKeyW(key, L"volatility probe");
  }
  return false;
}

// The notes' key, made volatile when it is new; nothing when it is not volatile.
HKEY OpenNotesKey() {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kNotesKey, 0, nullptr, REG_OPTION_VOLATILE,
                      KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY, nullptr, &key,
                      &disposition) != ERROR_SUCCESS) {
    return nullptr;
  }
  if (disposition == REG_OPENED_EXISTING_KEY && !IsVolatile(key)) {
    RegCloseKey(key);
    return nullptr;
  }
  return key;
}

bool ProcessRuns(DWORD pid) {
  UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
  return WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

}  // namespace

void RemoveLeftoversIn(const std::wstring& folder, DWORD marks, const JobFiles& spared) {
  if (marks == 0) return;
  WIN32_FIND_DATAW found;
  UniqueFindHandle search(FindFirstFileW((folder + L"~vsb*.tmp").c_str(), &found));
  if (!search.valid()) return;
  const std::optional<FileIdentity> target = IdentityOf(spared.target);
  const std::optional<FileIdentity> input = IdentityOf(spared.input);
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (found.dwFileAttributes & marks) != marks || !IsTempName(found.cFileName)) {
      continue;
    }
    UniqueHandle stale(CreateFileW((folder + found.cFileName).c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                   0, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!stale) continue;
    DWORD attributes = 0;
    const std::optional<FileIdentity> identity = IdentityOf(stale.get(), &attributes);
    if (!identity || identity == target || identity == input || (attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & marks) != marks) {
      continue;
    }
    DeleteOpenFile(stale.get());
  } while (FindNextFileW(search.get(), &found));
}

DWORD MarksKeptIn(const std::wstring& folder) {
  std::wstring probePath;
  UniqueHandle probe = CreateTempIn(folder, probePath, FILE_FLAG_DELETE_ON_CLOSE);
  DWORD kept = 0;
  return probe && IdentityOf(probe.get(), &kept) ? kept & kNewFileMarks : 0;
}

void CleanAfterEndedJobs(const JobFiles& spared) {
  HKEY key = OpenNotesKey();
  if (!key) return;
  std::vector<std::wstring> ended;
  std::vector<wchar_t> folder(32 * 1024 + 1);
  for (DWORD index = 0;; ++index) {
    wchar_t name[64];
    DWORD nameLength = 64;
    DWORD bytes = static_cast<DWORD>((folder.size() - 1) * sizeof(wchar_t));
    DWORD type = 0;
    const LONG result = RegEnumValueW(key, index, name, &nameLength, nullptr, &type,
                                      reinterpret_cast<BYTE*>(folder.data()), &bytes);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result != ERROR_SUCCESS || type != REG_SZ) continue;
    if (ProcessRuns(std::wcstoul(name, nullptr, 10))) continue;
    // The value as written, up to its terminator if it has one.
    const auto written = folder.begin() + bytes / sizeof(wchar_t);
    const std::wstring noted(folder.begin(), std::find(folder.begin(), written, L'\0'));
    if (!noted.empty() && noted.back() == L'\\') RemoveLeftoversIn(noted, MarksKeptIn(noted), spared);
    ended.push_back(name);
  }
  for (const std::wstring& name : ended) RegDeleteValueW(key, name.c_str());
  RegCloseKey(key);
}

// The value's name begins with the process, so that a later job can tell whether this job
// still runs.
JobFolderNote::JobFolderNote(const std::wstring& folder) {
  static std::atomic<unsigned> counter{0};
  wchar_t name[64];
  wsprintfW(name, L"%lu-%lu-%u", GetCurrentProcessId(), GetTickCount(), counter++);
  HKEY key = OpenNotesKey();
  if (!key) return;
  const auto bytes = static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t));
  if (RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()), bytes) ==
      ERROR_SUCCESS) {
    name_ = name;
  }
  RegCloseKey(key);
}

JobFolderNote::~JobFolderNote() {
  if (name_.empty()) return;
  if (HKEY key = OpenNotesKey()) {
    RegDeleteValueW(key, name_.c_str());
    RegCloseKey(key);
  }
}

}  // namespace vossbar
