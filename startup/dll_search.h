// Where the program lets the system look for DLLs. People run this one file from their
// downloads folder, where any file may lie; a DLL there with the name of one the system
// loads on demand (for a dialog, a theme, a font) would run inside the program.
#pragma once

namespace vossbar {

// Takes the current folder out of the DLL search and, where the system can do it,
// restricts later loads to the system folder and the search path's unsafe order. Runs
// first thing, before any window, dialog or other DLL is touched. The calls newer than
// the oldest supported system are looked up at run time and skipped where missing.
void RestrictDllSearch();

}  // namespace vossbar
