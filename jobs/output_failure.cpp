#include "jobs/output_failure.h"

#include <windows.h>

#include "jobs/file_facts.h"
#include "jobs/output_volume.h"
#include "jobs/paths.h"
#include "jobs/replacement_file.h"
#include "jobs/temp_file.h"

namespace vossbar {
namespace {

// Another program has the file open without letting it be deleted, which its replacement
// needs.
bool HeldByAnotherProgram(const std::wstring& target) {
  if (OpensForReplacement(target)) return false;
  const DWORD error = GetLastError();
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// The new file and the target are both on the folder's disk while the new one is written.
// A folder that takes no new file at all (read-only, no access) has another fault than room,
// however little free space its disk reports.
bool TooLittleRoom(const std::wstring& folder, std::uint64_t size) {
  if (!TooLittleRoomFor(folder, size)) return false;
  std::wstring probe;
  return CreateTempIn(folder, probe, FILE_FLAG_DELETE_ON_CLOSE).valid();
}

}  // namespace

JobEnd WhyOutputFailed(const std::wstring& given, std::uint64_t size) {
  if (given.empty()) return JobEnd::NoOutput;
  const std::wstring target = ExtendedPath(given);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  const wchar_t last = target.back();
  if (AreFolderAttributes(attributes) || last == L'\\' || last == L'/') return JobEnd::OutputIsFolder;
  const std::wstring folder = FolderOf(target);
  if (folder.empty() || !IsFolder(folder)) {
    return JobEnd::OutputFolderMissing;
  }
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_READONLY) return JobEnd::OutputReadOnly;
    if (HeldByAnotherProgram(target)) return JobEnd::OutputHeld;
  }
  if (TooLittleRoom(folder, size)) return JobEnd::DiskFull;
  return JobEnd::WriteFailed;
}

}  // namespace vossbar
