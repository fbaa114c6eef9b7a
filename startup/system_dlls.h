// The system DLLs that the system does not protect from a planted copy: bound by hand, from
// the system folder, once the DLL search is restricted (win32/late_bound_calls.h).
#pragma once

namespace vossbar {

// Binds the calls that either mode makes. Runs right after RestrictDllSearch, before any of
// those calls. On failure it tells the user which system file failed and returns false: the
// program must then not go on.
bool BindSystemDlls();

// The same for the calls only the main window makes. Runs before the main window opens.
bool BindMainWindowDlls();

}  // namespace vossbar
