#include "ui/job_messages.h"

#include "resources/texts.h"

namespace vossbar {

std::wstring JobResultText(JobAction action, const JobResult& result) {
  const bool encrypt = action == JobAction::Encrypt;
  // A decryption the cipher cannot make sense of says what likely went wrong.
  const wchar_t* cipherFailed = encrypt ? texts::kEncryptFailed : texts::kAlgorithmErrorExplained;
  switch (result.end) {
    case JobEnd::Written:
      return (encrypt ? texts::kEncryptSucceeded : texts::kDecryptSucceeded) + result.outputPath;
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
    case JobEnd::Cancelled:
      return texts::kJobCancelled;
    case JobEnd::EmptyInput:
    case JobEnd::NoDesFile:
    case JobEnd::InputChanged:
    case JobEnd::NoMemory:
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
