// Command-line mode: `vossbar.exe enc|dec INPUT OUTPUT des|rc4`.
#pragma once

#include <optional>

namespace vossbar {

// Exit codes of a command-line call.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitJobFailed = 1;   // a job failure or a cancelled password prompt
inline constexpr int kExitInvalidCall = 2;

// Runs a command-line job when the process has arguments and returns the exit code;
// returns nothing when there are none (the program then shows its window).
std::optional<int> RunCommandLine();

}  // namespace vossbar
