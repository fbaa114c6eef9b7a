#include "jobs/replacement_file.h"

#include "jobs/file_facts.h"
#include "jobs/temp_file.h"
#include "win32/nt_file.h"

namespace vossbar {
namespace {

// Whether a target with `attributes` (INVALID_FILE_ATTRIBUTES: none there) is never replaced:
// a read-only file (the file system would let a rename replace one on some systems) or a
// directory (no place for the bytes).
bool NeverReplaced(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0;
}

// The target's folder when a new file there may take the target's place; empty otherwise.
std::wstring FolderTakingReplacement(const std::wstring& target) {
  if (target.empty()) return {};
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (NeverReplaced(attributes)) return {};
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    // What the replacing move needs of the target: delete access, which a program that
    // holds the file without delete sharing refuses.
    UniqueHandle replaced(CreateFileW(target.c_str(), DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!replaced) return {};
  }
  return FolderOf(target);
}

}  // namespace

bool CanReplace(const std::wstring& target) {
  const std::wstring folder = FolderTakingReplacement(target);
  std::wstring probePath;
  return !folder.empty() && CreateTempIn(folder, probePath, FILE_FLAG_DELETE_ON_CLOSE).valid();
}

ReplacementFile::ReplacementFile(const std::wstring& target, const std::wstring& input)
    : target_(target) {
  const std::wstring folder = FolderTakingReplacement(target);
  if (folder.empty()) return;
  std::wstring tempPath;
  file_ = CreateTempIn(folder, tempPath);
  if (!file_) return;
  note_.emplace(folder);
  DWORD kept = 0;
  const JobFiles own{target, input};
  if (IdentityOf(file_.get(), &kept)) RemoveLeftoversIn(folder, kept & kNewFileMarks, own);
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
  if ((!flushed_ && !Flush()) || !RenameOpenFile(file_.get(), target_)) return Discard();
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
