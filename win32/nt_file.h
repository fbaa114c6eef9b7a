// Deleting, re-marking, renaming and naming a file through its open handle. ntdll has had these
// since the first NT, while kernel32 wraps them only from Vista on (SetFileInformationByHandle,
// GetFileInformationByHandleEx).
// Acting on the open handle leaves no moment in which another program could take or remove
// the file between a check or a close and the step itself. Each call returns false on
// failure with the reason as a Windows error code in GetLastError(). The calls are the
// late-bound table's (win32/late_bound_calls.h): a process binds its AnyMode calls first.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace vossbar {

// Marks an open file, opened with DELETE access, for deletion: it goes when its last handle
// closes.
bool DeleteOpenFile(HANDLE file);

// Sets the attributes of an open file (0 clears them all); its times stay as they are.
bool SetOpenFileAttributes(HANDLE file, DWORD attributes);

// The file's index on its volume (the file system's number for it, as GetFileInformationByHandle
// tells it), without the question about the volume that call also asks.
std::optional<std::uint64_t> FileIndexOf(HANDLE file);

// What a rename does with a file already at its new name: replaces it, or keeps it and fails
// with ERROR_ALREADY_EXISTS.
enum class FileAtName { Replace, Keep };

// Gives an open file, opened with DELETE access, the name `path`.
bool RenameOpenFile(HANDLE file, const std::wstring& path, FileAtName atName = FileAtName::Replace);

// The path of what a handle has open, below the root of its volume, as the file system names
// it: "\dir\name", a share's "\server\share\dir\name", without the drive. Where the open
// went through a link or a junction, it names what that led to.
bool NameOfOpenFile(HANDLE file, std::wstring& name);

}  // namespace vossbar
