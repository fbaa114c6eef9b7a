#include "jobs/original_removal.h"

#include <windows.h>

#include "win32/handles.h"
#include "win32/nt_file.h"

namespace vossbar {
namespace {

OriginalEnd WhyNotOpened(DWORD error) {
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return OriginalEnd::Held;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return OriginalEnd::Missing;
    default:
      return OriginalEnd::Failed;
  }
}

}  // namespace

OriginalEnd DeleteUnchangedOriginal(const std::wstring& path, const FileIdentity& identity,
                                    const FileStamp& whenRead) {
  // A link at the path is opened itself, never what it leads to.
  const UniqueHandle file(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) return WhyNotOpened(GetLastError());
  DWORD attributes = 0;
  if (IdentityOf(file.get(), &attributes) != identity) return OriginalEnd::Changed;
  if (StampOf(file.get()) != whenRead) return OriginalEnd::Changed;
  if (attributes & FILE_ATTRIBUTE_READONLY) return OriginalEnd::ReadOnly;
  if (!DeleteOpenFile(file.get())) return OriginalEnd::Failed;
  return OriginalEnd::Deleted;
}

}  // namespace vossbar
