#include "jobs/file_services.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <cwchar>
#include <new>
#include <string_view>
#include <vector>

namespace vossbar {
namespace {

// The folder of `target`, with its closing separator; empty when it has none.
std::wstring FolderOf(const std::wstring& target) {
  const std::wstring full = FullPath(target);
  const std::size_t slash = full.find_last_of(L"\\/");
  if (slash == std::wstring::npos || slash + 1 == full.size()) return {};
  return full.substr(0, slash + 1);
}

// Handle-based deletion, attribute change and rename: ntdll has had them since the first NT,
// while kernel32 wraps them only from Vista on (SetFileInformationByHandle). Acting on the
// open handle leaves no moment in which another program could take or remove the file
// between a check or a close and the step itself.
class NtFileCalls {
 public:
  NtFileCalls() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (!ntdll) return;
    setInformation_ = Function<SetInformationFn>(ntdll, "NtSetInformationFile");
    toNtPath_ = Function<ToNtPathFn>(ntdll, "RtlDosPathNameToNtPathName_U");
    freeString_ = Function<FreeStringFn>(ntdll, "RtlFreeUnicodeString");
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

  // Gives the open file the name `path`, replacing a file there.
  bool RenameOver(HANDLE file, const std::wstring& path) const {
    if (!toNtPath_ || !freeString_) return false;
    NtString ntPath{};
    if (!toNtPath_(path.c_str(), &ntPath, nullptr, nullptr)) return false;
    bool renamed = false;
    try {
      std::vector<std::uint8_t> buffer(offsetof(Rename, name) + ntPath.length + sizeof(wchar_t));
      auto* rename = reinterpret_cast<Rename*>(buffer.data());
      rename->replaceIfExists = TRUE;
      rename->nameBytes = ntPath.length;
      std::memcpy(rename->name, ntPath.buffer, ntPath.length);
      renamed = Set(file, rename, static_cast<ULONG>(buffer.size()), kRenameClass);
    } catch (const std::bad_alloc&) {
    }
    freeString_(&ntPath);
    return renamed;
  }

  bool available() const { return setInformation_ && toNtPath_ && freeString_; }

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
  // FILE_INFORMATION_CLASS values
  static constexpr int kBasicClass = 4, kRenameClass = 10, kDispositionClass = 13;

  using SetInformationFn = LONG(WINAPI*)(HANDLE, IoStatus*, void*, ULONG, int);
  using ToNtPathFn = BOOLEAN(WINAPI*)(PCWSTR, NtString*, PWSTR*, void*);
  using FreeStringFn = void(WINAPI*)(NtString*);

  template <typename Fn>
  static Fn Function(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  }

  bool Set(HANDLE file, void* information, ULONG size, int informationClass) const {
    IoStatus status{};
    return setInformation_ && setInformation_(file, &status, information, size, informationClass) >= 0;
  }

