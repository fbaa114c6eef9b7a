#include "ui/job_messages.h"

#include <algorithm>

#include "resources/texts.h"
#include "ui/output_path.h"

namespace vossbar {
namespace {

// The action's success text and the output's full path, and under them, when nothing could
// check the password, that the user should look at the output.
std::wstring SuccessText(JobAction action, const JobResult& result) {
  const bool encrypt = action == JobAction::Encrypt;
  std::wstring text = (encrypt ? texts::kEncryptSucceeded : texts::kDecryptSucceeded) +
                      result.outputPath;
  if (result.passwordUnchecked) text += std::wstring(L"\n") + texts::kRc4PasswordUnchecked;
  return text;
}

// The output failure, and on a line under it the reason that was found.
std::wstring OutputFailedBecause(const wchar_t* reason) {
  return std::wstring(texts::kOutputFailed) + L"\n" + reason;
}

}  // namespace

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
      return texts::kFileTooLarge;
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
  for (std::size_t i : existing) names.push_back(FileNameOf(batch.files[i].output));
  return std::to_wstring(existing.size()) + texts::kOutputsExistAfterCount + L'\n' +
         ListedNames(names) + L'\n' + texts::kReplaceOutputsQuestion;
}

namespace {

// Every file written, but for the .vsb files a folder brought to an encryption: they were
// never meant to be encrypted again.
bool EveryFileWritten(const BatchJob& batch, const BatchCounts& counts) {
  return counts.written > 0 && counts.failed == 0 && counts.notStarted == 0 &&
         counts.skipped == batch.skippedEncrypted;
}

// Why a file did not succeed, in the one-file box's words, on one line of the list: each of
// its lines ends in its own punctuation.
std::wstring ReasonOf(JobAction action, const BatchFile& file) {
  if (file.state == BatchFileState::OutputClash) return texts::kOutputClash;
  if (file.state == BatchFileState::KeptExisting) return texts::kOutputKept;
  std::wstring text = JobResultText(action, {file.end});
  text.erase(std::remove(text.begin(), text.end(), L'\n'), text.end());
  return text;
}

std::wstring Count(const wchar_t* label, std::size_t n) {
  return label + std::to_wstring(n) + texts::kCountUnit;
}

}  // namespace

std::wstring BatchResultText(const BatchJob& batch) {
  const bool encrypt = batch.job.action == JobAction::Encrypt;
  const BatchCounts counts = CountBatch(batch);
  if (EveryFileWritten(batch, counts)) {
    std::wstring text = (encrypt ? texts::kBatchEncryptSucceeded : texts::kBatchDecryptSucceeded) +
                        std::to_wstring(counts.written) + texts::kFilesWrittenTo +
                        (batch.outputFolder.empty() ? std::wstring(texts::kBesideTheirInputs)
                                                    : batch.outputFolder);
    if (batch.skippedEncrypted > 0) {
      text += L'\n';
      text += texts::kEncryptedSkippedBefore + std::to_wstring(batch.skippedEncrypted) +
              texts::kEncryptedSkippedAfter;
    }
    return text;
  }
  std::wstring text = (encrypt ? texts::kBatchEncryptEnded : texts::kBatchDecryptEnded) +
                      Count(texts::kCountSucceeded, counts.written) +
                      Count(texts::kCountFailed, counts.failed) +
                      Count(texts::kCountSkipped, counts.skipped) +
                      Count(texts::kCountNotDone, counts.notStarted) + texts::kCountsEnd;
  bool cancelled = false;
  std::vector<std::wstring> notSucceeded;
  for (const BatchFile& file : batch.files) {
    if (file.state == BatchFileState::NotStarted) cancelled = true;
    const bool listed = file.state == BatchFileState::Failed ||
                        file.state == BatchFileState::OutputClash ||
                        file.state == BatchFileState::KeptExisting;
    if (!listed) continue;
    notSucceeded.push_back(FileNameOf(file.input) + texts::kFileReasonSeparator +
                           ReasonOf(batch.job.action, file));
  }
  if (cancelled) {
    text += L'\n';
    text += texts::kBatchCancelled;
  }
  if (!notSucceeded.empty()) {
    text += L'\n';
    text += texts::kFilesNotSucceeded;
    text += L'\n';
    text += ListedNames(notSucceeded);
  }
  return text;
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
