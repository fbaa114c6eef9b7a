// What a job needs to know of a file without reading it: its size, its stamp, which file a
// handle or a path refers to, and its full path. Paths are UTF-16 and go to the wide Win32
// calls in their extended form (jobs/paths.h), so that each names exactly its own file. Failures are
// reported by the result, never thrown.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace vossbar {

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

// Which file a handle refers to, whatever name led to it (short names, links, case).
struct FileIdentity {
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
  bool operator==(const FileIdentity&) const = default;
};
// The identity of an open file; its attributes go to `attributes` when given.
std::optional<FileIdentity> IdentityOf(HANDLE file, DWORD* attributes = nullptr);
// The identity of an existing file or folder at `path`, opened for no access at all, so
// that no other program's way of holding it stands in the way.
std::optional<FileIdentity> IdentityOf(const std::wstring& path);

// The identity of the file at `path` on the volume of serial number `volume`, known to hold it
// (a file found in a folder of that volume): cheaper than IdentityOf, which asks the volume.
std::optional<FileIdentity> IdentityOnVolume(const std::wstring& path, DWORD volume);

// Whether `attributes`, as GetFileAttributesW gives them (INVALID_FILE_ATTRIBUTES: nothing
// there), are a folder's.
bool AreFolderAttributes(DWORD attributes);
// Whether `path` names an existing folder.
bool IsFolder(const std::wstring& path);

}  // namespace vossbar
