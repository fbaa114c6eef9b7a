#include "jobs/batch_job.h"

#include <windows.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "cipher/des_frame.h"
#include "jobs/batch_clean_up.h"
#include "jobs/batch_names.h"
#include "jobs/file_facts.h"
#include "jobs/paths.h"
#include "jobs/piece_io.h"
#include "jobs/rc4_pipeline.h"
#include "jobs/replacement_file.h"
#include "jobs/stream_plan.h"
#include "jobs/temp_file.h"
#include "jobs/thread_runner.h"
#include "win32/handles.h"
#include "win32/lock.h"
#include "win32/secure_wipe.h"

namespace vossbar {
namespace {

// What a folder holds, each part by name: the files it brings and its subfolders. Nothing
// when it cannot be listed, the reason in `failure`.
struct FolderEntries {
  std::vector<std::wstring> files;
  std::vector<std::wstring> folders;
};

FolderFailure FailureOf(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED: return FolderFailure::NoAccess;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_DIRECTORY: return FolderFailure::Gone;
    default: return FolderFailure::ReadFailed;
  }
}

std::optional<FolderEntries> ReadFolder(const std::wstring& folder, FolderFailure& failure) {
  FolderEntries entries;
  WIN32_FIND_DATAW found;
  UniqueFindHandle search(FindFirstFileW(ExtendedForm(JoinPath(folder, L"*")).c_str(), &found));
  if (!search) {
    failure = FailureOf(GetLastError());
    return std::nullopt;
  }
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    // A junction or a symbolic link may lead anywhere, into a loop or out of the tree.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
    auto& list = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? entries.folders : entries.files;
    list.emplace_back(name);
  } while (FindNextFileW(search.get(), &found));
  if (GetLastError() != ERROR_NO_MORE_FILES) {
    failure = FailureOf(GetLastError());
    return std::nullopt;
  }
  std::sort(entries.files.begin(), entries.files.end());
  std::sort(entries.folders.begin(), entries.folders.end());
  return entries;
}

// What tells files apart: an existing file's identity; a path's key where there is none.
std::wstring IdentityKey(const FileIdentity& identity) {
  return L"#" + std::to_wstring(identity.volume) + L":" + std::to_wstring(identity.indexHigh) +
         L":" + std::to_wstring(identity.indexLow);
}

// A folder being walked: its full path, its place (below the chosen folder, with a closing
// separator, empty for the chosen folder itself) and the tree its outputs keep below an
// output folder.
struct WalkedFolder {
  std::wstring path;
  std::wstring place;
  std::wstring tree;
};

class BatchLister {
 public:
  // `several`: more than one file or folder was chosen, so that a file's place begins with
  // its chosen folder's name.
  BatchLister(BatchJob& batch, JobProgress& progress, bool several)
      : batch_(batch), progress_(progress), several_(several) {}

  // The keys of the inputs (IdentityKey, or PathKey where there is no identity), in the
  // order of `batch.files`.
  const std::vector<std::wstring>& InputKeys() const { return inputKeys_; }

  // False when cancelled.
  bool Add(const std::wstring& chosen) {
    std::wstring path = LongPath(chosen);
    if (path.empty()) path = chosen;
    // A missing file stays in the list: its check names it in the summary.
    if (!IsFolder(path)) {
      const std::optional<FileIdentity> identity = IdentityOf(path);
      const std::wstring name(NameOf(path));
      Take(path, name, {}, identity);
      return true;
    }
    return Walk(path);
  }

