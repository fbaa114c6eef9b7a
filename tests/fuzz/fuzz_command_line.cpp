// SplitCommandLine on arbitrary UTF-16 lines: never a crash, every argument is a piece of
// the line, and no argument holds a double quote.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "jobs/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  std::u16string line(size / 2, u'\0');
  for (std::size_t k = 0; k < line.size(); ++k) {
    line[k] = static_cast<char16_t>(bytes[2 * k] | (bytes[2 * k + 1] << 8));
  }
  for (const std::u16string& argument : vossbar::SplitCommandLine(line)) {
    if (argument.find(u'"') != std::u16string::npos) std::abort();
    if (line.find(argument) == std::u16string::npos) std::abort();
  }
  return 0;
}
