// Reading a window's text, the one way every room does it.
#pragma once

#include <windows.h>

#include <string>

namespace vossbar {

// Fills `text` with the window's text in place, so that a secret read this way has no copy
// beyond the string the caller wipes.
void ReadWindowText(HWND window, std::wstring& text);

// The window's text; empty for no window.
std::wstring WindowText(HWND window);

}  // namespace vossbar
