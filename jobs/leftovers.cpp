#include "jobs/leftovers.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "jobs/file_facts.h"
#include "jobs/paths.h"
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

// The identities of the files at `paths` that exist.
std::vector<FileIdentity> IdentitiesOf(const std::vector<std::wstring>& paths) {
  std::vector<FileIdentity> identities;
  identities.reserve(paths.size());
  for (const std::wstring& path : paths) {
    if (path.empty()) continue;
    if (const std::optional<FileIdentity> identity = IdentityOf(path)) identities.push_back(*identity);
  }
  return identities;
}

bool ProcessRuns(DWORD pid) {
  UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
  return WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

// What the system may set on a file of ours by itself, at its creation or at a write.
constexpr DWORD kSetBySystem = FILE_ATTRIBUTE_ARCHIVE;

bool LooksOurs(DWORD attributes, DWORD ownLook) {
  return (attributes & ~kSetBySystem) == (ownLook & ~kSetBySystem);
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

// Where the file system has `folder`, wherever its name leads (a link, a junction, a substituted
// or network drive): its volume, and its path below the volume's root as NameOfOpenFile gives
// it, in PathKey's form and without a closing separator.
struct FolderPlace {
  DWORD volume = 0;
  std::wstring pathKey;
};
std::optional<FolderPlace> PlaceOf(const std::wstring& folder) {
  UniqueHandle handle(CreateFileW(ExtendedPath(folder).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  std::wstring name;
  if (!handle || !NameOfOpenFile(handle.get(), name)) return std::nullopt;
  const std::optional<FileIdentity> identity = IdentityOf(handle.get());
  if (!identity) return std::nullopt;
  if (!name.empty() && name.back() == L'\\') name.pop_back();
  return FolderPlace{identity->volume, PathKey(name)};
}

// Whether the open `file`, of `identity`, is the entry `name` of the folder at `place`, and
// not a file that a link of that name leads to: Wine follows a Unix link even where the link
// itself is asked for.
bool IsEntryAt(const FolderPlace& place, HANDLE file, const FileIdentity& identity, const wchar_t* name) {
  std::wstring openName;
  return identity.volume == place.volume && NameOfOpenFile(file, openName) &&
         PathKey(openName) == place.pathKey + L"\\" + PathKey(name);
}

// RemoveLeftoversIn, sparing every file at the paths of `spared` (those that exist once a
// file that looks like a leftover is found), and passing over the cleaning job's own new
// file at `newFile`.
void RemoveLeftoversSparing(const std::wstring& folder, DWORD ownLook, const std::vector<std::wstring>& spared,
                            const std::wstring& newFile) {
  if ((ownLook & kNewFileMarks) == 0) return;
  WIN32_FIND_DATAW found;
  UniqueFindHandle search(FindFirstFileW(ExtendedPath(folder + L"~vsb*.tmp").c_str(), &found));
  if (!search.valid()) return;
  // Looked up once something looks like a leftover: most folders hold none.
  std::optional<std::vector<FileIdentity>> sparedIdentities;
  std::optional<FolderPlace> folderPlace;
  do {
    if (!LooksOurs(found.dwFileAttributes, ownLook) || !IsTempName(found.cFileName)) continue;
    // The job's own new file always looks like a leftover, and no open would get it: seen as
    // a candidate, it would cost a look at each spared file, the thousands of a batch's.
    if (PathKey(folder + found.cFileName) == PathKey(newFile)) continue;
    // Before the candidate is held without sharing, which could keep a spared file from view.
    if (!sparedIdentities) {
      sparedIdentities = IdentitiesOf(spared);
      folderPlace = PlaceOf(folder);
    }
    // No entry of a folder without a place could be told from a file that a link leads to.
    if (!folderPlace) return;
    UniqueHandle stale(CreateFileW(ExtendedPath(folder + found.cFileName).c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                   0, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!stale) continue;
    DWORD attributes = 0;
    const std::optional<FileIdentity> identity = IdentityOf(stale.get(), &attributes);
    if (!identity || !IsEntryAt(*folderPlace, stale.get(), *identity, found.cFileName) ||
        !LooksOurs(attributes, ownLook) ||
        std::find(sparedIdentities->begin(), sparedIdentities->end(), *identity) != sparedIdentities->end()) {
      continue;
    }
    DeleteOpenFile(stale.get());
  } while (FindNextFileW(search.get(), &found));
}

// CleanAfterEndedJobs, sparing every file at the paths of `spared` and passing over `newFile`.
void CleanAfterEndedJobsSparing(const std::vector<std::wstring>& spared, const std::wstring& newFile) {
  HKEY key = OpenNotesKey();
  if (!key) return;
  std::vector<std::wstring> ended;
  // Value names are at most 16,383 characters.
  std::vector<wchar_t> name(16 * 1024);
  for (DWORD index = 0;; ++index) {
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD type = 0, bytes = 0;
    const LONG result =
        RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &type, nullptr, &bytes);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result != ERROR_SUCCESS) continue;
    const std::optional<DWORD> pid = NotingProcess(std::wstring_view(name.data(), nameLength));
    if (pid && ProcessRuns(*pid)) continue;
    const std::wstring folder = pid ? NotedFolder(key, name.data(), type, bytes) : std::wstring();
    if (!folder.empty()) RemoveLeftoversSparing(folder, NewFileAttributesIn(folder), spared, newFile);
    ended.emplace_back(name.data(), nameLength);
  }
  for (const std::wstring& endedName : ended) RegDeleteValueW(key, endedName.c_str());
  RegCloseKey(key);
}

}  // namespace

void RemoveLeftoversIn(const std::wstring& folder, DWORD ownLook, const JobFiles& spared) {
  RemoveLeftoversSparing(folder, ownLook, std::vector<std::wstring>{spared.target, spared.input},
                         spared.newFile);
}

DWORD NewFileAttributesIn(const std::wstring& folder) {
  std::wstring probePath;
  UniqueHandle probe = CreateTempIn(folder, probePath, FILE_FLAG_DELETE_ON_CLOSE);
  DWORD attributes = 0;
  return probe && IdentityOf(probe.get(), &attributes) ? attributes : 0;
}

void CleanAfterEndedJobs(const JobFiles& spared) {
  CleanAfterEndedJobsSparing(std::vector<std::wstring>{spared.target, spared.input}, spared.newFile);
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
  HKEY key = OpenNotesKey();
  if (!key) return;
  const auto bytes = static_cast<DWORD>((plain.size() + 1) * sizeof(wchar_t));
  if (RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(plain.c_str()), bytes) ==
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

BatchCleanUp::BatchCleanUp(std::vector<std::wstring> spared) : spared_(std::move(spared)) {}

void BatchCleanUp::Enter(const std::wstring& folder, HANDLE newFile, const std::wstring& newFilePath) {
  if (!entered_.insert(PathKey(folder)).second) return;
  notes_.emplace_back(folder);
  DWORD ownLook = 0;
  if (IdentityOf(newFile, &ownLook)) RemoveLeftoversSparing(folder, ownLook, spared_, newFilePath);
  if (endedJobsCleaned_) return;
  endedJobsCleaned_ = true;
  CleanAfterEndedJobsSparing(spared_, newFilePath);
}

}  // namespace vossbar