 private:
  // Depth first, a folder's files before its subfolders, each by name. The files of one walk
  // are all on the chosen folder's volume: the walk enters no reparse point.
  bool Walk(std::wstring top) {
    while (top.size() > RootLength(top) && (top.back() == L'\\' || top.back() == L'/')) top.pop_back();
    const std::optional<FileIdentity> topIdentity = IdentityOf(top);
    const DWORD volume = topIdentity ? topIdentity->volume : 0;
    // A drive's root has no name to keep: its tree goes into the output folder itself.
    const std::wstring topName(NameOf(top));
    const std::wstring topPlace = several_ && !topName.empty() ? topName + L"\\" : std::wstring();
    std::vector<WalkedFolder> pending{{top, topPlace, topName}};
    while (!pending.empty()) {
      if (progress_.Cancelled()) return false;
      const WalkedFolder folder = std::move(pending.back());
      pending.pop_back();
      FolderFailure failure = FolderFailure::ReadFailed;
      const std::optional<FolderEntries> entries = ReadFolder(folder.path, failure);
      if (!entries) {
        batch_.unlisted.push_back({folder.path == top ? JoinPath(top, L"") : folder.place, failure});
        continue;
      }
      for (const std::wstring& name : entries->files) {
        if (IsTempName(name)) continue;  // a job's new file, not yet in its target's place
        switch (ClassifyFolderFile(name, batch_.job.action)) {
          case FolderFile::Taken: {
            const std::wstring path = JoinPath(folder.path, name);
            std::optional<FileIdentity> identity;
            if (topIdentity) identity = IdentityOnVolume(path, volume);
            Take(path, folder.place + name, folder.tree, identity);
            break;
          }
          case FolderFile::SkippedEncrypted: ++batch_.skippedEncrypted; break;
          case FolderFile::Ignored: ++batch_.ignoredPlain; break;
        }
      }
      for (auto name = entries->folders.rbegin(); name != entries->folders.rend(); ++name) {
        pending.push_back({JoinPath(folder.path, *name), folder.place + *name + L"\\",
                           JoinPath(folder.tree, *name)});
      }
    }
    return true;
  }

  // A file named twice is the same file under the same name: a second name of it (a hard
  // link) is a file of its own to the user, with an output of its own.
  void Take(const std::wstring& path, const std::wstring& place, const std::wstring& tree,
            const std::optional<FileIdentity>& identity) {
    const std::wstring key = identity ? IdentityKey(*identity) + L"|" + PathKey(std::wstring(NameOf(path)))
                                      : PathKey(path);
    if (!seen_.insert(key).second) return;
    BatchFile file;
    file.input = path;
    file.place = place;
    file.output = BatchOutputPath(path, tree, batch_.job.action, batch_.outputFolder);
    file.outputPlace = batch_.outputFolder.empty()
                           ? std::wstring(FolderPartOf(place)) + std::wstring(NameOf(file.output))
                           : JoinPath(tree, NameOf(file.output));
    batch_.files.push_back(std::move(file));
    inputKeys_.push_back(identity ? IdentityKey(*identity) : PathKey(path));
    progress_.SetFilesFound(batch_.files.size());
  }

  BatchJob& batch_;
  JobProgress& progress_;
  const bool several_;
  std::unordered_set<std::wstring> seen_;
  std::vector<std::wstring> inputKeys_;
};

// The names in `folder`, as PathKey has them; nothing when the folder is not there.
std::optional<std::unordered_set<std::wstring>> NamesIn(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  UniqueFindHandle search(FindFirstFileW(ExtendedForm(JoinPath(folder, L"*")).c_str(), &found));
  if (!search) {
    const DWORD error = GetLastError();
    if (error == ERROR_PATH_NOT_FOUND) return std::nullopt;
    return std::unordered_set<std::wstring>{};
  }
  std::unordered_set<std::wstring> names;
  do {
    names.insert(PathKey(found.cFileName));
  } while (FindNextFileW(search.get(), &found));
  return names;
}

// Which outputs exist, by one listing of each output folder rather than a look at each
// output: under Wine a look at a name that is not there reads the whole folder, and most of
// a batch's outputs are not there yet. A folder that cannot be listed shows no output: the
// outputs there are then never replaced. A folder below the output folder that is not there
// yet is made when its first file is written.
void NoteExistingOutputs(BatchJob& batch) {
  std::unordered_map<std::wstring, std::optional<std::unordered_set<std::wstring>>> namesByFolder;
  for (BatchFile& file : batch.files) {
    const std::wstring folder(FolderPartOf(file.output));
    if (folder.empty()) continue;
    auto [names, added] = namesByFolder.try_emplace(PathKey(folder));
    if (added) names->second = NamesIn(folder);
    file.outputFolderMissing = !names->second && !batch.outputFolder.empty();
    file.outputExisted = names->second && names->second->count(PathKey(std::wstring(NameOf(file.output)))) != 0;
  }
}

