// The clean-up of new files that jobs never ended left behind (a killed process, a machine
// switched off): they may hold decrypted data, and nothing else would ever remove them.
// Only what is provably such a file goes, never a file of the user's.
//
// A job notes its output folder in a volatile key of the user's registry (held in memory
// only, gone at logoff, never written to the disk) while its new file may be left there. A
// killed job's note stays behind, and the next job, into whatever folder, cleans the folder
// it names: a leftover need not wait for the next job into that same folder.
#pragma once

#include <windows.h>

#include <list>
#include <string>
#include <unordered_set>
#include <vector>

namespace vossbar {

// The files of the job that cleans up: its target and its input are never leftovers, whatever
// their names and marks, and its own new file (its full path), which it holds, is passed
// over without a look.
struct JobFiles {
  std::wstring target;
  std::wstring input;
  std::wstring newFile;
};

// Deletes in `folder` (with its closing separator) the files of the temporary name whose
// attributes, seen on the open file itself, are exactly `ownLook`: those a new file of ours
// shows in that folder (NewFileAttributesIn), the archive mark aside, which the system sets
// by itself on a write. Any other attribute (system, read-only, ...) is one the program never
// sets: the file is the user's. The job's own files are spared. With none of the creation
// marks kept nothing is provable and nothing goes. A running job holds its new file, and its
// input, without delete sharing, so neither can be opened here for deletion. A file goes only
// when the file system names its open handle as the entry of that name in `folder`, the folder
// as the file system names it too (wherever a link, a junction or a drive letter leads), on the
// folder's volume: never a file that a link of such a name leads to.
void RemoveLeftoversIn(const std::wstring& folder, DWORD ownLook, const JobFiles& spared);

// The full attributes a new file of ours shows in `folder`, read off one that is gone again
// at once: the creation marks its file system keeps, and what the system adds (the archive
// mark, a compressed or not-indexed folder's marks).
DWORD NewFileAttributesIn(const std::wstring& folder);

// Cleans the folders noted by jobs whose process has ended, sparing the job's own files, and
// drops their notes. A note is used only when its name and what it holds are exactly as a
// job writes them (see JobFolderNote); any other value under the key is dropped without a
// folder being touched.
void CleanAfterEndedJobs(const JobFiles& spared);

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

// The clean-up of many jobs run one after another by one batch: each output folder is noted
// and cleaned at the batch's first new file there, and the folders of ended jobs at its very
// first, rather than at every file. Nothing is missed by that: a running batch leaves no
// leftover of its own (each new file that is not committed is deleted), and what another
// program leaves meanwhile is noted by that program. The notes last as long as the object,
// so that whatever stops the batch leaves them for the next job to clean its folders.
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
  std::vector<std::wstring> spared_;
  std::unordered_set<std::wstring> entered_;  // folders, in upper case
  std::list<JobFolderNote> notes_;
  bool endedJobsCleaned_ = false;
};

}  // namespace vossbar
