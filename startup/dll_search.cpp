#include "startup/dll_search.h"

#include <windows.h>

namespace vossbar {
namespace {

// Values from the Windows SDK; the headers of the oldest supported system lack them.
constexpr DWORD kSearchSystem32 = 0x00000800;      // LOAD_LIBRARY_SEARCH_SYSTEM32
constexpr DWORD kSafeSearchMode = 0x00000001;      // BASE_SEARCH_PATH_ENABLE_SAFE_SEARCHMODE
constexpr DWORD kSearchModePermanent = 0x00008000;  // BASE_SEARCH_PATH_PERMANENT

template <typename Function>
Function Kernel32Function(const char* name) {
  HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  return kernel32 ? reinterpret_cast<Function>(
                        reinterpret_cast<void*>(GetProcAddress(kernel32, name)))
                  : nullptr;
}

}  // namespace

void RestrictDllSearch() {
  // XP SP1 and later: an empty DLL directory removes the current folder from the search.
  using SetDllDirectoryFn = BOOL(WINAPI*)(LPCWSTR);
  if (auto setDllDirectory = Kernel32Function<SetDllDirectoryFn>("SetDllDirectoryW")) {
    setDllDirectory(L"");
  }
  // Windows 7 with KB2533623 and later: loads by name search the system folder only.
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  if (auto setDefault = Kernel32Function<SetDefaultDllDirectoriesFn>("SetDefaultDllDirectories")) {
    setDefault(kSearchSystem32);
  }
  // XP SP2 and later: SearchPath looks in the current folder last, for good.
  using SetSearchPathModeFn = BOOL(WINAPI*)(DWORD);
  if (auto setSearchPathMode = Kernel32Function<SetSearchPathModeFn>("SetSearchPathMode")) {
    setSearchPathMode(kSafeSearchMode | kSearchModePermanent);
  }
}

}  // namespace vossbar
