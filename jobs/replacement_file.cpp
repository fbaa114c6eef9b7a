#include "jobs/replacement_file.h"

#include <algorithm>
#include <initializer_list>

#include "jobs/batch_clean_up.h"
#include "jobs/file_facts.h"
#include "jobs/leftovers.h"
#include "jobs/paths.h"
#include "jobs/temp_file.h"

namespace vossbar {
namespace {

// How long a step on the target is tried again while another job holds the target for a
// moment: its probe's handle, or its handle on its output just moved into the target's
// place, open until the output has its attributes. Each blocks a move onto the target, and
// the second a probe too. A program that holds the target for longer still fails the step,
// after this.
constexpr DWORD kBrieflyHeldMs = 1000;

// Whether `step` succeeded, tried again while it fails with one of `transient` errors, for
// kBrieflyHeldMs at most; GetLastError() then tells the last failure.
template <typename Step>
bool TriedWhileBrieflyHeld(std::initializer_list<DWORD> transient, Step step) {
  const DWORD start = GetTickCount();
  for (DWORD pause = 1;; pause = std::min<DWORD>(pause * 2, 50)) {
    if (step()) return true;
    const DWORD error = GetLastError();
    if (std::find(transient.begin(), transient.end(), error) == transient.end() ||
        GetTickCount() - start >= kBrieflyHeldMs) {
      return false;
    }
    Sleep(pause);
    SetLastError(error);
  }
}

// Whether a target with `attributes` (INVALID_FILE_ATTRIBUTES: none there) is never replaced:
// a read-only file (the file system would let a rename replace one on some systems) or a
// directory (no place for the bytes).
bool NeverReplaced(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0;
}

// The target's folder when a new file there may take the target's place; empty otherwise.
// A target seen absent is not looked at again: its commit keeps whatever has come there.
std::wstring FolderTakingReplacement(const std::wstring& target, TargetState targetState) {
  if (target.empty()) return {};
  // What the rest of the job calls it: the new file and the move name the target exactly.
  const std::wstring path = ExtendedPath(target);
  if (targetState == TargetState::SeenAbsent) return FolderOf(path);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (NeverReplaced(attributes)) return {};
  if (attributes != INVALID_FILE_ATTRIBUTES && !OpensForReplacement(path)) return {};
  return FolderOf(path);
}

}  // namespace

// Held for no longer than the look, so that another job's move onto the target is kept
// waiting as little as can be.
bool OpensForReplacement(const std::wstring& path) {
  return TriedWhileBrieflyHeld({ERROR_SHARING_VIOLATION}, [&] {
    return UniqueHandle(CreateFileW(path.c_str(), DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr))
        .valid();
  });
}

bool CanReplace(const std::wstring& target, ProbedFolders* probedFolders, TargetState targetState) {
  const std::wstring folder = FolderTakingReplacement(target, targetState);
  if (folder.empty()) return false;
  if (probedFolders && probedFolders->folders.count(folder)) return true;
  std::wstring probePath;
  if (!CreateTempIn(folder, probePath, FILE_FLAG_DELETE_ON_CLOSE).valid()) return false;
  if (probedFolders) probedFolders->folders.insert(folder);
  return true;
}

ReplacementFile::ReplacementFile(const std::wstring& target, const std::wstring& input,
                                 BatchCleanUp* batchCleanUp, TargetState targetState)
    : target_(ExtendedPath(target)),
      atTarget_(targetState == TargetState::SeenAbsent ? FileAtName::Keep : FileAtName::Replace) {
  const std::wstring folder = FolderTakingReplacement(target, targetState);
  if (folder.empty()) return;
  std::wstring tempPath;
  file_ = batchCleanUp ? batchCleanUp->MakeNewFile(folder, tempPath) : CreateTempIn(folder, tempPath);
  if (!file_ || batchCleanUp) return;
  note_.emplace(folder);
  // The new file shows what every new file of ours in this folder shows.
  DWORD ownLook = 0;
  const SparedFiles own{{target, input}, tempPath};
  if (IdentityOf(file_.get(), &ownLook)) RemoveLeftoversIn(folder, ownLook, own);
  CleanAfterEndedJobs(own);
}

ReplacementFile::~ReplacementFile() {
  if (file_) Discard();
}

bool ReplacementFile::Flush() {
  flushed_ = file_ && FlushFileBuffers(file_.get());
  return flushed_;
}

// Held open without sharing up to and through the move: no other job's clean-up can open
// the file, and nothing can take its place, between its last byte and the move. It keeps its
// marks until it is in the target's place, so that whatever stops the program in between
// leaves a hidden leftover for the clean-up, never a visible copy of the data.
bool ReplacementFile::Commit() {
  if (!file_) return false;
  // A move onto a file that is open anywhere is refused, as denied access: other jobs onto
  // the same target hold it for moments.
  if ((!flushed_ && !Flush()) ||
      !TriedWhileBrieflyHeld({ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION},
                             [&] { return RenameOpenFile(file_.get(), target_, atTarget_); })) {
    return Discard();
  }
  // In place: the output is a file like any other. Failing that, it is the user's complete
  // output all the same, only hidden.
  SetOpenFileAttributes(file_.get(), 0);
  file_.reset();
  return true;
}

// Deletes the new file through its handle, before the handle closes: by name, another file
// could have taken its place. Keeps the reason of the failure that led here.
bool ReplacementFile::Discard() {
  const DWORD error = GetLastError();
  DeleteOpenFile(file_.get());
  file_.reset();
  SetLastError(error);
  return false;
}

}  // namespace vossbar
