#include "jobs/leftovers.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "jobs/file_facts.h"
#include "jobs/paths.h"
#include "jobs/temp_file.h"
#include "win32/handles.h"
#include "win32/nt_file.h"

namespace vossbar {
namespace {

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

// What the system may set on a file of ours by itself, at its creation or at a write.
constexpr DWORD kSetBySystem = FILE_ATTRIBUTE_ARCHIVE;

bool LooksOurs(DWORD attributes, DWORD ownLook) {
  return (attributes & ~kSetBySystem) == (ownLook & ~kSetBySystem);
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

}  // namespace

void RemoveLeftoversIn(const std::wstring& folder, DWORD ownLook, const SparedFiles& spared) {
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
    if (PathKey(folder + found.cFileName) == PathKey(spared.newFile)) continue;
    // Before the candidate is held without sharing, which could keep a spared file from view.
    if (!sparedIdentities) {
      sparedIdentities = IdentitiesOf(spared.paths);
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

DWORD NewFileAttributesIn(const std::wstring& folder) {
  std::wstring probePath;
  UniqueHandle probe = CreateTempIn(folder, probePath, FILE_FLAG_DELETE_ON_CLOSE);
  DWORD attributes = 0;
  return probe && IdentityOf(probe.get(), &attributes) ? attributes : 0;
}

}  // namespace vossbar
