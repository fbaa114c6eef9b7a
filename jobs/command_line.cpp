#include "jobs/command_line.h"

namespace vossbar {

std::vector<std::u16string> SplitCommandLine(std::u16string_view) { return {}; }

}  // namespace vossbar
