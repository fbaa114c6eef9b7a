#include "jobs/file_job.h"

#include <utility>

#include "cipher/des_frame.h"
#include "cipher/rc4.h"
#include "jobs/file_services.h"
#include "jobs/file_stream.h"
#include "jobs/gbk_text.h"
#include "resources/texts.h"
#include "win32/handles.h"
#include "win32/secure_wipe.h"
#include "win32/wait_cursor.h"

namespace vossbar {
namespace {

// The input, opened so that no other program can write to it while the job reads it.
UniqueHandle OpenInput(const std::wstring& path) {
  return UniqueHandle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

// The texts that tell how a job of one action ended.
struct ActionTexts {
  const wchar_t* cipherFailed;
  const wchar_t* succeeded;
};

// The texts of the ends of a pass that are no success.
const wchar_t* FailureText(StreamEnd end, const ActionTexts& told) {
  switch (end) {
    case StreamEnd::ReadFailed:
      return texts::kReadFailed;
    case StreamEnd::WriteFailed:
      return texts::kOutputFailed;
    case StreamEnd::Cancelled:
      return texts::kJobCancelled;
    case StreamEnd::Done:
    case StreamEnd::InputChanged:
    case StreamEnd::NoMemory:
      break;
  }
  return told.cipherFailed;
}

// The DES file's data length, from its first block alone: a wrong password or a file that
// is no DES file is refused here, before anything is written. Nothing, with `end` saying
// why, when the first block cannot be read or its length field is refused.
std::optional<std::size_t> CheckedDesDataLength(HANDLE input, std::uint64_t size,
                                                const des::KeySchedule& schedule, StreamEnd& end) {
  end = StreamEnd::InputChanged;  // told as the cipher's failure, as a refused frame is
  if (size % des::kBlockSize != 0) return std::nullopt;  // no DES file: not worth a read
  std::uint8_t first[des::kBlockSize];
  const ReadResult read = ReadAt(input, 0, first, sizeof first);
  if (read != ReadResult::Read) {
    if (read == ReadResult::Failed) end = StreamEnd::ReadFailed;
    return std::nullopt;
  }
  return DesFileDataLength(first, size, schedule);
}

// Opens the output beside its target, streams the input through the cipher into it and puts
// it in the target's place: on any failure and on a cancel the target and the input stay as
// they were and no new file is left.
template <typename Streaming>
JobOutcome StreamInto(const FileJob& job, UniqueHandle& input, const FileStamp& opened,
                      const ActionTexts& told, JobProgress& progress, Streaming stream) {
  const std::uint64_t size = opened.size;
  ReplacementFile output(job.outputPath);
  if (!output.ok()) return {texts::kOutputFailed};
  progress.SetTotal(size);
  StreamEnd end = stream(output.handle());
  // A size or last-write time that changed means pieces read from different contents:
  // never a success.
  if (end == StreamEnd::Done && StampOf(input.get()) != opened) end = StreamEnd::InputChanged;
  input.reset();  // closed before the move: the output may replace the input itself
  if (end == StreamEnd::Done && !output.Flush()) end = StreamEnd::WriteFailed;
  if (end == StreamEnd::Done && progress.Cancelled()) end = StreamEnd::Cancelled;
  if (end == StreamEnd::Done && !output.Commit()) end = StreamEnd::WriteFailed;
  if (end != StreamEnd::Done) return {FailureText(end, told), false, end == StreamEnd::Cancelled};
  const std::wstring where = FullPath(job.outputPath);
  return {told.succeeded + (where.empty() ? job.outputPath : where), true};
}

// Ciphers the input of `size` bytes (as checked) into the output; returns the text that
// tells the outcome and whether the output was written.
JobOutcome Process(const FileJob& job, CipherMethod method, std::uint64_t size,
                   const ByteString& password, JobProgress& progress) {
  const bool encrypt = job.action == JobAction::Encrypt;
  const ActionTexts told = encrypt
                               ? ActionTexts{texts::kEncryptFailed, texts::kEncryptSucceeded}
                               : ActionTexts{texts::kAlgorithmError, texts::kDecryptSucceeded};

  // Another program holds it (a lock, no read sharing) or the user may not read it.
  UniqueHandle input = OpenInput(job.inputPath);
  if (!input) return {texts::kReadFailed};
  const std::optional<FileStamp> opened = StampOf(input.get());
  if (size == 0 || !opened || opened->size != size) return {told.cipherFailed};

  if (method == CipherMethod::Rc4) {
    rc4::State state;
    rc4::KeySetup(state, password.data(), password.size());
    return StreamInto(job, input, *opened, told, progress, [&](HANDLE output) {
      return Rc4Stream(input.get(), size, output, state, progress);
    });
  }
  const des::KeySchedule schedule =
      DesKeySchedule(password, encrypt ? des::Direction::Encrypt : des::Direction::Decrypt);
  if (encrypt) {
    return StreamInto(job, input, *opened, told, progress, [&](HANDLE output) {
      return EncryptDesStream(input.get(), size, output, schedule, progress);
    });
  }
  StreamEnd refused = StreamEnd::Done;
  const std::optional<std::size_t> n = CheckedDesDataLength(input.get(), size, schedule, refused);
  if (!n) return {FailureText(refused, told)};
  return StreamInto(job, input, *opened, told, progress, [&](HANDLE output) {
    return DecryptDesStream(input.get(), size, *n, output, schedule, progress);
  });
}

}  // namespace

std::uint64_t MaxInputSize(JobAction action, CipherMethod method) {
  // An RC4 file is as long as its data: more than kMaxInputSize is no file this program wrote.
  if (action == JobAction::Encrypt || method == CipherMethod::Rc4) return kMaxInputSize;
  return DesFrameLength(kMaxInputSize);
}

JobOutcome CarryOutFileJob(const FileJob& job, JobProgress* progress) {
  const bool encrypt = job.action == JobAction::Encrypt;
  if (!job.method) {
    return {encrypt ? texts::kChooseEncryptMethod : texts::kChooseDecryptMethod};
  }
  const std::optional<std::uint64_t> size = QueryFullFileSize(job.inputPath);
  if (!size) return {texts::kInputMissing};
  if (*size > MaxInputSize(job.action, *job.method)) return {texts::kFileTooLarge};
  // Refused before any file is read: a character GBK lacks would be changed on its way to
  // the cipher, and passwords that differ would open each other's files.
  std::optional<ByteString> password = ToGbk(job.password);
  if (!password) return {texts::kPasswordUnusable};
  WipeOnExit<ByteString> wipePassword(*password);
  // Before the input is read: a job whose output could never be written does no work.
  if (!CanReplace(job.outputPath)) return {texts::kOutputFailed};
  JobProgress unwatched;
  return Process(job, *job.method, *size, *password, progress ? *progress : unwatched);
}

bool TellJobOutcome(JobOutcome outcome, HWND owner, const MessageSink& sink) {
  sink(MessageRequest{std::move(outcome.text), 0, texts::kMessageTitle, owner});
  return outcome.written;
}

bool RunFileJob(const FileJob& job, HWND owner, const MessageSink& sink) {
  JobOutcome outcome;
  {
    WaitCursor wait;
    outcome = CarryOutFileJob(job);
  }
  return TellJobOutcome(std::move(outcome), owner, sink);
}

}  // namespace vossbar