// The outputs that are another file's input, or another file's output too, refused. An
// output that exists is told apart by its identity, as the inputs are.
void RefuseClashingOutputs(BatchJob& batch, const std::vector<std::wstring>& inputKeys) {
  std::vector<std::wstring> outputKeys;
  outputKeys.reserve(batch.files.size());
  for (const BatchFile& file : batch.files) {
    const std::optional<FileIdentity> identity =
        file.outputExisted ? IdentityOf(file.output) : std::nullopt;
    outputKeys.push_back(identity ? IdentityKey(*identity) : PathKey(file.output));
  }
  const std::vector<bool> clashing = ClashingOutputs(inputKeys, outputKeys);
  for (std::size_t i = 0; i < batch.files.size(); ++i) {
    if (clashing[i]) batch.files[i].state = BatchFileState::OutputClash;
  }
}

// Every input and every output of the batch: its clean-up never takes one for a leftover,
// whatever its name and marks.
std::vector<std::wstring> BatchPaths(const BatchJob& batch) {
  std::vector<std::wstring> paths;
  paths.reserve(2 * batch.files.size());
  for (const BatchFile& file : batch.files) {
    paths.push_back(file.input);
    paths.push_back(file.output);
  }
  return paths;
}

void PointJobAt(FileJob& job, const BatchFile& file) {
  job.inputPath = file.input;
  job.outputPath = file.output;
  job.outputSeenAbsent = !file.outputExisted;
}

// The checks of a file whose output folder is still to be made look at the output folder
// instead, where that folder will be made: its output is surely absent.
void PointChecksAt(BatchJob& batch, const BatchFile& file) {
  PointJobAt(batch.job, file);
  if (file.outputFolderMissing) batch.job.outputPath = JoinPath(batch.outputFolder, NameOf(file.output));
}

// The folders below the output folder that the batch's files need, made as a file needs
// them. A folder the batch made goes again once it is left empty by a job that wrote
// nothing, but never while another file under way may write into it: each file holds the
// folders down to its output's while its job runs.
class OutputFolders {
 public:
  explicit OutputFolders(const std::wstring& outputFolder) : top_(JoinPath(outputFolder, L"")) {}

  // Makes the folders from the output folder down to `folder` that are not there, and holds
  // each of them, deepest last in `held`. False when one cannot be made (what was held is
  // then let go again).
  bool Hold(const std::wstring& folder, std::vector<std::wstring>& held) {
    Locked locked(lock_);
    std::wstring below = folder.substr(std::min(folder.size(), top_.size()));
    std::wstring at = top_;
    while (!below.empty()) {
      const std::size_t end = below.find(L'\\');
      at += below.substr(0, end == std::wstring::npos ? below.size() : end + 1);
      below.erase(0, end == std::wstring::npos ? below.size() : end + 1);
      if (CreateDirectoryW(ExtendedForm(at).c_str(), nullptr)) {
        made_.insert(PathKey(at));
      } else if (GetLastError() != ERROR_ALREADY_EXISTS || !IsFolder(at)) {
        LetGoLocked(held, false);
        return false;
      }
      ++holders_[PathKey(at)];
      held.push_back(at);
    }
    return true;
  }

  // Lets go of what Hold held. When the file's job wrote nothing, the folders the batch made
  // there that no other file holds go if they are empty, deepest first.
  void LetGo(std::vector<std::wstring>& held, bool written) {
    Locked locked(lock_);
    LetGoLocked(held, written);
  }

 private:
  void LetGoLocked(std::vector<std::wstring>& held, bool written) {
    for (auto folder = held.rbegin(); folder != held.rend(); ++folder) {
      const std::wstring key = PathKey(*folder);
      if (--holders_[key] != 0 || written || !made_.count(key)) continue;
      if (RemoveDirectoryW(ExtendedForm(*folder).c_str())) made_.erase(key);
    }
    held.clear();
  }

  const std::wstring top_;  // with its closing separator
  Lock lock_;
  std::unordered_map<std::wstring, std::size_t> holders_;  // by PathKey
  std::unordered_set<std::wstring> made_;                  // by PathKey, and still there
};

