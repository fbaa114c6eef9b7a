#include "startup/system_dlls.h"

#include <string>

#include "resources/texts.h"
#include "win32/late_bound_calls.h"
#include "win32/message_box.h"

namespace vossbar {
namespace {

// A system that lacks one of these is damaged or stripped down; the user can only be told
// which file, for whoever repairs it.
bool BindOrTell(CallerMode mode) {
  const std::optional<UnboundCall> unbound = BindLateBoundCalls(mode);
  if (!unbound) return true;
  std::wstring what = texts::kSystemDllUnusable;
  what += L"\n" + unbound->dll;
  if (!unbound->function.empty()) {
    what += L" " + std::wstring(unbound->function.begin(), unbound->function.end());
  }
  ShowMessageBox({what, MB_ICONERROR});
  return false;
}

}  // namespace

bool BindSystemDlls() { return BindOrTell(CallerMode::AnyMode); }

bool BindMainWindowDlls() { return BindOrTell(CallerMode::MainWindow); }

}  // namespace vossbar
