// One encryption or decryption of one file and its checks. A job says how it ended; the
// window side words that for the user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "cipher/data_cipher.h"
#include "jobs/job_end.h"
#include "jobs/job_progress.h"
#include "jobs/original_end.h"

namespace vossbar {

class BatchCleanUp;    // jobs/batch_clean_up.h
struct ProbedFolders;  // jobs/replacement_file.h

struct FileJob {
  JobAction action = JobAction::Encrypt;
  std::wstring inputPath;
  std::wstring outputPath;
  CipherMethod method = CipherMethod::Des;
  std::wstring password;  // turned into GBK bytes only at the cipher boundary
  // To decrypt by RC4 a file that passes the DES check all the same (EncryptedByDes): an RC4
  // file passes it by chance, or by design, and must stay readable.
  bool rc4EvenIfDesFile = false;
  // Set by a batch for an output it found absent when it listed the output's folder: the
  // output is not looked at again, and a file that appears there meanwhile is kept
  // (OutputAppeared), never replaced unasked.
  bool outputSeenAbsent = false;
  // To encrypt: once the encrypted file is in place, prove it (read back from the disk, it
  // deciphers to exactly the bytes the pass read) and delete the input if it is still the
  // file that was read (DeleteUnchangedOriginal). Ignored for a decryption.
  bool deleteOriginal = false;
};

// The largest input of a job, by its full size. To encrypt by DES, kMaxDesDataLength: the
// DES frame's length field holds no more. To decrypt by DES, the DES file of that many bytes
// (DesFrameLength), so that every file the program encrypts decrypts again and no larger file
// can be a DES file. RC4 files are as long as their data: any size, the largest counted here.
std::uint64_t MaxInputSize(JobAction action, CipherMethod method);

// The bytes a job counts in its progress for an input of `inputSize` bytes: the input once for
// its pass, and for an encryption that deletes its original once more, for the read-back that
// proves the encrypted file before the original goes. A batch counts the sum over its files.
// (A job that finds it cannot delete its original before its pass, its output being its input
// or no memory left for the digests, reads nothing back and counts its input once.)
std::uint64_t ProgressBytes(const FileJob& job, std::uint64_t inputSize);

struct JobResult {
  JobResult(JobEnd end = JobEnd::Written, std::wstring outputPath = {})
      : end(end), outputPath(std::move(outputPath)) {}
  bool written() const { return end == JobEnd::Written; }

  JobEnd end;
  std::wstring outputPath;  // when written: the output's full path
  // When written by an RC4 decryption: RC4 files carry nothing that could tell a wrong
  // password, so the output may be random bytes.
  bool passwordUnchecked = false;
  // When written by a job that asked to delete its original: what became of it.
  std::optional<OriginalEnd> original;
};

// What a job's checks found of its input, for a job carried out on it later (a batch checks
// every file before it writes any): which file it was (its index on its volume; nothing where
// the file system does not tell), its size and last-write time as it was open, and to
// decrypt by DES the data length its first block announced.
struct CheckedInput {
  std::optional<std::uint64_t> fileIndex;
  std::uint64_t size = 0;
  std::uint64_t lastWrite = 0;  // FILETIME units
  std::size_t desDataLength = 0;
};

// The checks of a job, made before anything is written, in order: the input is an existing
// file (for both actions); it is at most MaxInputSize(action, method) bytes; an encryption
// has a password; GBK holds the password exactly (NoChineseCodePage where the system cannot
// tell); the output can take a new file (CanReplace), and its volume a file of the output's
// size (CheckOutputVolume); the input can be read and is not empty; to decrypt, its first
// block deciphered under the password's DES key announces a length that fits the file (the
// DES check) by DES, and does not by RC4 (such a file is the DES file of this password)
// unless the job says rc4EvenIfDesFile.
// Nothing when the job may go on; otherwise the end that refuses it, with nothing written.
// Reads at most the input's first block. The checks of a batch give `probedFolders` (see
// CanReplace). When the job may go on, what they found of the input goes to `found` if given.
std::optional<JobEnd> CheckFileJob(const FileJob& job, ProbedFolders* probedFolders = nullptr,
                                   CheckedInput* found = nullptr);

// The first of those checks, which need neither the password nor the output: InputMissing or
// InputTooLarge, or nothing when the input's size lets the job go on.
std::optional<JobEnd> CheckInputSize(const FileJob& job);

// The checks of the password alone, which hold for every file of a batch: EmptyPassword,
// PasswordUnusable or NoChineseCodePage, or nothing when the password lets the job go on.
std::optional<JobEnd> CheckPassword(const FileJob& job);

// Carries out the job (CheckFileJob's checks, the work, the safe replace of the output) and
// tells nothing: it touches no window, so it may run on a thread of its own. The input is
// read, ciphered and written in pieces, and other programs may not write to it meanwhile; if
// its size still changes, the job ends as InputChanged and writes nothing. `progress`, when
// given, gets ProgressBytes as its total and the bytes done as pieces complete, of the pass
// and of the read-back; a cancel is seen between pieces, and the job then ends as Cancelled
// with every file as it was (in the read-back: the encrypted file in place, the original kept).
// A job of a batch gives the batch's clean-up (see ReplacementFile), and what the batch's
// checks found of the input (`found`): when the input opens as the same file with the same
// size and last-write time, its size and first block are not looked at again; otherwise
// every check is made anew on the input as it is now.
JobResult CarryOutFileJob(const FileJob& job, JobProgress* progress = nullptr,
                          BatchCleanUp* batchCleanUp = nullptr, const CheckedInput* found = nullptr);

}  // namespace vossbar