// The stack each further thread of a batch's jobs reserves: a whole file job runs there (its
// checks, its folder's clean-up, the system's file calls), not only a cipher.
constexpr std::size_t kFileJobStack = std::size_t{256} << 10;
// The most files' jobs at once: one per processor, as many as a runner has threads. More jobs
// than processors gained nothing where it was measured, fewer lost (bench/RESULTS.md).
constexpr std::size_t kMaxFileJobsAtOnce = Win32ThreadRunner::kMaxWorkers;
// What the jobs at once may take between them: each holds a piece of the file (kStreamPiece)
// and its thread's stack at most, and a batch's peak stays well within 64 MiB of private
// memory beside its list.
constexpr std::size_t kJobsAtOnceMemory = std::size_t{8} << 20;
static_assert(kMaxFileJobsAtOnce * (kStreamPiece + kFileJobStack) <= kJobsAtOnceMemory);

// Whether the job of a file of `size` bytes spreads over the processors by itself.
bool SpreadsByItself(const FileJob& job, std::uint64_t size, std::size_t processors) {
  if (job.method == CipherMethod::Rc4) return processors > 1 && size > kRc4Piece;
  const bool encrypt = job.action == JobAction::Encrypt;
  // DES encrypts at most kMaxDesDataLength bytes, which a size_t counts: a larger input is
  // refused by its checks.
  const std::uint64_t frame =
      encrypt && size <= kMaxDesDataLength ? DesFrameLength(static_cast<std::size_t>(size)) : size;
  return DesThreads(frame, processors) > 1;
}

// What the files' jobs of a running batch share.
struct BatchRun {
  BatchRun(BatchJob& batch, JobProgress& progress)
      : batch(batch), progress(progress), cleanUp(BatchPaths(batch)), folders(batch.outputFolder) {}

  BatchJob& batch;
  JobProgress& progress;
  BatchCleanUp cleanUp;
  OutputFolders folders;
  std::vector<std::size_t> pending;  // the files to be done, in their order
};

// A worker's copy of the batch's job for one file; its copy of the password is wiped when it
// goes, as the batch's own is by its owner.
struct OwnJob {
  explicit OwnJob(const FileJob& batchJob) : job(batchJob) {}
  OwnJob(const OwnJob&) = delete;
  OwnJob& operator=(const OwnJob&) = delete;
  ~OwnJob() { SecureWipe(job.password); }
  FileJob job;
};

// Carries out one file's job, its output folders made first where they are missing.
JobResult CarryOutBatchFile(BatchRun& run, const BatchFile& file, JobProgress& share) {
  OwnJob own(run.batch.job);
  PointJobAt(own.job, file);
  std::vector<std::wstring> held;
  if (file.outputFolderMissing && !run.folders.Hold(std::wstring(FolderPartOf(file.output)), held)) {
    return {JobEnd::WriteFailed};
  }
  JobResult result = CarryOutFileJob(own.job, &share, &run.cleanUp, &file.checked);
  run.folders.LetGo(held, result.written());
  return result;
}

void RecordEnd(BatchFile& file, const JobResult& result) {
  if (result.written()) {
    file.state = BatchFileState::Written;
    file.original = result.original;
  } else if (result.end == JobEnd::Cancelled) {
    file.state = BatchFileState::NotStarted;
  } else if (result.end == JobEnd::OutputAppeared) {
    file.state = BatchFileState::OutputAppeared;
  } else {
    file.state = BatchFileState::Failed;
    file.end = result.end;
  }
}

// The batch's file `number` (from 0, in the order of `run.pending`), unless the batch has
// been cancelled; counted whole once it has ended.
void CarryOutNumbered(BatchRun& run, std::size_t number) {
  BatchFile& file = run.batch.files[run.pending[number]];
  if (run.progress.Cancelled()) {
    file.state = BatchFileState::NotStarted;
    return;
  }
  run.progress.StartFile(number + 1);
  JobProgress share(run.progress);
  const JobResult result = CarryOutBatchFile(run, file, share);
  run.progress.EndFile(share.Done(), ProgressBytes(run.batch.job, file.checked.size));
  RecordEnd(file, result);
}

