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

#include <string>

namespace vossbar {

// The files of the job that cleans up: its target and its input are never leftovers, whatever
// their names and marks.
struct JobFiles {
  std::wstring target;
  std::wstring input;
};

// Deletes in `folder` (with its closing separator) the files of the temporary name that
// carry every one of `marks` (the creation marks the folder's file system keeps), seen on
// the open file itself, sparing the job's own files. With no marks kept nothing is provable
// and nothing goes. A running job holds its new file, and its input, without delete sharing,
// so neither can be opened here for deletion.
void RemoveLeftoversIn(const std::wstring& folder, DWORD marks, const JobFiles& spared);

// The creation marks that the file system of `folder` keeps, read off a new file of our own
// that is gone again at once.
DWORD MarksKeptIn(const std::wstring& folder);

// Cleans the folders noted by jobs whose process has ended, sparing the job's own files, and
// drops their notes.
void CleanAfterEndedJobs(const JobFiles& spared);

// The note of a job's output folder, from its making to its end.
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
