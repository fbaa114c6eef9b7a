// Text for the console the program was started from, for runs that show no window.
#pragma once

#include <string_view>

namespace vossbar {

// The two streams a script reads a program's text from.
enum class ConsoleStream { Output, Error };

// Writes `text` and a line break where a script reads the program's output or error output:
// to that standard handle when it was handed over (redirected to a file or a pipe: bytes in
// the console's code page, or the system's ANSI code page without a console, GBK on a
// Chinese system), otherwise to the console of the parent process, attached for this. Line
// breaks in `text` become CR LF. False when there is nowhere to write.
bool WriteToParentConsole(std::wstring_view text, ConsoleStream stream);

}  // namespace vossbar
