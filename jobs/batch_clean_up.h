// The clean-up of many jobs run one after another by one batch: each output folder is noted
// and cleaned at the batch's first new file there, and the folders of ended jobs at its very
// first, rather than at every file. Nothing is missed by that: a running batch leaves no
// leftover of its own (each new file that is not committed is deleted), and what another
// program leaves meanwhile is noted by that program. The notes last as long as the object,
// so that whatever stops the batch leaves them for the next job to clean its folders.
#pragma once

#include <windows.h>

#include <list>
#include <string>
#include <unordered_set>
#include <vector>

#include "jobs/job_notes.h"
#include "jobs/leftovers.h"

namespace vossbar {

class BatchCleanUp {
 public:
  // `spared`: every input and every target of the batch, never deleted by its clean-up.
  explicit BatchCleanUp(std::vector<std::wstring> spared);
  BatchCleanUp(const BatchCleanUp&) = delete;
  BatchCleanUp& operator=(const BatchCleanUp&) = delete;

  // Called with each new file of the batch, just made in `folder` (with its closing
  // separator) at `newFilePath`: what it shows is what a leftover of ours there shows (see
  // RemoveLeftoversIn).
  void Enter(const std::wstring& folder, HANDLE newFile, const std::wstring& newFilePath);

 private:
  SparedFiles spared_;  // its new file: the latest entered
  std::unordered_set<std::wstring> entered_;  // folders, in upper case
  std::list<JobFolderNote> notes_;
  bool endedJobsCleaned_ = false;
};

}  // namespace vossbar
