// What became of the original of an encryption that was to delete it, in a header of its own:
// the file job's result names it without the Windows headers of the deletion itself.
#pragma once

namespace vossbar {

enum class OriginalEnd {
  Deleted,
  NotProven,       // the encrypted file read back from the disk did not give the original's bytes
  ReadBackFailed,  // the encrypted file could not be read back (or no memory to)
  Cancelled,       // JobProgress::Cancel during the read-back: the encrypted file is complete
  InPlace,         // the output replaces the input: there is no original left to delete
  Changed,         // not the file that was read: another file at its path, or another size
                   // or last-write time
  ReadOnly,        // marked read-only: the user's mark stands
  Held,            // another program has it open (with any sharing at all)
  Missing,         // gone already
  Failed,          // the system refused to delete it (no right to)
};

}  // namespace vossbar
