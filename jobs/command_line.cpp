#include "jobs/command_line.h"

#include "win32/ascii_case.h"

namespace vossbar {
namespace {

constexpr char16_t kQuote = u'"';
constexpr char16_t kSpace = u' ';

bool IsSeparator(char16_t c) { return c <= 0x20; }

// The position just after the program name (and the quote or space that ends it).
std::size_t SkipProgramName(std::u16string_view line) {
  if (line.empty()) return 0;
  if (line[0] == kQuote) {
    const std::size_t close = line.find(kQuote, 1);
    if (close == std::u16string_view::npos) return line.size();
    std::size_t next = close + 1;
    if (next < line.size() && line[next] == kSpace) ++next;
    return next;
  }
  const std::size_t space = line.find(kSpace);
  return space == std::u16string_view::npos ? line.size() : space + 1;
}

}  // namespace

std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
  std::vector<std::u16string> arguments;
  std::size_t i = SkipProgramName(line);
  while (i < line.size()) {
    const char16_t c = line[i];
    if (IsSeparator(c)) {
      ++i;
    } else if (c == kQuote) {
      const std::size_t close = line.find(kQuote, i + 1);
      const std::size_t end = close == std::u16string_view::npos ? line.size() : close;
      arguments.emplace_back(line.substr(i + 1, end - i - 1));
      i = close == std::u16string_view::npos ? line.size() : close + 1;
    } else {
      const std::size_t start = i;
      while (i < line.size() && !IsSeparator(line[i]) && line[i] != kQuote) ++i;
      arguments.emplace_back(line.substr(start, i - start));
    }
  }
  return arguments;
}

}  // namespace vossbar
