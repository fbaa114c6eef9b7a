// Whether two paths lead to one file, however they are spelled (case, relative parts, short
// names, links).
#pragma once

#include <string>

namespace vossbar {

// True when both paths name existing files and those are one file: same volume, same file
// index.
bool NameTheSameFile(const std::wstring& a, const std::wstring& b);

}  // namespace vossbar
