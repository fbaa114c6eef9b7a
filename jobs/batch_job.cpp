#include "jobs/batch_job.h"

#include <windows.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "jobs/batch_names.h"
#include "jobs/file_facts.h"
#include "jobs/leftovers.h"
#include "jobs/replacement_file.h"
#include "jobs/temp_file.h"
#include "win32/handles.h"

namespace vossbar {
namespace {

// What a folder holds, each part by name: the files it brings and its subfolders.
struct FolderEntries {
  std::vector<std::wstring> files;
  std::vector<std::wstring> folders;
};

FolderEntries ReadFolder(const std::wstring& folder) {
  FolderEntries entries;
  WIN32_FIND_DATAW found;
  UniqueFindHandle search(FindFirstFileW((folder + L"\\*").c_str(), &found));
  if (!search) return entries;
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    // A junction or a symbolic link may lead anywhere, into a loop or out of the tree.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
    auto& list = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? entries.folders : entries.files;
    list.emplace_back(name);
  } while (FindNextFileW(search.get(), &found));
  std::sort(entries.files.begin(), entries.files.end());
  std::sort(entries.folders.begin(), entries.folders.end());
  return entries;
}

class BatchLister {
 public:
  BatchLister(BatchJob& batch, JobProgress& progress) : batch_(batch), progress_(progress) {}

  // False when cancelled.
  bool Add(const std::wstring& chosen) {
    std::wstring path = FullPath(chosen);
    if (path.empty()) path = chosen;
    // A missing file stays in the list: its check names it in the summary.
    if (!IsFolder(path)) {
      Take(path);
      return true;
    }
    return Walk(path);
  }

 private:
  // Depth first, a folder's files before its subfolders, each by name.
  bool Walk(std::wstring top) {
    while (!top.empty() && (top.back() == L'\\' || top.back() == L'/')) top.pop_back();
    std::vector<std::wstring> pending{top};
    while (!pending.empty()) {
      if (progress_.Cancelled()) return false;
      const std::wstring folder = std::move(pending.back());
      pending.pop_back();
      FolderEntries entries = ReadFolder(folder);
      for (const std::wstring& name : entries.files) {
        if (IsTempName(name)) continue;  // a job's new file, not yet in its target's place
        switch (ClassifyFolderFile(name, batch_.job.action)) {
          case FolderFile::Taken: Take(folder + L"\\" + name); break;
          case FolderFile::SkippedEncrypted: ++batch_.skippedEncrypted; break;
          case FolderFile::Ignored: break;
        }
      }
      for (auto name = entries.folders.rbegin(); name != entries.folders.rend(); ++name) {
        pending.push_back(folder + L"\\" + *name);
      }
    }
    return true;
  }

  void Take(const std::wstring& path) {
    if (!seen_.insert(PathKey(path)).second) return;
    BatchFile file;
    file.input = path;
    batch_.files.push_back(std::move(file));
    progress_.SetTotal(batch_.files.size());
  }

