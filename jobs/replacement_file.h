// The safe replace of a job's output: a new file beside the target that takes the target's
// place only when committed, so that on any failure the target (an existing file, the input
// of the job itself) is exactly as it was. Paths are UTF-16; failures are reported by the
// result, with the reason in GetLastError(), never thrown.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <unordered_set>

#include "jobs/job_notes.h"
#include "win32/handles.h"
#include "win32/nt_file.h"

namespace vossbar {

class BatchCleanUp;  // jobs/batch_clean_up.h

// The folders in which CanReplace has made a new file.
struct ProbedFolders {
  std::unordered_set<std::wstring> folders;
};

// What is known of a target before its job starts.
enum class TargetState {
  MayExist,    // it is looked at, and a file there is replaced
  SeenAbsent,  // the caller listed its folder a moment ago and found no file of its name: it
               // is not looked at again, and a file that has taken the name since is kept
               // (the commit fails with ERROR_ALREADY_EXISTS)
};

// The new file is open for writing with no sharing, hidden and marked temporary until it has
// taken the target's place; a file that is not committed is deleted, by its handle, when the
// object goes. Making one also cleans its folder, and the folders of ended jobs, of their
// leftovers.
class ReplacementFile {
 public:
  // Not ok() for an empty path, a read-only target or a directory (neither is ever
  // replaced), a target that another program holds against its replacement, or when no new
  // file can be made in the target's folder. `input`, the job's, is spared by the clean-up
  // as the target is. A job of a batch gives the batch's clean-up, which makes the new file
  // and does the folder's clean-up and note once for the batch instead (and spares the
  // batch's files).
  explicit ReplacementFile(const std::wstring& target, const std::wstring& input = {},
                           BatchCleanUp* batchCleanUp = nullptr,
                           TargetState targetState = TargetState::MayExist);
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile();

  bool ok() const { return file_.valid(); }
  HANDLE handle() const { return file_.get(); }

  // Writes the bytes to the disk; true when they are there. Commit flushes only when this
  // has not been done.
  bool Flush();
  // Moves the new file over the target in one step, flushed, and gives it a user file's
  // attributes there. It waits for the other jobs of the program onto the same target to
  // end their commits, and is tried again while another program holds the target a moment.
  // False when that fails; the new file is then deleted and the target is as it was (for a
  // target SeenAbsent that another file has taken meanwhile, with ERROR_ALREADY_EXISTS).
  bool Commit();

 private:
  bool Discard();

  std::wstring target_;
  FileAtName atTarget_;
  std::optional<JobFolderNote> note_;  // while the new file may be left in the folder
  UniqueHandle file_;
  bool flushed_ = false;
};

// Whether a new file could take the place of `target`, by what can be seen before any work:
// what ReplacementFile needs of the target and its folder, with a new file made and gone at
// once. Cheap, so that a long job that could never be written is refused before it starts;
// the commit still finds what changes meanwhile. A batch's checks, which look at many targets
// in a few folders, give `probedFolders`: the folders where a new file was made, each
// probed once; each target is still looked at unless SeenAbsent.
bool CanReplace(const std::wstring& target, ProbedFolders* probedFolders = nullptr,
                TargetState targetState = TargetState::MayExist);

// Whether the existing file at `path`, in its extended form (jobs/paths.h), opens with what
// the replacing move needs of it: delete access, which a program that holds the file without
// delete sharing refuses. It waits for the other jobs of the program onto the same target to
// end their commits, and is tried again while another program holds the file a moment;
// GetLastError() then tells the last failure.
bool OpensForReplacement(const std::wstring& path);

}  // namespace vossbar
