#include "jobs/replacement_file.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "jobs/batch_clean_up.h"
#include "jobs/file_facts.h"
#include "jobs/leftovers.h"
#include "jobs/paths.h"
#include "jobs/temp_file.h"
#include "win32/named_mutex.h"

namespace vossbar {
namespace {

// How long a step on the target is tried again while something else holds the target for a
// moment: a program that looks at it (an indexer, a virus scanner), or a job of ours that
// looks at it by another spelling or without a turn (the clean-up's look at the files it
// spares). Any open handle blocks a move onto the target. A program that holds the target for
// longer still fails the step, after this.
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

// How long a job waits for its turn at a target (TargetTurn). Another job's turn is a few
// steps of the file system, which a disk busy with other writes can hold up for seconds;
// after this the job goes on without its turn, as if it were alone.
constexpr DWORD kTurnWaitMs = 30000;

// The jobs of this program, in every process, onto one target take turns at it for the
// steps that hold it: the look at it and the move onto it with what follows until the
// moved file is closed. So none of them fails for another's hold, however slowly the disk
// lets that hold end; only other programs' holds are waited out for kBrieflyHeldMs. The
// turn goes by the target's name: two spellings of one file take no turns, and their steps
// are tried again as before.
class TargetTurn {
 public:
  explicit TargetTurn(const std::wstring& target) : mutex_(MutexName(target), kTurnWaitMs) {}

 private:
  static std::wstring MutexName(const std::wstring& target) {
    // FNV-1a over the name's key: the same in every build, short enough for a mutex's name.
    std::uint64_t hash = 14695981039346656037ull;
    for (const wchar_t unit : PathKey(target)) {
      hash = (hash ^ static_cast<std::uint16_t>(unit)) * 1099511628211ull;
    }
    wchar_t name[64];
    wsprintfW(name, L"Local\\vossbar-target-%08lx%08lx", static_cast<unsigned long>(hash >> 32),
              static_cast<unsigned long>(hash & 0xFFFFFFFFu));
    return name;
  }

  HeldNamedMutex mutex_;
};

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
  const TargetTurn turn(path);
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
  // A move onto a file that is open anywhere is refused, as denied access: the program's
  // other jobs onto the target wait for the turn, another program's look is waited out.
  if (!flushed_ && !Flush()) return Discard();
  // A target that was not there is taken by no move that replaces.
  std::optional<TargetTurn> turn;
  if (atTarget_ == FileAtName::Replace) turn.emplace(target_);
  if (!TriedWhileBrieflyHeld({ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION},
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
