#include "jobs/cli_mode.h"

namespace vossbar {

std::optional<int> RunCommandLine() { return std::nullopt; }

}  // namespace vossbar
