// The one place where the program deletes a user's file on purpose: the original of an
// encryption whose encrypted file has been proven (jobs/read_back.h), and only when it is
// still the file that was read. Deleted, not moved to the Recycle Bin; its bytes may stay on
// the disk.
#pragma once

#include <string>

#include "jobs/file_facts.h"

namespace vossbar {

enum class OriginalEnd {
  Deleted,
  NotProven,       // the encrypted file read back from the disk did not give the original's bytes
  ReadBackFailed,  // the encrypted file could not be read back (or no memory to)
  Cancelled,       // JobProgress::Cancel during the read-back: the encrypted file is complete
  InPlace,         // the output replaces the input: there is no original left to delete
  Changed,   // not the file that was read: another file at its path, or another size or last-write time
  ReadOnly,  // marked read-only: the user's mark stands
  Held,      // another program has it open (any sharing at all)
  Missing,   // gone already
  Failed,    // the system refused to delete it (no right to)
};

// Deletes the file at `path` when it is the file `identity`, with the stamp `whenRead`. It is
// opened for deletion with no sharing, so that a program holding it makes this fail at once
// and none can open it until it is gone; the checks are made on that handle.
OriginalEnd DeleteUnchangedOriginal(const std::wstring& path, const FileIdentity& identity,
                                    const FileStamp& whenRead);

}  // namespace vossbar
