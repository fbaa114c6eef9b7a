// A batch: one action, one method and one password over many files and folders. The list is
// made and every file checked before anything is written; then each file is one file job
// (CarryOutFileJob), so a batch writes exactly the bytes that one-file jobs would, several
// small files' jobs at once. Touches no window: the window side asks the questions and words
// the outcome.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jobs/file_job.h"
#include "jobs/job_progress.h"

namespace vossbar {

enum class BatchFileState {
  Pending,         // listed and checked: to be carried out
  Written,
  Failed,          // refused by its checks or ended without an output; `end` says how
  OutputClash,     // its output is another file's input, or another file's output too
  KeptByChoice,    // its output exists, and the user chose to keep it
  OutputAppeared,  // a file came to its output after the list was made, and was kept
  NotStarted,      // the batch was cancelled before this file was done
};

struct BatchFile {
  // Full paths in the plain form, with long names (jobs/paths.h): each is exactly the name
  // that was listed or handed over.
  std::wstring input;
  std::wstring output;
  // What the user is shown: the input's path below its chosen folder ("子05\小文件000.txt"),
  // or its name when it was chosen by itself; and the output's below the output folder, or
  // beside the input as the input's.
  std::wstring place;
  std::wstring outputPlace;
  CheckedInput checked;  // what its checks found of the input: its size, its stamp, ...
  bool outputExisted = false;       // when the batch was prepared
  bool outputFolderMissing = false;  // below the output folder, made when the file is written
  BatchFileState state = BatchFileState::Pending;
  JobEnd end = JobEnd::Written;  // when Failed: why
  // When Written by a batch that deletes its originals (FileJob::deleteOriginal): what
  // became of this file's original.
  std::optional<OriginalEnd> original;
};

// A folder of the batch whose files could not be listed, and why.
enum class FolderFailure { NoAccess, Gone, ReadFailed };
struct UnlistedFolder {
  std::wstring place;  // as BatchFile::place, with its closing separator
  FolderFailure failure = FolderFailure::ReadFailed;
};

struct BatchJob {
  // The action, the method and the password of every file. While the list is checked, its
  // two paths are those of the file being checked; each file's job is a copy of it.
  FileJob job;
  std::wstring outputFolder;  // empty: each output beside its input
  std::vector<BatchFile> files;
  std::size_t skippedEncrypted = 0;  // .vsb files a folder brought to an encryption
  std::size_t ignoredPlain = 0;      // other files a folder brought to a decryption
  std::vector<UnlistedFolder> unlisted;
};

// Lists the files that `chosen` (files and folders, in the user's order) stand for into
// `batch.files`: a folder's files and those of its subfolders, by name, without following
// reparse points (junctions, symbolic links) and by the folder rules of ClassifyFolderFile;
// a file chosen on its own is always taken, a file named twice (the same file, by its
// identity, under the same name) once; a folder that cannot be listed goes to
// `batch.unlisted`. Each output is named (BatchOutputPath, the chosen folders' trees kept
// below an output folder); clashing outputs, found by the files' identities, are refused;
// every other file's checks are run (CheckFileJob, what they find kept in `checked`), having
// looked once at each output folder for the outputs there already (outputExisted).
// `progress` counts the files found as its total and those checked as done, and a cancel is
// seen between files: false then, with the batch not to run.
bool PrepareBatch(BatchJob& batch, const std::vector<std::wstring>& chosen, JobProgress& progress);

// The files still to be done whose outputs existed when the batch was prepared. The others'
// outputs are never replaced: a file that has come there since is kept (OutputAppeared).
std::vector<std::size_t> ExistingOutputs(const BatchJob& batch);

// How many files' jobs a batch runs at once while the next file, of `size` bytes, is one that
// `job` (the batch's) is to do, on `processors` (those the process may run on). A file whose
// own job spreads over the processors (DES from kParallelBytes of frame on, jobs/stream_plan.h;
// RC4's pipeline past its first piece, jobs/rc4_pipeline.h) has them to itself, one after
// another as in a batch of one job at a time. Smaller files share them: most of their time goes
// to the file system's work on their new names and to flushes, waits that overlap (under
// Wine, each new name a read of the whole folder, in the calling thread).
std::size_t FileJobsAtOnce(const FileJob& job, std::uint64_t size, std::size_t processors);

// Carries out the pending files in their order, with one count over their bytes and their
// number in `progress` (SetBatch, StartFile, EndFile: each file's share counted whole when it
// ends). Files start in their order, as many at once as FileJobsAtOnce says, or for the
// files that share the processors `jobsAtOnce` when given; each writes only its own
// BatchFile, so that the outcome is told as after one at a time. The folders below the
// output folder are made as a file needs them, and go again when its job writes nothing and
// no other job under way writes there. A file that fails is recorded and the others go on; a
// cancel ends every file under way with nothing written for it, and no other starts.
void CarryOutBatch(BatchJob& batch, JobProgress& progress, std::size_t jobsAtOnce = 0);

struct BatchCounts {
  std::size_t written = 0;
  std::size_t failed = 0;      // Failed and OutputClash, and the folders that could not be listed
  std::size_t skipped = 0;     // KeptByChoice, OutputAppeared and the .vsb files a folder brought
  std::size_t notStarted = 0;  // NotStarted, and Pending in a batch that never ran
  // Of the written files of a batch that deletes its originals: those whose original went,
  // and those whose original stays (BatchFile::original says why).
  std::size_t originalsDeleted = 0;
  std::size_t originalsKept = 0;
};
BatchCounts CountBatch(const BatchJob& batch);

}  // namespace vossbar
