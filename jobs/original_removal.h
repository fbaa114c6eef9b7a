// The one place where the program deletes a user's file on purpose: the original of an
// encryption whose encrypted file has been proven (jobs/read_back.h), and only when it is
// still the file that was read. Deleted, not moved to the Recycle Bin; its bytes may stay on
// the disk.
#pragma once

#include <string>

#include "jobs/file_facts.h"
#include "jobs/original_end.h"

namespace vossbar {

// Deletes the file at `path` when it is the file `identity`, with the stamp `whenRead`. It is
// opened for deletion with no sharing, so that a program holding it makes this fail at once
// and none can open it until it is gone; the checks are made on that handle.
OriginalEnd DeleteUnchangedOriginal(const std::wstring& path, const FileIdentity& identity,
                                    const FileStamp& whenRead);

}  // namespace vossbar
