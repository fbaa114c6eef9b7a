// The notes of running jobs: a job notes its output folder in a volatile key of the user's
// registry (held in memory only, gone at logoff, never written to the disk) while its new file
// may be left there. A killed job's note stays behind, and the next job, into whatever folder,
// cleans the folder it names: a leftover (jobs/leftovers.h) need not wait for the next job into
// that same folder.
#pragma once

#include <string>

#include "jobs/leftovers.h"

namespace vossbar {

// Cleans the folders noted by jobs whose process has ended, sparing the job's own files, and
// drops their notes. A note is used only when its name and what it holds are exactly as a
// job writes them (see JobFolderNote); any other value under the key is dropped without a
// folder being touched.
void CleanAfterEndedJobs(const SparedFiles& spared);

// The note of a job's output folder, from its making to its end. Only an absolute folder
// below a drive's root ("D:\资料\") or a share's ("\\server\share\资料\") is noted, with its
// closing separator, of at most MAX_PATH characters, in the plain form of a full path (no
// "\\?\" or "\\.\" prefix, no step ending in a dot or a space, as "." and ".." do): a leftover
// in any other folder waits for the next job into that folder itself. The note's name is
// "PID-TICKS-COUNTER", each part in decimal.
class JobFolderNote {
 public:
  explicit JobFolderNote(const std::wstring& folder);
  JobFolderNote(const JobFolderNote&) = delete;
  JobFolderNote& operator=(const JobFolderNote&) = delete;
  ~JobFolderNote();

 private:
  std::wstring name_;  // of the note's value; empty when nothing could be noted
};

}  // namespace vossbar
