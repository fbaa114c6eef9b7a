#include "jobs/batch_clean_up.h"

#include <utility>

#include "jobs/file_facts.h"
#include "jobs/paths.h"

namespace vossbar {

BatchCleanUp::BatchCleanUp(std::vector<std::wstring> spared) : spared_{std::move(spared), {}} {}

void BatchCleanUp::Enter(const std::wstring& folder, HANDLE newFile, const std::wstring& newFilePath) {
  if (!entered_.insert(PathKey(folder)).second) return;
  notes_.emplace_back(folder);
  spared_.newFile = newFilePath;
  DWORD ownLook = 0;
  if (IdentityOf(newFile, &ownLook)) RemoveLeftoversIn(folder, ownLook, spared_);
  if (endedJobsCleaned_) return;
  endedJobsCleaned_ = true;
  CleanAfterEndedJobs(spared_);
}

}  // namespace vossbar
