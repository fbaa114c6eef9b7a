// What the volume of a job's output can take, looked at before the pass: a FAT volume counts
// a file's size in 32 bits, and a volume with less room than the output fills up only after
// the job has worked for minutes. Asks the system (Windows only).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "jobs/file_job.h"

namespace vossbar {

// The largest file a FAT volume (FAT12, FAT16, FAT32) holds: 4 GiB - 1 bytes.
inline constexpr std::uint64_t kMaxFatFileSize = 0xFFFFFFFF;

// Whether `fileSystem`, a name that GetVolumeInformationW gives, is one of the FAT file
// systems: "FAT", "FAT12", "FAT16" or "FAT32", in any case. exFAT is not.
bool IsFatFileSystem(std::wstring_view fileSystem);

// Whether the volume of `folder` gives this user (quotas count) less room than `size` bytes.
// A volume that reports no size at all (some network and virtual file systems), or a folder
// the system tells nothing of, says nothing of its room: false.
bool TooLittleRoomFor(const std::wstring& folder, std::uint64_t size);

// Whether the volume of `target` takes a new file of `outputSize` bytes beside it:
// OutputTooLargeForVolume when the volume is FAT and the file would be larger than
// kMaxFatFileSize; DiskFull when the room the volume gives this user is less than the file
// (a target already there keeps its room until the new file replaces it); nothing otherwise,
// and nothing when the system does not tell (no such folder, a volume that reports no size).
std::optional<JobEnd> CheckOutputVolume(const std::wstring& target, std::uint64_t outputSize);

}  // namespace vossbar
