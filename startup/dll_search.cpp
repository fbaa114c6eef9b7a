#include "startup/dll_search.h"

#include <windows.h>

#include "win32/late_bound_calls.h"

namespace vossbar {
namespace {

// Values from the Windows SDK; the headers of the oldest supported system lack them.
constexpr DWORD kSearchSystem32 = 0x00000800;      // LOAD_LIBRARY_SEARCH_SYSTEM32
constexpr DWORD kSafeSearchMode = 0x00000001;      // BASE_SEARCH_PATH_ENABLE_SAFE_SEARCHMODE
constexpr DWORD kSearchModePermanent = 0x00008000;  // BASE_SEARCH_PATH_PERMANENT

}  // namespace

void RestrictDllSearch() {
  BindOptionalCalls();
  // An empty DLL directory removes the current folder from the search.
  if (dyn::SetDllDirectoryW) dyn::SetDllDirectoryW(L"");
  // Loads by name search the system folder only.
  if (dyn::SetDefaultDllDirectories) dyn::SetDefaultDllDirectories(kSearchSystem32);
  // SearchPath looks in the current folder last, for good.
  if (dyn::SetSearchPathMode) dyn::SetSearchPathMode(kSafeSearchMode | kSearchModePermanent);
}

}  // namespace vossbar
