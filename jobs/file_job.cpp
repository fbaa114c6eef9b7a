#include "jobs/file_job.h"

#include <utility>

#include "cipher/des_frame.h"
#include "cipher/rc4.h"
#include "cipher/wipe.h"
#include "jobs/file_services.h"
#include "jobs/file_stream.h"
#include "jobs/gbk_text.h"
#include "jobs/secure_wipe.h"
#include "jobs/unique_handle.h"
#include "jobs/wait_cursor.h"
#include "resources/texts.h"

namespace vossbar {
namespace {

// The input, opened so that no other program can write to it while the job reads it.
UniqueHandle OpenInput(const std::wstring& path) {
  return UniqueHandle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

bool HasSize(HANDLE file, std::uint64_t size) {
  LARGE_INTEGER now;
  return GetFileSizeEx(file, &now) && static_cast<std::uint64_t>(now.QuadPart) == size;
}

// The texts that tell how a job of one action ended.
struct ActionTexts {
  const wchar_t* cipherFailed;
  const wchar_t* succeeded;
};

// The DES file's data length, from its first block alone: a wrong password or a file that
// is no DES file is refused here, before anything is written.
std::optional<std::size_t> CheckedDesDataLength(HANDLE input, std::uint64_t size,
                                                const des::KeySchedule& schedule) {
  if (size % des::kBlockSize != 0) return std::nullopt;
  std::uint8_t first[des::kBlockSize];
  if (!ReadAt(input, 0, first, sizeof first)) return std::nullopt;
  des::CryptBlocks(schedule, first, 1);
  const std::optional<std::size_t> n = DesDataLength(first, size);
  Wipe(first, sizeof first);
  return n;
}

// Opens the output beside its target, streams the input through the cipher into it and puts
// it in the target's place: on any failure and on a cancel the target and the input stay as
// they were and no new file is left.
template <typename Streaming>
JobOutcome StreamInto(const FileJob& job, UniqueHandle& input, std::uint64_t size,
                      const ActionTexts& told, JobProgress& progress, Streaming stream) {
  ReplacementFile output(job.outputPath);
  if (!output.ok()) return {texts::kOutputFailed};
  progress.SetTotal(size);
  StreamEnd end = stream(output.handle());
  // A size that changed means pieces read from different contents: never a success.
  if (end == StreamEnd::Done && !HasSize(input.get(), size)) end = StreamEnd::ReadFailed;
  input.reset();  // closed before the move: the output may replace the input itself
  if (end == StreamEnd::Done && !output.Flush()) end = StreamEnd::WriteFailed;
  if (end == StreamEnd::Done && progress.Cancelled()) end = StreamEnd::Cancelled;
  if (end == StreamEnd::Done && !output.Commit()) end = StreamEnd::WriteFailed;
  switch (end) {
    case StreamEnd::Done:
      break;
    case StreamEnd::ReadFailed:
      return {told.cipherFailed};
    case StreamEnd::WriteFailed:
      return {texts::kOutputFailed};
    case StreamEnd::Cancelled:
      return {texts::kJobCancelled, false, true};
  }
  const std::wstring where = FullPath(job.outputPath);
  return {told.succeeded + (where.empty() ? job.outputPath : where), true};
}

// Ciphers the input of `size` bytes (as checked) into the output; returns the text that
// tells the outcome and whether the output was written.
JobOutcome Process(const FileJob& job, CipherMethod method, std::uint64_t size,
                   JobProgress& progress) {
  const bool encrypt = job.action == JobAction::Encrypt;
  const ActionTexts told = encrypt
                               ? ActionTexts{texts::kEncryptFailed, texts::kEncryptSucceeded}
                               : ActionTexts{texts::kAlgorithmError, texts::kDecryptSucceeded};

  std::optional<ByteString> password = ToGbk(job.password);
  if (!password) return {told.cipherFailed};
  WipeOnExit<ByteString> wipePassword(*password);

  UniqueHandle input = OpenInput(job.inputPath);
  if (!input || size == 0 || !HasSize(input.get(), size)) return {told.cipherFailed};

  if (method == Rc4) {
    rc4::State state;
    rc4::KeySetup(state, password->data(), password->size());
    return StreamInto(job, input, size, told, progress, [&](HANDLE output) {
      return Rc4Stream(input.get(), size, output, state, progress);
    });
  }
  const des::KeySchedule schedule =
      DesKeySchedule(*password, encrypt ? des::Direction::Encrypt : des::Direction::Decrypt);
  if (encrypt) {
    return StreamInto(job, input, size, told, progress, [&](HANDLE output) {
      return EncryptDesStream(input.get(), size, output, schedule, progress);
    });
  }
  const std::optional<std::size_t> n = CheckedDesDataLength(input.get(), size, schedule);
  if (!n) return {told.cipherFailed};
  return StreamInto(job, input, size, told, progress, [&](HANDLE output) {
    return DecryptDesStream(input.get(), size, *n, output, schedule, progress);
  });
}

}  // namespace

std::uint64_t MaxInputSize(JobAction action) {
  return action == JobAction::Encrypt ? kMaxInputSize : DesFrameLength(kMaxInputSize);
}

JobOutcome CarryOutFileJob(const FileJob& job, JobProgress* progress) {
  const bool encrypt = job.action == JobAction::Encrypt;
  if (!job.method) {
    return {encrypt ? texts::kChooseEncryptMethod : texts::kChooseDecryptMethod};
  }
  const std::optional<std::uint64_t> size = QueryFullFileSize(job.inputPath);
  if (!size) return {texts::kInputMissing};
  if (*size > MaxInputSize(job.action)) return {texts::kFileTooLarge};
  JobProgress unwatched;
  return Process(job, *job.method, *size, progress ? *progress : unwatched);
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
