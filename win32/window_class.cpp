#include "win32/window_class.h"

namespace vossbar {

bool IsClassRegistered(HINSTANCE instance, const wchar_t* name) {
  WNDCLASSEXW existing = {};
  existing.cbSize = sizeof existing;
  return GetClassInfoExW(instance, name, &existing) != FALSE;
}

}  // namespace vossbar
