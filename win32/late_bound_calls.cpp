#include "win32/late_bound_calls.h"

namespace vossbar {

namespace dyn {
#define VOSSBAR_DEFINE_LATE_BOUND(mode, dll, function) decltype(&::function) function = nullptr;
VOSSBAR_LATE_BOUND_CALLS(VOSSBAR_DEFINE_LATE_BOUND)
#undef VOSSBAR_DEFINE_LATE_BOUND
#define VOSSBAR_DEFINE_NTDLL(mode, dll, function, type) std::type_identity_t<type> function = nullptr;
VOSSBAR_LATE_BOUND_NTDLL_CALLS(VOSSBAR_DEFINE_NTDLL)
#undef VOSSBAR_DEFINE_NTDLL
#define VOSSBAR_DEFINE_OPTIONAL(dll, function, type) std::type_identity_t<type> function = nullptr;
VOSSBAR_OPTIONAL_CALLS(VOSSBAR_DEFINE_OPTIONAL)
#undef VOSSBAR_DEFINE_OPTIONAL
}  // namespace dyn

namespace {

struct LateBoundCall {
  CallerMode mode;
  const wchar_t* dll;
  const char* function;  // nullptr: the DLL is only loaded
  void** pointer;        // the table's entry, of the function's own type
};

// The late-loaded DLLs first, before the DLLs that load them.
const LateBoundCall kLateBoundCalls[] = {
#define VOSSBAR_LATE_LOADED_ROW(mode, dll) {CallerMode::mode, dll, nullptr, nullptr},
    VOSSBAR_LATE_LOADED_DLLS(VOSSBAR_LATE_LOADED_ROW)
#undef VOSSBAR_LATE_LOADED_ROW
#define VOSSBAR_LATE_BOUND_ROW(mode, dll, function, ...) \
  {CallerMode::mode, dll, #function, reinterpret_cast<void**>(&dyn::function)},
    VOSSBAR_LATE_BOUND_NTDLL_CALLS(VOSSBAR_LATE_BOUND_ROW)
    VOSSBAR_LATE_BOUND_CALLS(VOSSBAR_LATE_BOUND_ROW)
#undef VOSSBAR_LATE_BOUND_ROW
};

struct OptionalCall {
  const wchar_t* dll;
  const char* function;
  void** pointer;
};

const OptionalCall kOptionalCalls[] = {
#define VOSSBAR_OPTIONAL_ROW(dll, function, type) \
  {dll, #function, reinterpret_cast<void**>(&dyn::function)},
    VOSSBAR_OPTIONAL_CALLS(VOSSBAR_OPTIONAL_ROW)
#undef VOSSBAR_OPTIONAL_ROW
};

// The folder the system's own DLLs lie in, with its closing separator; empty if unknown.
std::wstring SystemFolder() {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return std::wstring(folder, length) + L"\\";
}

// LOAD_WITH_ALTERED_SEARCH_PATH: what the DLL pulls in is looked for in the system folder
// first, on XP and Vista too, which lack SetDefaultDllDirectories.
HMODULE LoadSystemDll(const wchar_t* name) {
  if (lstrcmpiW(name, L"ntdll.dll") == 0) return GetModuleHandleW(name);  // in every process
  if (lstrcmpiW(name, L"comctl32.dll") == 0) return LoadLibraryW(name);
  const std::wstring folder = SystemFolder();
  if (folder.empty()) return nullptr;
  return LoadLibraryExW((folder + name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace

std::optional<UnboundCall> BindLateBoundCalls(CallerMode mode) {
  for (const LateBoundCall& call : kLateBoundCalls) {
    if (call.mode != mode) continue;
    HMODULE dll = LoadSystemDll(call.dll);  // loaded once; later loads only count up
    if (!dll) return UnboundCall{call.dll, {}};
    if (!call.function) continue;
    *call.pointer = reinterpret_cast<void*>(GetProcAddress(dll, call.function));
    if (!*call.pointer) return UnboundCall{call.dll, call.function};
  }
  return std::nullopt;
}

void BindOptionalCalls() {
  for (const OptionalCall& call : kOptionalCalls) {
    HMODULE dll = GetModuleHandleW(call.dll);
    *call.pointer = dll ? reinterpret_cast<void*>(GetProcAddress(dll, call.function)) : nullptr;
  }
}

}  // namespace vossbar
