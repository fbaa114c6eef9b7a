// Registering a window class once per module, whoever creates the first window of it.
#pragma once

#include <windows.h>

namespace vossbar {

bool IsClassRegistered(HINSTANCE instance, const wchar_t* name);

// Registers the class `name` of `instance`, described by `describe` (which fills in the
// rest of a WNDCLASSEXW), unless it exists already; `describe` then does not run, so that
// what it loads (icons) is loaded once. True when the class exists afterwards.
template <typename Describe>
bool RegisterClassOnce(HINSTANCE instance, const wchar_t* name, Describe describe) {
  if (IsClassRegistered(instance, name)) return true;
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.hInstance = instance;
  wc.lpszClassName = name;
  describe(wc);
  return RegisterClassExW(&wc) != 0;
}

}  // namespace vossbar
