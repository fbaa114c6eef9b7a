// One encryption or decryption of one file, with its checks and messages.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "cipher/data_cipher.h"
#include "jobs/message_box.h"

namespace vossbar {

enum class JobAction { Encrypt, Decrypt };

struct FileJob {
  JobAction action = JobAction::Encrypt;
  std::wstring inputPath;
  std::wstring outputPath;
  std::optional<CipherMethod> method;  // none: the user chose no method
  std::wstring password;               // turned into GBK bytes only at the cipher boundary
};

// The largest input a job takes: 1 GB, counted as 2^30 bytes of the file's full size.
inline constexpr std::uint64_t kMaxInputSize = std::uint64_t{1} << 30;

// Runs the job and tells its outcome in exactly one message box, through `sink`
// (the real message box by default) with `owner` as the box's owner.
// The checks, in order: a method is chosen; the input is an existing file (for both
// actions); it is at most kMaxInputSize bytes. A failed check, an empty cipher result
// or a failed write leaves every file as it was. Success is told with the action's
// success text followed by the full path of the output.
// Returns true when the output was written.
bool RunFileJob(const FileJob& job, HWND owner = nullptr,
                const MessageSink& sink = ShowRealMessageBox);

}  // namespace vossbar