// The files numbered from `first` up to `end`, `atOnce` at a time, each started in its turn.
void CarryOutRange(BatchRun& run, std::size_t first, std::size_t end, std::size_t atOnce) {
  struct Range {
    BatchRun& run;
    std::size_t first;
  } range{run, first};
  const Win32ThreadRunner runner(atOnce, kFileJobStack);
  runner.Run(
      end - first,
      [](void* context, std::size_t k) {
        auto& range = *static_cast<Range*>(context);
        CarryOutNumbered(range.run, range.first + k);
      },
      &range);
}

}  // namespace

bool PrepareBatch(BatchJob& batch, const std::vector<std::wstring>& chosen, JobProgress& progress) {
  batch.files.clear();
  batch.skippedEncrypted = 0;
  batch.ignoredPlain = 0;
  batch.unlisted.clear();
  if (!batch.outputFolder.empty()) batch.outputFolder = LongPath(batch.outputFolder);
  BatchLister lister(batch, progress, chosen.size() > 1);
  for (const std::wstring& path : chosen) {
    if (!lister.Add(path)) return false;
  }
  NoteExistingOutputs(batch);
  RefuseClashingOutputs(batch, lister.InputKeys());
  ProbedFolders probedFolders;
  for (BatchFile& file : batch.files) {
    if (progress.Cancelled()) return false;
    progress.Add(1);
    if (file.state != BatchFileState::Pending) continue;
    PointChecksAt(batch, file);
    if (std::optional<JobEnd> refused = CheckFileJob(batch.job, &probedFolders, &file.checked)) {
      file.state = BatchFileState::Failed;
      file.end = *refused;
    }
  }
  return true;
}

std::vector<std::size_t> ExistingOutputs(const BatchJob& batch) {
  std::vector<std::size_t> existing;
  for (std::size_t i = 0; i < batch.files.size(); ++i) {
    const BatchFile& file = batch.files[i];
    if (file.state == BatchFileState::Pending && file.outputExisted) existing.push_back(i);
  }
  return existing;
}

std::size_t FileJobsAtOnce(const FileJob& job, std::uint64_t size, std::size_t processors) {
  if (SpreadsByItself(job, size, processors)) return 1;
  const std::size_t byMemory = kJobsAtOnceMemory / (kStreamPiece + kFileJobStack);
  return std::clamp<std::size_t>(processors, 1, std::min(kMaxFileJobsAtOnce, byMemory));
}

void CarryOutBatch(BatchJob& batch, JobProgress& progress, std::size_t jobsAtOnce) {
  BatchRun run(batch, progress);
  std::uint64_t bytes = 0;
  for (std::size_t i = 0; i < batch.files.size(); ++i) {
    if (batch.files[i].state != BatchFileState::Pending) continue;
    run.pending.push_back(i);
    bytes += ProgressBytes(batch.job, batch.files[i].checked.size);
  }
  progress.SetBatch(run.pending.size(), bytes);
  const std::size_t processors = ProcessorsOfProcess();
  auto atOnce = [&](std::size_t number) {
    const std::uint64_t size = batch.files[run.pending[number]].checked.size;
    const std::size_t count = FileJobsAtOnce(batch.job, size, processors);
    return count > 1 && jobsAtOnce != 0 ? jobsAtOnce : count;
  };
  // The files in runs of those that share the processors, each file that has them to itself
  // on its own.
  for (std::size_t first = 0; first < run.pending.size();) {
    const std::size_t count = atOnce(first);
    std::size_t end = first + 1;
    while (count > 1 && end < run.pending.size() && atOnce(end) == count) ++end;
    CarryOutRange(run, first, end, count);
    first = end;
  }
}

BatchCounts CountBatch(const BatchJob& batch) {
  BatchCounts counts;
  counts.skipped = batch.skippedEncrypted;
  counts.failed = batch.unlisted.size();
  for (const BatchFile& file : batch.files) {
    switch (file.state) {
      case BatchFileState::Written:
        ++counts.written;
        if (file.original) ++(*file.original == OriginalEnd::Deleted ? counts.originalsDeleted : counts.originalsKept);
        break;
      case BatchFileState::Failed:
      case BatchFileState::OutputClash: ++counts.failed; break;
      case BatchFileState::KeptByChoice:
      case BatchFileState::OutputAppeared: ++counts.skipped; break;
      case BatchFileState::Pending:
      case BatchFileState::NotStarted: ++counts.notStarted; break;
    }
  }
  return counts;
}

}  // namespace vossbar