  SetInformationFn setInformation_ = nullptr;
  ToNtPathFn toNtPath_ = nullptr;
  FreeStringFn freeString_ = nullptr;
};

const NtFileCalls& Nt() {
  static const NtFileCalls calls;
  return calls;
}

// Marks an open file for deletion: it goes when its last handle closes. False where the
// system cannot do it by handle; the file then stays.
bool DeleteOpenFile(HANDLE file) { return Nt().Delete(file); }

// The names CreateTempIn gives: "~vsb", eight lower-case hexadecimal digits, ".tmp".
bool IsTempName(std::wstring_view name) {
  constexpr std::wstring_view kPrefix = L"~vsb", kSuffix = L".tmp";
  constexpr std::size_t kDigits = 8;
  if (name.size() != kPrefix.size() + kDigits + kSuffix.size() ||
      name.substr(0, kPrefix.size()) != kPrefix || name.substr(name.size() - kSuffix.size()) != kSuffix) {
    return false;
  }
  return name.substr(kPrefix.size(), kDigits).find_first_not_of(L"0123456789abcdef") ==
         std::wstring_view::npos;
}

// The marks CreateTempIn sets on a new file at its creation; it keeps them until it takes
// the target's place. Not every file system keeps both (FAT and Wine drop the temporary
// one): what a new file of our own shows right after its creation is what a leftover in
// that folder still shows.
constexpr DWORD kNewFileMarks = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY;

// Which file a handle refers to, whatever name led to it (short names, links, case).
struct FileIdentity {
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> IdentityOf(HANDLE file, DWORD* attributes = nullptr) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return std::nullopt;
  if (attributes) *attributes = info.dwFileAttributes;
  return FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

// The identity of an existing file or folder at `path`, opened for no access at all, so
// that no other program's way of holding it stands in the way.
std::optional<FileIdentity> IdentityOf(const std::wstring& path) {
  UniqueHandle file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file ? IdentityOf(file.get()) : std::nullopt;
}

// Deletes the new files of jobs that never ended (a killed process, a machine switched off):
// they may hold decrypted data, and nothing else would ever remove them. Only what is
// provably such a file goes: a temporary name and every one of the creation `marks` that
// the folder's file system keeps, seen on the open file itself, and never `target`. With no
// marks kept nothing is provable and nothing goes. A running job holds its new file, and
// its input, without delete sharing, so neither can be opened here for deletion.
void RemoveStaleTempFiles(const std::wstring& folder, DWORD marks, const std::wstring& target) {
  if (marks == 0) return;
  WIN32_FIND_DATAW found;
  UniqueFindHandle search(FindFirstFileW((folder + L"~vsb*.tmp").c_str(), &found));
  if (!search.valid()) return;
  const std::optional<FileIdentity> spared = IdentityOf(target);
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
    if (!identity || identity == spared || (attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & marks) != marks) {
      continue;
    }
    DeleteOpenFile(stale.get());
  } while (FindNextFileW(search.get(), &found));
}

// Whether a target with `attributes` (INVALID_FILE_ATTRIBUTES: none there) is never replaced:
// a read-only file (the file system would let a rename replace one on some systems) or a
// directory (no place for the bytes).
bool NeverReplaced(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0;
}

// A new file in `folder`, open for writing with no sharing; its path goes to `tempPath`.
// Hidden, and marked temporary, while it is written: it is no file of the user's until it
// takes the target's place. `flags` are added to the creation's.
UniqueHandle CreateTempIn(const std::wstring& folder, std::wstring& tempPath, DWORD flags = 0) {
  static unsigned counter = 0;
  const unsigned seed = GetTickCount() ^ (GetCurrentProcessId() << 16);
  for (int attempt = 0; attempt < 100; ++attempt) {
    wchar_t name[32];
    wsprintfW(name, L"~vsb%08x.tmp", seed + counter++);
    tempPath = folder + name;
    UniqueHandle file(CreateFileW(tempPath.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                  kNewFileMarks | flags, nullptr));
    if (file) return file;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  tempPath.clear();
  return {};
}

// The creation marks that the file system of `folder` keeps, read off a new file of our own
// that is gone again at once.
DWORD MarksKeptIn(const std::wstring& folder) {
  std::wstring probePath;
  UniqueHandle probe = CreateTempIn(folder, probePath, FILE_FLAG_DELETE_ON_CLOSE);
  DWORD kept = 0;
  return probe && IdentityOf(probe.get(), &kept) ? kept & kNewFileMarks : 0;
}

// Where this user's jobs have new files now: a volatile key of the user's registry (held in
// memory only, gone at logoff, never written to the disk), one value per job, named by its
// process, holding its output folder. A killed job's value stays behind, and the next job,
// into whatever folder, cleans the folder it names: a leftover need not wait for the next job
// into that same folder. Only such folders are cleaned, by the rule of any clean-up.
namespace job_folders {

constexpr wchar_t kKey[] = L"Software\\vossbar running jobs";

HKEY OpenKey() {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_VOLATILE,
                      KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return nullptr;
  }
  return key;
}

// Records `folder` under a new name, the process first, so that a later job can tell whether
// the job still runs; the name, empty when nothing could be recorded.
std::wstring Record(const std::wstring& folder) {
  static std::atomic<unsigned> counter{0};
  wchar_t name[64];
  wsprintfW(name, L"%lu-%lu-%u", GetCurrentProcessId(), GetTickCount(), counter++);
  HKEY key = OpenKey();
  if (!key) return {};
  const auto bytes = static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t));
  const bool recorded = RegSetValueExW(key, name, 0, REG_SZ,
                                       reinterpret_cast<const BYTE*>(folder.c_str()), bytes) ==
                        ERROR_SUCCESS;
  RegCloseKey(key);
  return recorded ? name : L"";
}

void Forget(const std::wstring& name) {
  if (name.empty()) return;
  if (HKEY key = OpenKey()) {
    RegDeleteValueW(key, name.c_str());
    RegCloseKey(key);
  }
}

bool ProcessRuns(DWORD pid) {
  UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
  return WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

// Cleans the folders of the recorded jobs whose process has ended, and forgets them.
void CleanAfterEndedJobs() {
  HKEY key = OpenKey();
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
    const std::wstring recorded(folder.begin(), std::find(folder.begin(), written, L'\0'));
    if (!recorded.empty() && recorded.back() == L'\\') {
      RemoveStaleTempFiles(recorded, MarksKeptIn(recorded), L"");
    }
    ended.push_back(name);
  }
  for (const std::wstring& name : ended) RegDeleteValueW(key, name.c_str());
  RegCloseKey(key);
}

}  // namespace job_folders

}  // namespace

