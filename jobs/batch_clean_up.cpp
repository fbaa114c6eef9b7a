#include "jobs/batch_clean_up.h"

#include <utility>

#include "jobs/file_facts.h"
#include "jobs/paths.h"
#include "jobs/temp_file.h"

namespace vossbar {

BatchCleanUp::BatchCleanUp(std::vector<std::wstring> spared) : spared_{std::move(spared), {}} {}

UniqueHandle BatchCleanUp::MakeNewFile(const std::wstring& folder, std::wstring& newFilePath) {
  const std::wstring key = PathKey(folder);
  if (Cleaned(key)) return CreateTempIn(folder, newFilePath);
  // A job for a folder being cleaned waits here until it is: then it finds it cleaned.
  Locked cleaning(cleaning_);
  if (Cleaned(key)) return CreateTempIn(folder, newFilePath);
  UniqueHandle file = CreateTempIn(folder, newFilePath);
  if (!file) return file;  // the folder stays to be cleaned by the next job there
  Clean(folder, file.get(), newFilePath);
  Locked locked(lock_);
  cleaned_.insert(key);
  return file;
}

bool BatchCleanUp::Cleaned(const std::wstring& folderKey) {
  Locked locked(lock_);
  return cleaned_.count(folderKey) != 0;
}

void BatchCleanUp::Clean(const std::wstring& folder, HANDLE newFile, const std::wstring& newFilePath) {
  notes_.emplace_back(folder);
  spared_.newFile = newFilePath;
  DWORD ownLook = 0;
  if (IdentityOf(newFile, &ownLook)) RemoveLeftoversIn(folder, ownLook, spared_);
  if (endedJobsCleaned_) return;
  endedJobsCleaned_ = true;
  CleanAfterEndedJobs(spared_);
}

}  // namespace vossbar
