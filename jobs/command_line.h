// Splits a process command line into its arguments. Portable: UTF-16 code units in,
// so the program can hand it GetCommandLineW() and keep paths outside GBK intact.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vossbar {

// The arguments after the program name, in order, empty ones included.
std::vector<std::u16string> SplitCommandLine(std::u16string_view line);

}  // namespace vossbar
