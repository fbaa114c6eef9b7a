// The built-in skin file (resources/builtin.skin), compiled into the program's
// read-only data by the build.
#pragma once

#include <cstddef>

namespace vossbar {

extern const unsigned char kBuiltinSkin[];
extern const std::size_t kBuiltinSkinSize;

}  // namespace vossbar
