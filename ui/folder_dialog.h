// The system's folder chooser, for the output folder of a batch.
#pragma once

#include <windows.h>

#include <string>

namespace vossbar {

// Shows the chooser modally over `owner`, `folder` selected at its start when it names one.
// True when the user chose a folder of the file system (its path is then in `folder`);
// false when cancelled, with `folder` unchanged.
bool ChooseFolder(HWND owner, const wchar_t* title, std::wstring& folder);

}  // namespace vossbar
