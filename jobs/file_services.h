// The file services of a job: whole-file read and write, existence and size queries,
// and handle-based open, write and close. Paths are UTF-16 and go to the wide Win32
// calls unchanged; relative paths refer to the process's current directory.
// Failures are reported by the result (empty, false, -1, nullptr), never thrown.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>

#include "cipher/data_cipher.h"
#include "win32/handles.h"

namespace vossbar {

using ByteView = std::span<const std::uint8_t>;

// Spare capacity behind the data that ReadWholeFile gives, so that the cipher can work
// in the buffer it is handed (the DES frame's length field and fill fit into it).
inline constexpr std::size_t kReadHeadroom = 128;
static_assert(kReadHeadroom >= kDesFrameHeadroom);

// The whole content of an existing file, read while other programs may read but not
// write it. Empty for an empty path, a missing or unreadable file, a directory, an empty
// file and a file of 2 GiB or more (its full 64-bit size counts). The result has
// kReadHeadroom bytes of spare capacity.
ByteString ReadWholeFile(const std::wstring& path);

// Makes the file at `path` hold exactly `parts`, one after another. The bytes go to a new
// file in the same folder first, which is flushed and then put in the place of the
// target in one step, so on any failure the target (an existing file, the input of the
// job itself) is exactly as it was and no temporary file is left behind.
// False for an empty path, a folder that does not exist, a write error or a full disk.
bool WriteWholeFile(const std::wstring& path, std::initializer_list<ByteView> parts);
inline bool WriteWholeFile(const std::wstring& path, ByteView data) {
  return WriteWholeFile(path, {data});
}

// A new file beside a target that takes the target's place only when committed: the safe
// replace of WriteWholeFile, for writers that write in pieces. The new file is open for
// writing with no sharing; until Commit succeeds the target is untouched, and a file that
// is not committed is deleted when the object goes.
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

// True when at least one entry matches `path`, a file or a directory; a wildcard
// pattern in the last component counts when anything matches it.
bool FileExists(const std::wstring& path);

// The low 32 bits of the size of the first entry that matches `path` (0 for a directory),
// -1 when nothing matches. Sizes of 2 GiB and more come out wrong: callers that must
// bound a size use QueryFullFileSize.
std::int32_t QueryFileSize(const std::wstring& path);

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

// How OpenFileHandle opens a file.
//   1 read, existing only           4 write, cut to length 0 or created
//   2 write, existing only          5 write, content kept or created
//   3 read and write, existing only 6 read and write, content kept or created
using FileOpenMode = std::int32_t;
// What other programs may do meanwhile: 1 read and write, 2 write, 3 read, 4 nothing.
using FileShareMode = std::int32_t;

// Opens a file as raw bytes; nullptr for an empty path, a mode outside 1..6, a share
// mode outside 1..4 or a failure.
HANDLE OpenFileHandle(const std::wstring& path, FileOpenMode mode = 3, FileShareMode share = 1);

// Writes each non-empty part at the current position, in order. False for a handle that
// OpenFileHandle did not give (or that is closed); on a write error the position goes
// back to where the call began and the result is false.
bool WriteFileHandle(HANDLE handle, std::initializer_list<ByteView> parts);

// Closes a handle that OpenFileHandle gave; any other handle is ignored.
void CloseFileHandle(HANDLE handle);

}  // namespace vossbar
