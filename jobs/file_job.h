// One encryption or decryption of one file, with its checks and messages.
#pragma once

#include <windows.h>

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

// Runs the job and tells its outcome in exactly one message box, through `sink`
// (the real message box by default) with `owner` as the box's owner.
// Returns true when the output was written.
bool RunFileJob(const FileJob& job, HWND owner = nullptr,
                const MessageSink& sink = ShowRealMessageBox);

}  // namespace vossbar
