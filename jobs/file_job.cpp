#include "jobs/file_job.h"

#include <utility>

#include "cipher/des_frame.h"
#include "jobs/file_services.h"
#include "jobs/gbk_text.h"
#include "jobs/secure_wipe.h"
#include "jobs/thread_runner.h"
#include "jobs/wait_cursor.h"
#include "resources/texts.h"

namespace vossbar {
namespace {

// Reads, transforms and writes; returns the text that tells the outcome and whether the
// output was written. The file's bytes live in one buffer throughout: read into it,
// transformed in place by the cipher and written from it.
JobOutcome Process(const FileJob& job, CipherMethod method) {
  const bool encrypt = job.action == JobAction::Encrypt;
  const wchar_t* const cipherFailed = encrypt ? texts::kEncryptFailed : texts::kAlgorithmError;

  std::optional<ByteString> password = ToGbk(job.password);
  if (!password) return {cipherFailed, false};
  WipeOnExit<ByteString> wipePassword(*password);

  ByteString data = ReadWholeFile(job.inputPath);
  const Win32ThreadRunner cores;  // DES of a large file runs on every processor core
  data = encrypt ? EncryptData(std::move(data), *password, method, cores)
                 : DecryptData(std::move(data), *password, method, cores);
  if (data.empty()) return {cipherFailed, false};
  if (!WriteWholeFile(job.outputPath, data)) return {texts::kOutputFailed, false};
  const std::wstring where = FullPath(job.outputPath);
  return {(encrypt ? texts::kEncryptSucceeded : texts::kDecryptSucceeded) +
              (where.empty() ? job.outputPath : where),
          true};
}

}  // namespace

std::uint64_t MaxInputSize(JobAction action) {
  return action == JobAction::Encrypt ? kMaxInputSize : DesFrameLength(kMaxInputSize);
}

JobOutcome CarryOutFileJob(const FileJob& job, JobProgress* /*progress*/) {
  const bool encrypt = job.action == JobAction::Encrypt;
  if (!job.method) {
    return {encrypt ? texts::kChooseEncryptMethod : texts::kChooseDecryptMethod};
  }
  const std::optional<std::uint64_t> size = QueryFullFileSize(job.inputPath);
  if (!size) return {texts::kInputMissing};
  if (*size > MaxInputSize(job.action)) return {texts::kFileTooLarge};
  return Process(job, *job.method);
}

bool RunFileJob(const FileJob& job, HWND owner, const MessageSink& sink) {
  JobOutcome outcome;
  {
    WaitCursor wait;
    outcome = CarryOutFileJob(job);
  }
  sink(MessageRequest{std::move(outcome.text), 0, texts::kMessageTitle, owner});
  return outcome.written;
}

}  // namespace vossbar
