// The system DLLs that the system does not protect from a planted copy: bound by hand, from
// the system folder, once the DLL search is restricted.
#pragma once

namespace vossbar {

// Loads ole32 (by its full path in the system folder, the DLLs it pulls in looked for there
// first) and comctl32 (by its name, so that the manifest's side-by-side version is the one),
// and fills in the calls that either mode makes into them. Runs right after
// RestrictDllSearch, before any of those calls; false when one cannot be bound, and the
// program must then not go on.
bool BindSystemDlls();

// The same for the calls only the main window makes: comdlg32, shell32 and the rest of
// ole32, by their full paths. Runs before the main window opens.
bool BindMainWindowDlls();

}  // namespace vossbar
