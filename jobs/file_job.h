// One encryption or decryption of one file, with its checks and messages.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "cipher/data_cipher.h"
#include "jobs/job_progress.h"
#include "win32/message_box.h"

namespace vossbar {

enum class JobAction { Encrypt, Decrypt };

struct FileJob {
  JobAction action = JobAction::Encrypt;
  std::wstring inputPath;
  std::wstring outputPath;
  std::optional<CipherMethod> method;  // none: the user chose no method
  std::wstring password;               // turned into GBK bytes only at the cipher boundary
};

// The largest input an encryption takes: 1 GB, counted as 2^30 bytes of the file's full size.
inline constexpr std::uint64_t kMaxInputSize = std::uint64_t{1} << 30;

// The largest input of a job, by its full size: kMaxInputSize to encrypt and to decrypt by
// RC4; to decrypt by DES, the size of the DES file of kMaxInputSize bytes (its length field
// and fill add 8 bytes), so that every file the program encrypts decrypts again and no
// output is larger than the program would encrypt.
std::uint64_t MaxInputSize(JobAction action, CipherMethod method = CipherMethod::Des);

// How a job ended: the text that tells it, and whether the output was written.
struct JobOutcome {
  std::wstring text;
  bool written = false;
  bool cancelled = false;  // stopped through JobProgress::Cancel; nothing was written
};

// Carries out the job (its checks, the work, the safe replace of the output) and tells
// nothing: it touches no window, so it may run on a thread of its own. The input is read,
// ciphered and written in pieces, and other programs may not write to it meanwhile; if its
// size still changes, the job ends with the action's cipher failure text and writes
// nothing. `progress`, when given, gets the input's size as its total and the bytes done
// as pieces complete; a cancel is seen between pieces, and the job then ends as cancelled
// with every file as it was.
JobOutcome CarryOutFileJob(const FileJob& job, JobProgress* progress = nullptr);

// Tells `outcome` in one message box through `sink`, owned by `owner`, as every job is told;
// true when the output was written.
bool TellJobOutcome(JobOutcome outcome, HWND owner, const MessageSink& sink);

// Runs the job and tells its outcome in exactly one message box, through `sink`
// (the real message box by default) with `owner` as the box's owner.
// The checks, in order: a method is chosen; the input is an existing file (for both
// actions); it is at most MaxInputSize(action, method) bytes; GBK holds the password
// exactly. A failed check, a failed read, an empty cipher result or a failed write leaves
// every file as it was. Success is told with the action's
// success text followed by the full path of the output.
// Returns true when the output was written.
bool RunFileJob(const FileJob& job, HWND owner = nullptr,
                const MessageSink& sink = ShowRealMessageBox);

}  // namespace vossbar
