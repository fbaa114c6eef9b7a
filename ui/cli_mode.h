// Command-line mode: `vossbar.exe enc|dec INPUT OUTPUT des|rc4`.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "jobs/file_job.h"
#include "win32/message_box.h"

namespace vossbar {

// Exit codes of a command-line call.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitJobFailed = 1;   // a job failure or a cancelled password prompt
inline constexpr int kExitInvalidCall = 2;

// The environment variable that gives a command-line job its password (for scripts);
// without it the program asks in a small dialog of its own.
inline constexpr wchar_t kPasswordVariable[] = L"VOSSBAR_PASSWORD";

// The environment variable that makes command-line mode unattended, for scheduled runs and
// batch files: set to "1", no box, no prompt and no progress window appear; every outcome is
// a line of text on the console the program was started from, and the exit code tells the
// result. Without kPasswordVariable such a run fails at once (kExitInvalidCall).
inline constexpr wchar_t kQuietVariable[] = L"VOSSBAR_QUIET";

// What carries out a command-line job, as RunJobWithProgress does (the program's runner,
// with the progress window of the window's jobs); command-line mode tells its result.
using FileJobRunner = JobResult (*)(const FileJob& job, HWND owner, JobProgress* progress);

// Runs a command-line job by RunJobWithProgress when the process has arguments and
// returns the exit code; returns nothing when the program is to show its window instead:
// without arguments, or with paths alone, the way Explorer hands files and folders to a
// program (dropped on its icon, "Open with", "Send To"). Paths alone are arguments none of
// which is one of the call's four words (enc, dec, des, rc4) or asks for help, at least one
// of which names an existing file or folder; their full paths then go to `handedPaths`, for
// the window to choose them, and those that name nothing are told in one box. Any other
// arguments are the four-argument call, or refused as it is. One argument alone that names
// nothing is told so; "/?", "-h" or "--help" alone shows the
// help window until it is closed. With kQuietVariable set to "1" the job runs on this thread
// without a window and every message goes to the parent's console instead of a box.
std::optional<int> RunCommandLine(std::vector<std::wstring>* handedPaths = nullptr);

// The same for a given command line (as GetCommandLineW gives it), with the messages going
// to `sink`. `unattended`: nobody is there to answer, so no password is asked for and the
// help is told through `sink` as text.
std::optional<int> RunCommandLine(std::wstring_view commandLine, const MessageSink& sink,
                                  FileJobRunner runner,
                                  std::vector<std::wstring>* handedPaths = nullptr,
                                  bool unattended = false);

}  // namespace vossbar
