// The system DLLs that the system does not protect from a planted copy: bound by hand, from
// the system folder, once the DLL search is restricted.
#pragma once

namespace vossbar {

// Loads comdlg32, ole32, shell32 (each by its full path in the system folder, the DLLs it
// pulls in looked for there first) and comctl32 (by its name, so that the manifest's
// side-by-side version is the one), and fills in the program's calls into them. Runs right
// after RestrictDllSearch, before any of those calls; false when one cannot be bound, and
// the program must then not go on.
bool BindSystemDlls();

}  // namespace vossbar
