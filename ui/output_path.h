// The output path the main window proposes for a chosen input file.
#pragma once

#include <string>

namespace vossbar {

// An input ending in ".vsb" (any case) is taken for an encrypted file: the proposal is the
// input without the extension. Any other input gets ".vsb" appended. Empty when there is no
// sensible proposal (an empty input, or a name that is the extension alone).
std::wstring ProposeOutputPath(const std::wstring& input);

}  // namespace vossbar
