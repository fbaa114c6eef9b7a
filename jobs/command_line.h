// Splits a process command line into its arguments. Portable: UTF-16 code units in,
// so the program can hand it GetCommandLineW() and keep paths outside GBK intact.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vossbar {

// The arguments after the program name, in order, empty ones included.
//   - The program name runs to the next double quote when the line begins with one
//     (then one space after it is skipped too), otherwise to the next space; a tab does
//     not end it.
//   - Characters up to U+0020 (space, tab, control characters) separate arguments.
//   - A double quote begins a quoted argument that runs to the next double quote or the
//     end of the line; "" is an empty argument; there is no escape character.
//   - A plain argument runs to a separator or a double quote: ab"c d" gives ab and c d.
std::vector<std::u16string> SplitCommandLine(std::u16string_view line);

}  // namespace vossbar
