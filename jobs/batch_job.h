// A batch: one action, one method and one password over many files and folders. The list is
// made and every file checked before anything is written; then each file is one file job
// (CarryOutFileJob), so a batch writes exactly the bytes that one-file jobs would. Touches no
// window: the window side asks the questions and words the outcome.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "jobs/file_job.h"
#include "jobs/job_progress.h"

namespace vossbar {

enum class BatchFileState {
  Pending,       // listed and checked: to be carried out
  Written,
  Failed,        // refused by its checks or ended without an output; `end` says how
  OutputClash,   // its output is another file's input, or another file's output too
  KeptExisting,  // its output exists, and the user chose to keep it
  NotStarted,    // the batch was cancelled before this file was done
};

struct BatchFile {
  std::wstring input;   // full path
  std::wstring output;  // full path
  std::uint64_t size = 0;
  bool outputExisted = false;  // when the batch was prepared
  BatchFileState state = BatchFileState::Pending;
  JobEnd end = JobEnd::Written;  // when Failed: why
};

struct BatchJob {
  // The action, the method and the password of every file; its two paths are those of the
  // file under way.
  FileJob job;
  std::wstring outputFolder;  // empty: each output beside its input
  std::vector<BatchFile> files;
  std::size_t skippedEncrypted = 0;  // .vsb files a folder brought to an encryption
};

// Lists the files that `chosen` (files and folders, in the user's order) stand for into
// `batch.files`: a folder's files and those of its subfolders, by name, without following
// reparse points (junctions, symbolic links) and by the folder rules of ClassifyFolderFile;
// a file chosen on its own is always taken, a file named twice once. Then names each
// output (BatchOutputPath), refuses clashing outputs and runs every other file's checks
// (CheckFileJob), having looked once at each output folder for the outputs there already
// (outputExisted). `progress` counts the files found as its total and those checked as done,
// and a cancel is seen between files: false then, with the batch not to run.
bool PrepareBatch(BatchJob& batch, const std::vector<std::wstring>& chosen, JobProgress& progress);

// The files still to be done whose outputs existed when the batch was prepared. The others'
// outputs are never replaced: a file that has come there since is kept (KeptExisting).
std::vector<std::size_t> ExistingOutputs(const BatchJob& batch);

// Carries out the pending files in order, with one count over their bytes and their number
// in `progress` (SetBatch, StartFile). A file that fails is recorded and the next one goes on;
// a cancel ends the file under way with nothing written for it, and no other starts.
void CarryOutBatch(BatchJob& batch, JobProgress& progress);

struct BatchCounts {
  std::size_t written = 0;
  std::size_t failed = 0;      // Failed and OutputClash
  std::size_t skipped = 0;     // KeptExisting and the .vsb files a folder brought
  std::size_t notStarted = 0;  // NotStarted, and Pending in a batch that never ran
};
BatchCounts CountBatch(const BatchJob& batch);

}  // namespace vossbar
