// The file services of a job: the safe replace of its output, the size of its input and
// the full path it names in its outcome. Paths are UTF-16 and go to the wide Win32 calls
// unchanged; relative paths refer to the process's current directory. Failures are
// reported by the result, never thrown.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "win32/handles.h"

namespace vossbar {

// A new file beside a target that takes the target's place only when committed, so that on
// any failure the target (an existing file, the input of the job itself) is exactly as it
// was. The new file is open for writing with no sharing; until Commit succeeds the target
// is untouched, and a file that is not committed is deleted when the object goes.
class ReplacementFile {
 public:
  // Not ok() for an empty path, a read-only target or a directory (neither is ever
  // replaced), or when no new file can be made in the target's folder.
  explicit ReplacementFile(const std::wstring& target);
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile();

  bool ok() const { return file_.valid(); }
  HANDLE handle() const { return file_.get(); }

  // Writes the bytes to the disk; true when they are there.
  bool Flush();
  // Flushes, closes and moves the new file over the target in one step. False when any of
  // that fails; the new file is then deleted and the target is as it was.
  bool Commit();

 private:
  std::wstring target_;
  std::wstring tempPath_;
  std::wstring record_;  // of the job's folder, while its new file may be left there
  UniqueHandle file_;
};

// Whether a new file could take the place of `target`, by what can be seen before any work:
// its folder exists and takes a new file, and the target, when present, is a file that is
// not read-only and that no other program holds open against its replacement. Cheap (one
// new file made and gone), so that a long job that could never be written is refused before
// it starts; the commit still finds what changes meanwhile.
bool CanReplace(const std::wstring& target);

// The full size of the regular file at exactly `path` (no wildcards); nothing when it is
// missing or a directory.
std::optional<std::uint64_t> QueryFullFileSize(const std::wstring& path);

// How an open file looks from outside: its size and its last-write time. Two looks that
// differ mean it was written in between; equal looks miss a writer that keeps both (one
// that sets the time back, a mapped view not yet written back, a change within the file
// system's time resolution, 2 s on FAT).
struct FileStamp {
  std::uint64_t size = 0;
  std::uint64_t lastWrite = 0;  // FILETIME units
  bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> StampOf(HANDLE file);

// The absolute form of `path` against the current directory; empty when it has none.
std::wstring FullPath(const std::wstring& path);

}  // namespace vossbar