  BatchJob& batch_;
  JobProgress& progress_;
  std::unordered_set<std::wstring> seen_;
};

void RefuseClashingOutputs(BatchJob& batch) {
  std::vector<std::wstring> inputKeys, outputKeys;
  inputKeys.reserve(batch.files.size());
  outputKeys.reserve(batch.files.size());
  for (BatchFile& file : batch.files) {
    file.output = BatchOutputPath(file.input, batch.job.action, batch.outputFolder);
    const std::wstring full = FullPath(file.output);
    if (!full.empty()) file.output = full;
    inputKeys.push_back(PathKey(file.input));
    outputKeys.push_back(PathKey(file.output));
  }
  const std::vector<bool> clashing = ClashingOutputs(inputKeys, outputKeys);
  for (std::size_t i = 0; i < batch.files.size(); ++i) {
    if (clashing[i]) batch.files[i].state = BatchFileState::OutputClash;
  }
}

// The names in `folder`, as PathKey has them.
std::unordered_set<std::wstring> NamesIn(const std::wstring& folder) {
  std::unordered_set<std::wstring> names;
  WIN32_FIND_DATAW found;
  UniqueFindHandle search(FindFirstFileW((folder + L"*").c_str(), &found));
  if (!search) return names;
  do {
    names.insert(PathKey(found.cFileName));
  } while (FindNextFileW(search.get(), &found));
  return names;
}

// Which outputs exist, by one listing of each output folder rather than a look at each
// output: under Wine a look at a name that is not there reads the whole folder, and most of
// a batch's outputs are not there yet. A folder that cannot be listed shows no output: the
// outputs there are then never replaced.
void NoteExistingOutputs(BatchJob& batch) {
  std::unordered_map<std::wstring, std::unordered_set<std::wstring>> namesByFolder;
  for (BatchFile& file : batch.files) {
    const std::wstring folder = FolderOf(file.output);
    if (folder.empty()) continue;
    auto [names, added] = namesByFolder.try_emplace(PathKey(folder));
    if (added) names->second = NamesIn(folder);
    const std::wstring name = file.output.substr(file.output.find_last_of(L"\\/") + 1);
    file.outputExisted = names->second.count(PathKey(name)) != 0;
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

void PointJobAt(BatchJob& batch, const BatchFile& file) {
  batch.job.inputPath = file.input;
  batch.job.outputPath = file.output;
  batch.job.outputSeenAbsent = !file.outputExisted;
}

}  // namespace

bool PrepareBatch(BatchJob& batch, const std::vector<std::wstring>& chosen, JobProgress& progress) {
  batch.files.clear();
  batch.skippedEncrypted = 0;
  BatchLister lister(batch, progress);
  for (const std::wstring& path : chosen) {
    if (!lister.Add(path)) return false;
  }
  RefuseClashingOutputs(batch);
  NoteExistingOutputs(batch);
  ProbedFolders probedFolders;
  for (BatchFile& file : batch.files) {
    if (progress.Cancelled()) return false;
    progress.Add(1);
    if (file.state != BatchFileState::Pending) continue;
    PointJobAt(batch, file);
    if (std::optional<JobEnd> refused = CheckFileJob(batch.job, &probedFolders)) {
      file.state = BatchFileState::Failed;
      file.end = *refused;
      continue;
    }
    file.size = QueryFullFileSize(file.input).value_or(0);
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

void CarryOutBatch(BatchJob& batch, JobProgress& progress) {
  std::size_t count = 0;
  std::uint64_t bytes = 0;
  for (const BatchFile& file : batch.files) {
    if (file.state != BatchFileState::Pending) continue;
    ++count;
    bytes += file.size;
  }
  progress.SetBatch(count, bytes);
  BatchCleanUp cleanUp(BatchPaths(batch));
  std::size_t number = 0;
  std::uint64_t before = 0;
  for (BatchFile& file : batch.files) {
    if (file.state != BatchFileState::Pending) continue;
    if (progress.Cancelled()) {
      file.state = BatchFileState::NotStarted;
      continue;
    }
    progress.StartFile(++number, before);
    before += file.size;
    PointJobAt(batch, file);
    const JobResult result = CarryOutFileJob(batch.job, &progress, &cleanUp);
    if (result.written()) {
      file.state = BatchFileState::Written;
    } else if (result.end == JobEnd::Cancelled) {
      file.state = BatchFileState::NotStarted;
    } else if (result.end == JobEnd::OutputAppeared) {
      file.state = BatchFileState::KeptExisting;
    } else {
      file.state = BatchFileState::Failed;
      file.end = result.end;
    }
  }
  progress.StartFile(number, before);
}

BatchCounts CountBatch(const BatchJob& batch) {
  BatchCounts counts;
  counts.skipped = batch.skippedEncrypted;
  for (const BatchFile& file : batch.files) {
    switch (file.state) {
      case BatchFileState::Written: ++counts.written; break;
      case BatchFileState::Failed:
      case BatchFileState::OutputClash: ++counts.failed; break;
      case BatchFileState::KeptExisting: ++counts.skipped; break;
      case BatchFileState::Pending:
      case BatchFileState::NotStarted: ++counts.notStarted; break;
    }
  }
  return counts;
}

}  // namespace vossbar
