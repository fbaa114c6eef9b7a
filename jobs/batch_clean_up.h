// The clean-up of the many jobs of one batch: each output folder is noted and cleaned at the
// batch's first new file there, and the folders of ended jobs at its very first, rather than
// at every file. Nothing is missed by that: a running batch leaves no leftover of its own
// (each new file that is not committed is deleted), and what another program leaves
// meanwhile is noted by that program. The notes last as long as the object, so that whatever
// stops the batch leaves them for the next job to clean its folders. The batch's jobs may run
// at the same time and share it.
#pragma once

#include <windows.h>

#include <list>
#include <string>
#include <unordered_set>
#include <vector>

#include "jobs/job_notes.h"
#include "jobs/leftovers.h"
#include "win32/handles.h"
#include "win32/lock.h"

namespace vossbar {

class BatchCleanUp {
 public:
  // `spared`: every input and every target of the batch, never deleted by its clean-up.
  explicit BatchCleanUp(std::vector<std::wstring> spared);
  BatchCleanUp(const BatchCleanUp&) = delete;
  BatchCleanUp& operator=(const BatchCleanUp&) = delete;

  // A new file for a job of the batch in `folder` (with its closing separator), as
  // CreateTempIn makes it, its path to `newFilePath`. The batch's first in a folder is made
  // and the folder cleaned of leftovers (what that file shows is what a leftover of ours there
  // shows, see RemoveLeftoversIn) before any other job of the batch makes its new file there:
  // none could be taken for a leftover, which would cost a look at every spared file.
  UniqueHandle MakeNewFile(const std::wstring& folder, std::wstring& newFilePath);

 private:
  bool Cleaned(const std::wstring& folderKey);
  void Clean(const std::wstring& folder, HANDLE newFile, const std::wstring& newFilePath);

  Lock cleaning_;  // held while a folder is cleaned, one at a time
  SparedFiles spared_;  // its new file: that of the folder being cleaned
  std::list<JobFolderNote> notes_;
  bool endedJobsCleaned_ = false;
  Lock lock_;  // over cleaned_
  std::unordered_set<std::wstring> cleaned_;  // folders, in upper case
};

}  // namespace vossbar
