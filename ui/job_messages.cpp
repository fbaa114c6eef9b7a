#include "ui/job_messages.h"

#include <algorithm>

#include "resources/texts.h"
#include "ui/output_path.h"

namespace vossbar {
namespace {

// The action's success text and the output's full path, and under them, when nothing could
// check the password, that the user should look at the output, and what became of an
// original that was to be deleted.
std::wstring SuccessText(JobAction action, const JobResult& result) {
  const bool encrypt = action == JobAction::Encrypt;
  std::wstring text = (encrypt ? texts::kEncryptSucceeded : texts::kDecryptSucceeded) +
                      result.outputPath;
  if (result.passwordUnchecked) text += std::wstring(L"\n") + texts::kRc4PasswordUnchecked;
  if (result.original) {
    text += L'\n';
    text += *result.original == OriginalEnd::Deleted
                ? std::wstring(texts::kOriginalDeleted)
                : texts::kOriginalKeptBecause + OriginalEndText(*result.original);
  }
  return text;
}

// The output failure, and on a line under it the reason that was found.
std::wstring OutputFailedBecause(const wchar_t* reason) {
  return std::wstring(texts::kOutputFailed) + L"\n" + reason;
}

}  // namespace

std::wstring OriginalEndText(OriginalEnd end) {
  switch (end) {
    case OriginalEnd::Deleted: return texts::kOriginalDeleted;
    case OriginalEnd::NotProven: return texts::kOriginalNotProven;
    case OriginalEnd::ReadBackFailed: return texts::kOriginalReadBackFailed;
    case OriginalEnd::Cancelled: return texts::kOriginalCheckCancelled;
    case OriginalEnd::InPlace: return texts::kOriginalInPlace;
    case OriginalEnd::Changed: return texts::kOriginalChanged;
    case OriginalEnd::ReadOnly: return texts::kOriginalReadOnly;
    case OriginalEnd::Held: return texts::kOriginalHeld;
    case OriginalEnd::Missing: return texts::kOriginalMissing;
    case OriginalEnd::Failed: break;
  }
  return texts::kOriginalDeleteRefused;
}

std::wstring DeleteOriginalQuestion(std::wstring_view name) {
  return texts::kDeleteOriginalsBefore + (texts::kDeleteOriginalQuoteBefore + std::wstring(name)) +
         texts::kDeleteOriginalQuoteAfter + texts::kDeleteOriginalsQuestion;
}

std::wstring DeleteOriginalsQuestion(std::size_t count) {
  return texts::kDeleteOriginalsBefore + (texts::kDeleteOriginalsCountBefore + std::to_wstring(count)) +
         texts::kDeleteOriginalsCountAfter +
         texts::kDeleteOriginalsQuestion;
}

std::wstring JobResultText(JobAction action, const JobResult& result) {
  const bool encrypt = action == JobAction::Encrypt;
  // A decryption the cipher cannot make sense of says what likely went wrong.
  const wchar_t* cipherFailed = encrypt ? texts::kEncryptFailed : texts::kAlgorithmErrorExplained;
  switch (result.end) {
    case JobEnd::Written:
      return SuccessText(action, result);
    case JobEnd::InputMissing:
      return encrypt ? texts::kInputMissing : texts::kDecryptInputMissing;
    case JobEnd::InputTooLarge:
      return encrypt ? texts::kTooLargeForDes : texts::kTooLargeToBeDesFile;
    case JobEnd::EmptyPassword:
      return texts::kEmptyPassword;
    case JobEnd::PasswordUnusable:
      return texts::kPasswordUnusable;
    case JobEnd::NoChineseCodePage:
      return texts::kNoChineseSupportForPassword;
    case JobEnd::ReadFailed:
      return texts::kReadFailed;
    case JobEnd::EncryptedByDes:
      return texts::kEncryptedByDes;
    case JobEnd::WriteFailed:
      return texts::kOutputFailed;
    case JobEnd::NoOutput:
      return OutputFailedBecause(texts::kNoOutputGiven);
    case JobEnd::OutputIsFolder:
      return OutputFailedBecause(texts::kOutputIsFolder);
    case JobEnd::OutputFolderMissing:
      return OutputFailedBecause(texts::kOutputFolderMissing);
    case JobEnd::OutputReadOnly:
      return OutputFailedBecause(texts::kOutputReadOnly);
    case JobEnd::OutputHeld:
      return OutputFailedBecause(texts::kOutputHeld);
    case JobEnd::DiskFull:
      return OutputFailedBecause(texts::kDiskFull);
    case JobEnd::OutputTooLargeForVolume:
      return OutputFailedBecause(texts::kOutputVolumeIsFat);
    case JobEnd::OutputAppeared:
      return texts::kOutputKept;
    case JobEnd::Cancelled:
      return texts::kJobCancelled;
    case JobEnd::InputChanged:
      return encrypt ? texts::kInputChangedWhileEncrypting : texts::kInputChangedWhileDecrypting;
    case JobEnd::NoMemory:
      return texts::kOutOfMemory;
    case JobEnd::EmptyInput:
    case JobEnd::NoDesFile:
      break;
  }
  return cipherFailed;
}

std::wstring ListedNames(const std::vector<std::wstring>& names) {
  std::wstring lines;
  for (std::size_t i = 0; i < names.size() && i < kListedFiles; ++i) {
    if (i > 0) lines += L'\n';
    lines += names[i];
  }
  if (names.size() > kListedFiles) {
    lines += L'\n';
    lines += texts::kMoreFilesBefore + std::to_wstring(names.size() - kListedFiles) +
             texts::kMoreFilesAfter;
  }
  return lines;
}

std::wstring ReplaceOutputsQuestion(const BatchJob& batch, const std::vector<std::size_t>& existing) {
  std::vector<std::wstring> names;
  for (std::size_t i : existing) names.push_back(batch.files[i].outputPlace);
  std::wstring question = std::to_wstring(existing.size()) + texts::kOutputsExistAfterCount + L'\n' +
                          ListedNames(names) + L'\n';
  // An RC4 decryption under a wrong password writes random bytes over each of them.
  if (batch.job.action == JobAction::Decrypt && batch.job.method == CipherMethod::Rc4) {
    question += texts::kReplaceOutputsUncheckedRc4;
    question += L'\n';
  }
  return question + texts::kReplaceOutputsQuestion;
}

namespace {

// Every file written, but for the .vsb files a folder brought to an encryption: they were
// never meant to be encrypted again.
bool EveryFileWritten(const BatchJob& batch, const BatchCounts& counts) {
  return counts.written > 0 && counts.failed == 0 && counts.notStarted == 0 &&
         counts.skipped == batch.skippedEncrypted;
}

// Why a file did not succeed or was skipped, in the one-file box's words, on one line of the
// list: each of its lines ends in its own punctuation.
std::wstring ReasonOf(JobAction action, const BatchFile& file) {
  if (file.state == BatchFileState::OutputClash) return texts::kOutputClash;
  if (file.state == BatchFileState::KeptByChoice) return texts::kOutputKeptByChoice;
  if (file.state == BatchFileState::OutputAppeared) return texts::kOutputKept;
  std::wstring text = JobResultText(action, {file.end});
  text.erase(std::remove(text.begin(), text.end(), L'\n'), text.end());
  return text;
}

std::wstring ReasonOf(FolderFailure failure) {
  switch (failure) {
    case FolderFailure::NoAccess: return texts::kFolderNoAccess;
    case FolderFailure::Gone: return texts::kFolderGone;
    case FolderFailure::ReadFailed: break;
  }
  return texts::kFolderReadFailed;
}

std::wstring Count(const wchar_t* label, std::size_t n) {
  return label + std::to_wstring(n) + texts::kCountUnit;
}

// The places that share one reason, in the order of their first.
struct ReasonGroup {
  std::wstring reason;
  std::vector<std::wstring> places;
};

// A reason shared by this many files or more is told once for all of them: a list of the
// same long reason would make the box taller than the screen.
constexpr std::size_t kGroupedFrom = 3;
// How many of a group's places its line names.
constexpr std::size_t kGroupNamed = 3;

void AddToGroup(std::vector<ReasonGroup>& groups, std::wstring reason, std::wstring place) {
  for (ReasonGroup& group : groups) {
    if (group.reason == reason) {
      group.places.push_back(std::move(place));
      return;
    }
  }
  groups.push_back({std::move(reason), {std::move(place)}});
}

// The lines of a list of groups: a small group as one line a place ("报告.doc：reason"), a
// larger one as "12 个文件：reason" and a line naming its first places; at most kListedFiles
// entries, then "…另有 N 个" for the places not named.
std::wstring GroupedLines(const std::vector<ReasonGroup>& groups) {
  std::vector<std::wstring> entries;
  std::size_t unnamed = 0;
  for (const ReasonGroup& group : groups) {
    if (group.places.size() < kGroupedFrom) {
      for (const std::wstring& place : group.places) {
        if (entries.size() < kListedFiles) entries.push_back(place + texts::kFileReasonSeparator + group.reason);
        else ++unnamed;
      }
      continue;
    }
    if (entries.size() >= kListedFiles) {
      unnamed += group.places.size();
      continue;
    }
    std::wstring entry = std::to_wstring(group.places.size()) + texts::kGroupedFilesAfterCount +
                         group.reason + L'\n' + texts::kGroupedPlacesIndent;
    for (std::size_t i = 0; i < kGroupNamed && i < group.places.size(); ++i) {
      if (i > 0) entry += texts::kNameSeparator;
      entry += group.places[i];
    }
    if (group.places.size() > kGroupNamed) entry += texts::kAndTheOthers;
    entries.push_back(std::move(entry));
  }
  std::wstring lines;
  for (const std::wstring& entry : entries) {
    if (!lines.empty()) lines += L'\n';
    lines += entry;
  }
  if (unnamed > 0) {
    lines += L'\n';
    lines += texts::kMoreFilesBefore + std::to_wstring(unnamed) + texts::kMoreFilesAfter;
  }
  return lines;
}

// The section of a summary under `heading`, or nothing when it has no lines.
std::wstring Section(const wchar_t* heading, const std::wstring& lines) {
  if (lines.empty()) return {};
  return std::wstring(L"\n") + heading + L'\n' + lines;
}

std::wstring EncryptedSkippedLine(const BatchJob& batch) {
  return texts::kEncryptedSkippedBefore + std::to_wstring(batch.skippedEncrypted) +
         texts::kEncryptedSkippedAfter;
}

// What a batch that found no file to work on says: the folders were empty, or held only
// files that the action passes over.
std::wstring NothingFoundText(const BatchJob& batch) {
  const bool encrypt = batch.job.action == JobAction::Encrypt;
  if (encrypt) {
    if (batch.skippedEncrypted == 0) return texts::kNothingToEncryptEmpty;
    return texts::kNothingToEncryptOnlyEncrypted + EncryptedSkippedLine(batch);
  }
  if (batch.ignoredPlain == 0) return texts::kNothingToDecryptEmpty;
  return texts::kNothingToDecryptBefore + std::to_wstring(batch.ignoredPlain) +
         texts::kNothingToDecryptAfter;
}

// Under a batch that was to delete its originals: how many went and how many stay, and the
// files whose originals stay, grouped by why.
std::wstring OriginalsLines(const BatchJob& batch, const BatchCounts& counts) {
  if (!batch.job.deleteOriginal || counts.written == 0) return {};
  std::wstring text = std::wstring(L"\n") + Count(texts::kOriginalsDeletedCount, counts.originalsDeleted) +
                      Count(texts::kOriginalsKeptCount, counts.originalsKept) + texts::kCountsEnd;
  std::vector<ReasonGroup> kept;
  for (const BatchFile& file : batch.files) {
    if (file.state != BatchFileState::Written || !file.original) continue;
    if (*file.original != OriginalEnd::Deleted) AddToGroup(kept, OriginalEndText(*file.original), file.place);
  }
  return text + Section(texts::kOriginalsKept, GroupedLines(kept));
}

// Under an RC4 decryption that wrote anything: nothing could check its password.
std::wstring UncheckedNote(const BatchJob& batch, const BatchCounts& counts) {
  const bool unchecked = batch.job.action == JobAction::Decrypt &&
                         batch.job.method == CipherMethod::Rc4 && counts.written > 0;
  return unchecked ? std::wstring(L"\n") + texts::kRc4PasswordUnchecked : std::wstring();
}

}  // namespace

std::wstring BatchResultText(const BatchJob& batch) {
  const bool encrypt = batch.job.action == JobAction::Encrypt;
  const BatchCounts counts = CountBatch(batch);
  if (batch.files.empty() && batch.unlisted.empty()) return NothingFoundText(batch);
  if (EveryFileWritten(batch, counts)) {
    std::wstring text = (encrypt ? texts::kBatchEncryptSucceeded : texts::kBatchDecryptSucceeded) +
                        std::to_wstring(counts.written) + texts::kFilesWrittenTo +
                        (batch.outputFolder.empty() ? std::wstring(texts::kBesideTheirInputs)
                                                    : batch.outputFolder);
    if (batch.skippedEncrypted > 0) text += L'\n' + EncryptedSkippedLine(batch);
    return text + OriginalsLines(batch, counts) + UncheckedNote(batch, counts);
  }
  std::wstring text = (encrypt ? texts::kBatchEncryptEnded : texts::kBatchDecryptEnded) +
                      Count(texts::kCountSucceeded, counts.written) +
                      Count(texts::kCountFailed, counts.failed) +
                      Count(texts::kCountSkipped, counts.skipped) +
                      Count(texts::kCountNotDone, counts.notStarted) + texts::kCountsEnd;
  bool cancelled = false;
  std::vector<ReasonGroup> failed, skipped;
  for (const UnlistedFolder& folder : batch.unlisted) AddToGroup(failed, ReasonOf(folder.failure), folder.place);
  for (const BatchFile& file : batch.files) {
    switch (file.state) {
      case BatchFileState::NotStarted: cancelled = true; break;
      case BatchFileState::Failed:
      case BatchFileState::OutputClash: AddToGroup(failed, ReasonOf(batch.job.action, file), file.place); break;
      case BatchFileState::KeptByChoice:
      case BatchFileState::OutputAppeared: AddToGroup(skipped, ReasonOf(batch.job.action, file), file.place); break;
      case BatchFileState::Pending:
      case BatchFileState::Written: break;
    }
  }
  if (cancelled) {
    text += L'\n';
    text += texts::kBatchCancelled;
  }
  text += Section(texts::kFilesNotSucceeded, GroupedLines(failed));
  std::wstring skippedLines = GroupedLines(skipped);
  if (batch.skippedEncrypted > 0) skippedLines += (skippedLines.empty() ? L"" : L"\n") + EncryptedSkippedLine(batch);
  text += Section(texts::kFilesSkipped, skippedLines);
  return text + OriginalsLines(batch, counts) + UncheckedNote(batch, counts);
}

bool TellBatchResult(const BatchJob& batch, HWND owner, const MessageSink& sink) {
  sink(MessageRequest{BatchResultText(batch), 0, texts::kMessageTitle, owner});
  return EveryFileWritten(batch, CountBatch(batch));
}

bool TellJobResult(JobAction action, const JobResult& result, HWND owner,
                   const MessageSink& sink) {
  sink(MessageRequest{JobResultText(action, result), 0, texts::kMessageTitle, owner});
  return result.written();
}

}  // namespace vossbar
