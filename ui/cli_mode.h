// Command-line mode: `vossbar.exe enc|dec INPUT OUTPUT des|rc4`.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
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
// batch files: set to "1", no window of any kind appears (no box, no prompt, no progress,
// no main window); the outcome is one text on the standard output or error the program was
// handed, or else on the console it was started from, and the exit code tells the result.
// Spaces and tabs around the value do not count, since cmd's `set VOSSBAR_QUIET=1 && ...`
// stores "1 "; any other value (0, nothing, yes) leaves the program as without the variable.
// Without kPasswordVariable such a run fails at once (kExitInvalidCall).
inline constexpr wchar_t kQuietVariable[] = L"VOSSBAR_QUIET";

// A path handed to the window as RunCommandLine takes it: its long full form, or nothing when
// it names nothing (or is one of the call's words).
std::optional<std::wstring> HandedPath(const std::wstring& path);

// Whether `value`, kQuietVariable's, asks for unattended runs.
bool MeansQuiet(std::wstring_view value);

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
// nothing is told so; "/?", "-h" or "--help" alone shows the help window until it is
// closed; "/register" or "/unregister" alone adds or removes the Explorer entries
// (ui/explorer_entries.h), with exit code 0 or 1. With kQuietVariable on, the call runs as RunQuietly runs it, and always returns
// an exit code.
std::optional<int> RunCommandLine(std::vector<std::wstring>* handedPaths = nullptr);

// The same for a given command line (as GetCommandLineW gives it), with the messages going
// to `sink`.
std::optional<int> RunCommandLine(std::wstring_view commandLine, const MessageSink& sink,
                                  FileJobRunner runner,
                                  std::vector<std::wstring>* handedPaths = nullptr);

// Where an unattended run's text goes: after a failure (any exit code but kExitSuccess) to
// the standard error, otherwise to the standard output.
using QuietLineWriter = std::function<void(const std::wstring& line, bool failure)>;

// Runs a command line with nobody there to answer, and returns its exit code: no password
// is asked for, and nothing opens a window, so paths alone and no arguments are invalid
// calls, told with the call's format. A help word alone gives the help as text; "/register"
// alone never takes `.vsb` from another program, since there is nobody to ask. The
// outcome goes to `write` after the call's input and kFileReasonSeparator
// ("D:\报告.doc：加密成功！…"), so that a log of many calls tells which file each line is
// about; the input is the first argument that is none of the call's words nor a help word
// (the job's input in a well-formed call), and a call without one names nothing.
int RunQuietly(std::wstring_view commandLine, const QuietLineWriter& write, FileJobRunner runner);

}  // namespace vossbar
