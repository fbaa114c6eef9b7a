// The new files a job writes beside its target before they take the target's place: hidden
// and marked temporary, under a name of a form no user file is likely to have. What marks a
// file as the program's own is kept here in one place, for the replacement file that makes
// such files and for the clean-up that removes those a killed job left.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "win32/handles.h"

namespace vossbar {

// The marks a new file gets at its creation; it keeps them until it takes the target's
// place. Not every file system keeps both (FAT and Wine drop the temporary one).
inline constexpr DWORD kNewFileMarks = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY;

// Whether `name` is of the form CreateTempIn gives: "~vsb", eight lower-case hexadecimal
// digits, ".tmp".
bool IsTempName(std::wstring_view name);

// A new file in `folder` (with its closing separator), open for writing and deletion with no
// sharing, carrying kNewFileMarks; its path goes to `tempPath`. `flags` are added to the
// creation's. Empty when no new file can be made there.
UniqueHandle CreateTempIn(const std::wstring& folder, std::wstring& tempPath, DWORD flags = 0);

}  // namespace vossbar