std::wstring FullPath(const std::wstring& path) {
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return {};
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return {};
  full.resize(length);
  return full;
}

std::optional<FileStamp> StampOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return std::nullopt;
  return FileStamp{(std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow,
                   (std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                       info.ftLastWriteTime.dwLowDateTime};
}

bool CanReplace(const std::wstring& target) {
  if (target.empty()) return false;
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (NeverReplaced(attributes)) return false;
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    // What the replacing move needs of the target: delete access, which a program that
    // holds the file without delete sharing refuses.
    UniqueHandle replaced(CreateFileW(target.c_str(), DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!replaced) return false;
  }
  const std::wstring folder = FolderOf(target);
  std::wstring probePath;
  return !folder.empty() && CreateTempIn(folder, probePath, FILE_FLAG_DELETE_ON_CLOSE).valid();
}

ReplacementFile::ReplacementFile(const std::wstring& target) : target_(target) {
  if (target.empty() || NeverReplaced(GetFileAttributesW(target.c_str()))) return;
  const std::wstring folder = FolderOf(target);
  if (folder.empty()) return;
  file_ = CreateTempIn(folder, tempPath_);
  if (!file_) return;
  record_ = job_folders::Record(folder);
  DWORD kept = 0;
  if (IdentityOf(file_.get(), &kept)) RemoveStaleTempFiles(folder, kept & kNewFileMarks, target);
  job_folders::CleanAfterEndedJobs();
}

ReplacementFile::~ReplacementFile() {
  if (!tempPath_.empty()) {
    file_.reset();
    DeleteFileW(tempPath_.c_str());
  }
  job_folders::Forget(record_);
}

bool ReplacementFile::Flush() { return file_ && FlushFileBuffers(file_.get()); }

bool ReplacementFile::Commit() {
  bool ok = Flush();
  if (ok && Nt().available()) {
    // Held open without sharing up to and through the move: no other job's clean-up can
    // open the file, and nothing can take its place, between its last byte and the move.
    // The output is a file like any other once it is in the target's place.
    ok = Nt().SetAttributes(file_.get(), FILE_ATTRIBUTE_NORMAL) &&
         Nt().RenameOver(file_.get(), target_);
  } else if (ok) {
    ok = file_.reset() && SetFileAttributesW(tempPath_.c_str(), FILE_ATTRIBUTE_NORMAL) &&
         MoveFileExW(tempPath_.c_str(), target_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  }
  file_.reset();
  if (!ok) DeleteFileW(tempPath_.c_str());
  tempPath_.clear();  // the target now, or gone
  return ok;
}

std::optional<std::uint64_t> QueryFullFileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (path.empty() || !GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::nullopt;
  }
  return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

}  // namespace vossbar
