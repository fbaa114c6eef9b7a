#include "ui/job_messages.h"

#include "resources/texts.h"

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

bool TellJobResult(JobAction action, const JobResult& result, HWND owner,
                   const MessageSink& sink) {
  sink(MessageRequest{JobResultText(action, result), 0, texts::kMessageTitle, owner});
  return result.written();
}

}  // namespace vossbar
