#include "jobs/file_job.h"

#include <utility>

#include "cipher/des_frame.h"
#include "cipher/rc4.h"
#include "cipher/wipe.h"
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

bool HasSize(HANDLE file, std::uint64_t size) {
  LARGE_INTEGER now;
  return GetFileSizeEx(file, &now) && static_cast<std::uint64_t>(now.QuadPart) == size;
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

// What the first block of a DES file says once deciphered under the job's key.
enum class FirstBlock { Fits, Refused, ReadFailed };

// Whether the input's first block, deciphered under the DES key of `password`, announces a
// data length that fits a DES file of `size` bytes (that length then goes to `n`). A wrong
// password, or a file that is no DES file, is refused here in practice, before anything is
// written.
FirstBlock CheckDesFirstBlock(HANDLE input, std::uint64_t size, const ByteString& password,
                              std::size_t& n) {
  if (size % des::kBlockSize != 0) return FirstBlock::Refused;
  std::uint8_t first[des::kBlockSize];
  switch (ReadAt(input, 0, first, sizeof first)) {
    case ReadResult::Read:
      break;
    case ReadResult::Short:
      return FirstBlock::Refused;
    case ReadResult::Failed:
      return FirstBlock::ReadFailed;
  }
  des::CryptBlocks(DesKeySchedule(password, des::Direction::Decrypt), first, 1);
  const std::optional<std::size_t> length = DesDataLength(first, size);
  Wipe(first, sizeof first);
  if (!length) return FirstBlock::Refused;
  n = *length;
  return FirstBlock::Fits;
}

// A job that has passed every check: its input open and held against writers, its size,
// the password's bytes and, to decrypt by DES, the data length the first block announces.
struct CheckedJob {
  CheckedJob() = default;
  CheckedJob(const CheckedJob&) = delete;
  CheckedJob& operator=(const CheckedJob&) = delete;
  ~CheckedJob() { SecureWipe(password); }

  UniqueHandle input;
  std::uint64_t size = 0;
  ByteString password;
  std::size_t desDataLength = 0;
};

ActionTexts TextsOf(JobAction action) {
  return action == JobAction::Encrypt
             ? ActionTexts{texts::kEncryptFailed, texts::kEncryptSucceeded}
             : ActionTexts{texts::kAlgorithmErrorExplained.data(), texts::kDecryptSucceeded};
}

// Every check a job makes before it writes anything, in order; what ends the job, or nothing
// when it may go on with `checked`.
std::optional<JobOutcome> Check(const FileJob& job, CheckedJob& checked) {
  const bool encrypt = job.action == JobAction::Encrypt;
  if (!job.method) {
    return JobOutcome{encrypt ? texts::kChooseEncryptMethod : texts::kChooseDecryptMethod};
  }
  const std::optional<std::uint64_t> size = QueryFullFileSize(job.inputPath);
  if (!size) return JobOutcome{encrypt ? texts::kInputMissing : texts::kDecryptInputMissing};
  if (*size > MaxInputSize(job.action, *job.method)) return JobOutcome{texts::kFileTooLarge};
  // An empty key leaves RC4's data as it is and gives DES the all-zero key: no encryption.
  // Files made that way before still decrypt.
  if (encrypt && job.password.empty()) return JobOutcome{texts::kEmptyPassword};
  // A character GBK lacks would be changed on its way to the cipher, and passwords that
  // differ would open each other's files.
  std::optional<ByteString> password = ToGbk(job.password);
  if (!password) return JobOutcome{texts::kPasswordUnusable};
  checked.password = std::move(*password);

  // Another program holds it (a lock, no read sharing) or the user may not read it.
  checked.input = OpenInput(job.inputPath);
  if (!checked.input) return JobOutcome{texts::kReadFailed};
  if (*size == 0 || !HasSize(checked.input.get(), *size)) {
    return JobOutcome{TextsOf(job.action).cipherFailed};
  }
  checked.size = *size;
  if (encrypt) return std::nullopt;

  std::size_t n = 0;
  const FirstBlock first = CheckDesFirstBlock(checked.input.get(), *size, checked.password, n);
  if (first == FirstBlock::ReadFailed) return JobOutcome{texts::kReadFailed};
  if (*job.method == Des) {
    if (first == FirstBlock::Refused) return JobOutcome{TextsOf(job.action).cipherFailed};
    checked.desDataLength = n;
  } else if (first == FirstBlock::Fits) {
    // Any RC4 file passes the DES check by chance only, at about 8 in 2^32: this one is
    // the DES file of this password, and RC4 would write random bytes.
    return JobOutcome{texts::kEncryptedByDes};
  }
  return std::nullopt;
}

// Opens the output beside its target, streams the input through the cipher into it and puts
// it in the target's place: on any failure and on a cancel the target and the input stay as
// they were and no new file is left.
template <typename Streaming>
JobOutcome StreamInto(const FileJob& job, CheckedJob& checked, JobProgress& progress,
                      Streaming stream) {
  const ActionTexts told = TextsOf(job.action);
  ReplacementFile output(job.outputPath);
  if (!output.ok()) return {texts::kOutputFailed};
  progress.SetTotal(checked.size);
  StreamEnd end = stream(output.handle());
  // A size that changed means pieces read from different contents: never a success.
  if (end == StreamEnd::Done && !HasSize(checked.input.get(), checked.size)) {
    end = StreamEnd::InputChanged;
  }
  checked.input.reset();  // closed before the move: the output may replace the input itself
  if (end == StreamEnd::Done && !output.Flush()) end = StreamEnd::WriteFailed;
  if (end == StreamEnd::Done && progress.Cancelled()) end = StreamEnd::Cancelled;
  if (end == StreamEnd::Done && !output.Commit()) end = StreamEnd::WriteFailed;
  if (end != StreamEnd::Done) return {FailureText(end, told), false, end == StreamEnd::Cancelled};
  const std::wstring where = FullPath(job.outputPath);
  return {told.succeeded + (where.empty() ? job.outputPath : where), true};
}

// Ciphers the checked input into the output; returns the text that tells the outcome and
// whether the output was written.
JobOutcome Process(const FileJob& job, CheckedJob& checked, JobProgress& progress) {
  HANDLE input = checked.input.get();
  const std::uint64_t size = checked.size;
  if (*job.method == Rc4) {
    rc4::State state;
    rc4::KeySetup(state, checked.password.data(), checked.password.size());
    return StreamInto(job, checked, progress, [&](HANDLE output) {
      return Rc4Stream(input, size, output, state, progress);
    });
  }
  if (job.action == JobAction::Encrypt) {
    const des::KeySchedule schedule = DesKeySchedule(checked.password, des::Direction::Encrypt);
    return StreamInto(job, checked, progress, [&](HANDLE output) {
      return EncryptDesStream(input, size, output, schedule, progress);
    });
  }
  const des::KeySchedule schedule = DesKeySchedule(checked.password, des::Direction::Decrypt);
  return StreamInto(job, checked, progress, [&](HANDLE output) {
    return DecryptDesStream(input, size, checked.desDataLength, output, schedule, progress);
  });
}

}  // namespace

std::uint64_t MaxInputSize(JobAction action, CipherMethod method) {
  // An RC4 file is as long as its data: more than kMaxInputSize is no file this program wrote.
  if (action == JobAction::Encrypt || method == Rc4) return kMaxInputSize;
  return DesFrameLength(kMaxInputSize);
}

std::optional<JobOutcome> CheckFileJob(const FileJob& job) {
  CheckedJob checked;
  return Check(job, checked);
}

JobOutcome CarryOutFileJob(const FileJob& job, JobProgress* progress) {
  CheckedJob checked;
  if (std::optional<JobOutcome> refused = Check(job, checked)) return std::move(*refused);
  JobProgress unwatched;
  return Process(job, checked, progress ? *progress : unwatched);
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
