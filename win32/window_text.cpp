#include "win32/window_text.h"

namespace vossbar {

void ReadWindowText(HWND window, std::wstring& text) {
  text.assign(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
}

std::wstring WindowText(HWND window) {
  std::wstring text;
  if (window) ReadWindowText(window, text);
  return text;
}

}  // namespace vossbar
