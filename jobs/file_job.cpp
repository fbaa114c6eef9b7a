#include "jobs/file_job.h"

#include <limits>
#include <utility>

#include "cipher/des_frame.h"
#include "cipher/rc4.h"
#include "jobs/file_facts.h"
#include "jobs/file_stream.h"
#include "jobs/gbk_text.h"
#include "jobs/output_failure.h"
#include "jobs/output_volume.h"
#include "jobs/original_removal.h"
#include "jobs/paths.h"
#include "jobs/piece_digests.h"
#include "jobs/read_back.h"
#include "jobs/replacement_file.h"
#include "win32/handles.h"
#include "win32/nt_file.h"
#include "win32/secure_wipe.h"

namespace vossbar {
namespace {

// The input, opened so that no other program can write to it while the job reads it.
UniqueHandle OpenInput(const std::wstring& path) {
  return UniqueHandle(CreateFileW(ExtendedPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

// How a pass over the file ended, as the job's end.
JobEnd EndOf(StreamEnd end) {
  switch (end) {
    case StreamEnd::Done:
      break;
    case StreamEnd::InputChanged:
      return JobEnd::InputChanged;
    case StreamEnd::ReadFailed:
      return JobEnd::ReadFailed;
    case StreamEnd::WriteFailed:
      return JobEnd::WriteFailed;
    case StreamEnd::Cancelled:
      return JobEnd::Cancelled;
    case StreamEnd::NoMemory:
      return JobEnd::NoMemory;
  }
  return JobEnd::Written;
}

// What the first block of a DES file says once deciphered under the job's key.
enum class FirstBlock { Fits, Refused, ReadFailed };

// Whether the input passes the check a DES file carries under the DES key of `password`
// (DesFileDataLength; the data length then goes to `n`). A wrong password, or a file that is
// no DES file, is refused here in practice, before anything is written.
FirstBlock CheckDesFirstBlock(HANDLE input, std::uint64_t size, const ByteString& password,
                              std::size_t& n) {
  if (size % des::kBlockSize != 0) return FirstBlock::Refused;  // no DES file: not worth a read
  std::uint8_t first[des::kBlockSize];
  switch (ReadAt(input, 0, first, sizeof first)) {
    case ReadResult::Read:
      break;
    case ReadResult::Short:
      return FirstBlock::Refused;
    case ReadResult::Failed:
      return FirstBlock::ReadFailed;
  }
  const std::optional<std::size_t> length =
      DesFileDataLength(first, size, DesKeySchedule(password, des::Direction::Decrypt));
  if (!length) return FirstBlock::Refused;
  n = *length;
  return FirstBlock::Fits;
}

// A job that has passed every check: its input open and held against writers, its size and
// last-write time at open, the password's bytes, to decrypt by DES the data length the first
// block announces and, when the job is carried out, its new output file.
struct CheckedJob {
  CheckedJob() = default;
  CheckedJob(const CheckedJob&) = delete;
  CheckedJob& operator=(const CheckedJob&) = delete;
  ~CheckedJob() { SecureWipe(password); }

  UniqueHandle input;
  FileStamp opened;
  std::uint64_t size = 0;
  ByteString password;
  std::size_t desDataLength = 0;
  std::optional<ReplacementFile> output;
};

// What the checks do for the output: a job only checked probes it (CanReplace); a job carried
// out makes its new file there and then, so that the output is tried once per job.
enum class OutputStep { Probe, Make };

TargetState OutputTargetState(const FileJob& job) {
  return job.outputSeenAbsent ? TargetState::SeenAbsent : TargetState::MayExist;
}

// The input's size, into `size`, when it lets the job go on; otherwise the end that refuses it.
std::optional<JobEnd> CheckSize(const FileJob& job, std::uint64_t& size) {
  const std::optional<std::uint64_t> found = QueryFullFileSize(job.inputPath);
  if (!found) return JobEnd::InputMissing;
  if (*found > MaxInputSize(job.action, job.method)) return JobEnd::InputTooLarge;
  size = *found;
  return std::nullopt;
}

// The size of the job's output, at most: to decrypt by DES, the data that the first block
// announces, read only later, is up to 11 bytes shorter than the file.
std::uint64_t OutputSizeBound(const FileJob& job, std::uint64_t size) {
  if (job.action == JobAction::Encrypt && job.method == CipherMethod::Des) {
    // CheckSize has held the input to kMaxDesDataLength, which a size_t counts.
    return DesFrameLength(static_cast<std::size_t>(size));
  }
  return size;
}

// The password's GBK bytes, into `bytes`, when it lets the job go on; otherwise the end that
// refuses it.
std::optional<JobEnd> PasswordBytes(const FileJob& job, ByteString& bytes) {
  // An empty key leaves RC4's data as it is and gives DES the all-zero key: no encryption.
  // Files made that way before still decrypt.
  if (job.action == JobAction::Encrypt && job.password.empty()) return JobEnd::EmptyPassword;
  // A character GBK lacks would be changed on its way to the cipher, and passwords that
  // differ would open each other's files. Without code page 936 only ASCII gets there.
  std::optional<ByteString> password = ToGbk(job.password);
  if (!password) return HasGbkCodePage() ? JobEnd::PasswordUnusable : JobEnd::NoChineseCodePage;
  bytes = std::move(*password);
  return std::nullopt;
}

// The checks between the input's size and its read, in order: the password, and before the
// input is read the output, so that a job whose output could never be written does no work.
// A batch's job gives what the batch shares among its files: `probedFolders` to the probe,
// `batchCleanUp` to the made file.
std::optional<JobEnd> CheckBeforeInput(const FileJob& job, OutputStep outputStep, CheckedJob& checked,
                                       ProbedFolders* probedFolders, BatchCleanUp* batchCleanUp,
                                       std::uint64_t size) {
  if (std::optional<JobEnd> refused = PasswordBytes(job, checked.password)) return refused;
  const TargetState target = OutputTargetState(job);
  if (outputStep == OutputStep::Probe) {
    if (!CanReplace(job.outputPath, probedFolders, target)) return WhyOutputFailed(job.outputPath, size);
  } else if (!checked.output.emplace(job.outputPath, job.inputPath, batchCleanUp, target).ok()) {
    return WhyOutputFailed(job.outputPath, size);
  }
  return CheckOutputVolume(job.outputPath, OutputSizeBound(job, size));
}

// The checks of the input itself, of `size` bytes when its size was looked at: it opens, it
// is not empty and, to decrypt, its first block.
std::optional<JobEnd> CheckInput(const FileJob& job, CheckedJob& checked, std::uint64_t size) {
  // Another program holds it (a lock, no read sharing) or the user may not read it.
  checked.input = OpenInput(job.inputPath);
  if (!checked.input) return JobEnd::ReadFailed;
  const std::optional<FileStamp> opened = StampOf(checked.input.get());
  if (!opened || opened->size != size) return JobEnd::InputChanged;
  if (size == 0) return JobEnd::EmptyInput;
  checked.opened = *opened;
  checked.size = size;
  if (job.action == JobAction::Encrypt) return std::nullopt;

  std::size_t n = 0;
  const FirstBlock first = CheckDesFirstBlock(checked.input.get(), size, checked.password, n);
  // What the first block says is told only of the file that was opened: a block read from
  // changed contents says nothing of the password or the method.
  if (StampOf(checked.input.get()) != checked.opened) return JobEnd::InputChanged;
  if (first == FirstBlock::ReadFailed) return JobEnd::ReadFailed;
  if (job.method == CipherMethod::Des) {
    if (first == FirstBlock::Refused) return JobEnd::NoDesFile;
    checked.desDataLength = n;
  } else if (first == FirstBlock::Fits && !job.rc4EvenIfDesFile) {
    // An RC4 file passes the DES check by chance only, at 8 in 2^32: this one is most
    // likely the DES file of this password, and RC4 would write random bytes.
    return JobEnd::EncryptedByDes;
  }
  return std::nullopt;
}

// Every check a job makes before it writes anything, in order; what ends the job, or nothing
// when it may go on with `checked`.
std::optional<JobEnd> Check(const FileJob& job, OutputStep outputStep, CheckedJob& checked,
                            ProbedFolders* probedFolders, BatchCleanUp* batchCleanUp) {
  std::uint64_t size = 0;
  if (std::optional<JobEnd> refused = CheckSize(job, size)) return refused;
  if (std::optional<JobEnd> refused =
          CheckBeforeInput(job, outputStep, checked, probedFolders, batchCleanUp, size)) {
    return refused;
  }
  return CheckInput(job, checked, size);
}

// The checks of a job whose input its batch has checked a moment ago: those before the input
// as always, and the input taken as the batch's checks found it when it opens as it was then
// (the same file with the same stamp: unchanged, as far as a stamp tells; a file put in its
// place, even of that size and time, is another file). Nothing when the job may go on;
// otherwise the end that refuses it, or InputChanged when the input is not as it was checked
// (gone, held, written since, replaced), and every check is to be made anew.
std::optional<JobEnd> CheckAsChecked(const FileJob& job, const CheckedInput& found, CheckedJob& checked,
                                     BatchCleanUp* batchCleanUp) {
  if (std::optional<JobEnd> refused =
          CheckBeforeInput(job, OutputStep::Make, checked, nullptr, batchCleanUp, found.size)) {
    return refused;
  }
  checked.input = OpenInput(job.inputPath);
  if (!checked.input || !found.fileIndex || FileIndexOf(checked.input.get()) != found.fileIndex) {
    return JobEnd::InputChanged;
  }
  const std::optional<FileStamp> opened = StampOf(checked.input.get());
  if (opened != FileStamp{found.size, found.lastWrite}) return JobEnd::InputChanged;
  checked.opened = *opened;
  checked.size = found.size;
  checked.desDataLength = found.desDataLength;
  return std::nullopt;
}

// Streams the input through the cipher into the new output file and puts it in the target's
// place: on any failure and on a cancel the target and the input stay as they were and no
// new file is left.
template <typename Streaming>
JobResult StreamInto(const FileJob& job, CheckedJob& checked, JobProgress& progress,
                     Streaming stream) {
  ReplacementFile& output = *checked.output;
  StreamEnd end = stream(output.handle());
  // A size or last-write time that changed means pieces read from different contents:
  // never a success.
  if (end == StreamEnd::Done && StampOf(checked.input.get()) != checked.opened) {
    end = StreamEnd::InputChanged;
  }
  checked.input.reset();  // closed before the move: the output may replace the input itself
  // The one flush of the job, before its last look at a cancel: the flush of a large output
  // to a slow disk is the job's last long wait, and a cancel during it still leaves nothing.
  if (end == StreamEnd::Done && !output.Flush()) end = StreamEnd::WriteFailed;
  if (end == StreamEnd::Done && progress.Cancelled()) end = StreamEnd::Cancelled;
  if (end == StreamEnd::Done && !output.Commit()) {
    if (job.outputSeenAbsent && GetLastError() == ERROR_ALREADY_EXISTS) return {JobEnd::OutputAppeared};
    end = StreamEnd::WriteFailed;
  }
  if (end != StreamEnd::Done) return {EndOf(end)};
  const std::wstring where = FullPath(job.outputPath);
  return {JobEnd::Written, where.empty() ? job.outputPath : where};
}

// What a job that deletes its original keeps of the input as it read it: which file it was,
// how it looked, and each piece's digest. Nothing is kept, and nothing deleted, when the
// output would replace the input itself.
struct OriginalAsRead {
  FileIdentity identity;
  PieceDigests read;
};

std::optional<OriginalEnd> PrepareRemoval(const FileJob& job, const CheckedJob& checked,
                                          std::optional<OriginalAsRead>& original) {
  const std::optional<FileIdentity> input = IdentityOf(checked.input.get());
  if (!input) return OriginalEnd::Failed;
  if (IdentityOf(job.outputPath) == input) return OriginalEnd::InPlace;
  original.emplace();
  original->identity = *input;
  const std::size_t pieces =
      job.method == CipherMethod::Rc4 ? Rc4ReadPieces(checked.size) : DesReadPieces(checked.size);
  if (!original->read.Reserve(pieces)) return OriginalEnd::ReadBackFailed;
  return std::nullopt;
}

OriginalEnd OriginalEndOf(ReadBack proof) {
  switch (proof) {
    case ReadBack::Same:
      break;
    case ReadBack::Differs:
      return OriginalEnd::NotProven;
    case ReadBack::Cancelled:
      return OriginalEnd::Cancelled;
    case ReadBack::ReadFailed:
    case ReadBack::NoMemory:
      return OriginalEnd::ReadBackFailed;
  }
  return OriginalEnd::Deleted;
}

// The encrypted file in place is proven, then the original deleted if it is the file read.
OriginalEnd ProveAndDelete(const FileJob& job, const CheckedJob& checked,
                           const OriginalAsRead& original, JobProgress& progress) {
  const std::wstring output = ExtendedPath(job.outputPath);
  ReadBack proof;
  if (job.method == CipherMethod::Rc4) {
    proof = ReadBackRc4File(output, checked.size, checked.password, original.read, progress);
  } else {
    const des::KeySchedule schedule = DesKeySchedule(checked.password, des::Direction::Decrypt);
    proof = ReadBackDesFile(output, static_cast<std::size_t>(checked.size), schedule, original.read,
                            progress);
  }
  if (proof != ReadBack::Same) return OriginalEndOf(proof);
  return DeleteUnchangedOriginal(ExtendedPath(job.inputPath), original.identity, checked.opened);
}

// Ciphers the checked input into the output.
JobResult Cipher(const FileJob& job, CheckedJob& checked, JobProgress& progress,
                 PieceDigests* read) {
  HANDLE input = checked.input.get();
  const std::uint64_t size = checked.size;
  if (job.method == CipherMethod::Rc4) {
    rc4::State state;
    rc4::KeySetup(state, checked.password.data(), checked.password.size());
    return StreamInto(job, checked, progress, [&](HANDLE output) {
      return Rc4Stream(input, size, output, state, progress, read);
    });
  }
  if (job.action == JobAction::Encrypt) {
    const des::KeySchedule schedule = DesKeySchedule(checked.password, des::Direction::Encrypt);
    return StreamInto(job, checked, progress, [&](HANDLE output) {
      return EncryptDesStream(input, size, output, schedule, progress, read);
    });
  }
  const des::KeySchedule schedule = DesKeySchedule(checked.password, des::Direction::Decrypt);
  return StreamInto(job, checked, progress, [&](HANDLE output) {
    return DecryptDesStream(input, size, checked.desDataLength, output, schedule, progress);
  });
}

bool DeletesOriginal(const FileJob& job) {
  return job.deleteOriginal && job.action == JobAction::Encrypt;
}

// Ciphers the checked input into the output and, for an encryption that asks for it,
// deletes the proven original.
JobResult Process(const FileJob& job, CheckedJob& checked, JobProgress& progress) {
  std::optional<OriginalAsRead> original;
  std::optional<OriginalEnd> refused;
  if (DeletesOriginal(job)) refused = PrepareRemoval(job, checked, original);
  const bool readsBack = DeletesOriginal(job) && !refused;
  // A job that ends up not reading back counts its input once, as every other job.
  progress.SetFileBytes(readsBack ? ProgressBytes(job, checked.size) : checked.size);
  JobResult result = Cipher(job, checked, progress, readsBack ? &original->read : nullptr);
  if (result.written() && DeletesOriginal(job)) {
    result.original = refused ? *refused : ProveAndDelete(job, checked, *original, progress);
  }
  return result;
}

}  // namespace

std::uint64_t ProgressBytes(const FileJob& job, std::uint64_t inputSize) {
  return DeletesOriginal(job) ? 2 * inputSize : inputSize;
}

std::uint64_t MaxInputSize(JobAction action, CipherMethod method) {
  if (method == CipherMethod::Rc4) return std::numeric_limits<std::uint64_t>::max();
  if (action == JobAction::Encrypt) return kMaxDesDataLength;
  return DesFrameLength(kMaxDesDataLength);
}

std::optional<JobEnd> CheckInputSize(const FileJob& job) {
  std::uint64_t size = 0;
  return CheckSize(job, size);
}

std::optional<JobEnd> CheckPassword(const FileJob& job) {
  ByteString bytes;
  const std::optional<JobEnd> refused = PasswordBytes(job, bytes);
  SecureWipe(bytes);
  return refused;
}

std::optional<JobEnd> CheckFileJob(const FileJob& job, ProbedFolders* probedFolders,
                                   CheckedInput* found) {
  CheckedJob checked;
  const std::optional<JobEnd> refused = Check(job, OutputStep::Probe, checked, probedFolders, nullptr);
  if (!refused && found) {
    *found = {FileIndexOf(checked.input.get()), checked.size, checked.opened.lastWrite, checked.desDataLength};
  }
  return refused;
}

JobResult CarryOutFileJob(const FileJob& job, JobProgress* progress, BatchCleanUp* batchCleanUp,
                          const CheckedInput* found) {
  std::optional<CheckedJob> checked;
  checked.emplace();
  std::optional<JobEnd> refused =
      found ? CheckAsChecked(job, *found, *checked, batchCleanUp) : JobEnd::InputChanged;
  if (refused == JobEnd::InputChanged) {
    checked.emplace();  // what was made for the job goes first: its new file, its input's handle
    refused = Check(job, OutputStep::Make, *checked, nullptr, batchCleanUp);
  }
  if (refused) return {*refused};
  JobProgress unwatched;
  JobResult result = Process(job, *checked, progress ? *progress : unwatched);
  // Looked at once the new file is gone, so that it takes no room the reason counts.
  checked->output.reset();
  if (result.end == JobEnd::WriteFailed) result.end = WhyOutputFailed(job.outputPath, checked->size);
  result.passwordUnchecked = result.written() && job.action == JobAction::Decrypt &&
                             job.method == CipherMethod::Rc4;
  return result;
}

}  // namespace vossbar
