// Why an output could not be written, found by looking at it after the failure: the job
// reports the reason, the window and the command line word it.
#pragma once

#include <cstdint>
#include <string>

#include "jobs/job_end.h"

namespace vossbar {

// The end that names why `target` could not take a new file of `size` bytes, in this order:
// NoOutput, OutputIsFolder, OutputFolderMissing, OutputReadOnly, OutputHeld, DiskFull; and
// WriteFailed when none of them is seen.
JobEnd WhyOutputFailed(const std::wstring& target, std::uint64_t size);

}  // namespace vossbar
