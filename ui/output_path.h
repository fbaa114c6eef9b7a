// The output path the main window proposes for a chosen input file.
#pragma once

#include <string>

namespace vossbar {

// An input ending in ".vsb" (any case) is taken for an encrypted file: the proposal is the
// input without the extension. Any other input gets ".vsb" appended. Empty when there is no
// sensible proposal (an empty input, or a name that is the extension alone).
std::wstring ProposeOutputPath(const std::wstring& input);

// Whether `path` ends in ".vsb" (any case), the name of a file this program encrypted.
bool IsEncryptedFileName(const std::wstring& path);

// The last part of `path`, the file's own name: what follows its last "\", "/" or ":".
std::wstring FileNameOf(const std::wstring& path);

}  // namespace vossbar
