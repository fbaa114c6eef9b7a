// The program's calls into the system DLLs that the system does not guard against a copy
// planted beside the program: comctl32, ole32, comdlg32 and shell32. Imported, such a DLL
// would be loaded while the program starts, before its first line could restrict the DLL
// search. So the program imports only the DLLs that the system always loads from its own
// folder (kernel32, user32, gdi32, advapi32, msvcrt; tests/program checks it), and reaches
// these others, and ntdll's file calls, through a table of typed pointers that startup/ fills
// in once the search is restricted. A call reads `dyn::GetOpenFileNameW(...)`: each call site shows that it goes
// through the table, and since no import of the function is ever named, no optimisation,
// whole-program or not, can turn it back into one.
#pragma once

#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include <optional>
#include <string>
#include <type_traits>

// Every late-bound call once: who makes it, the DLL, the function. A call that only the main
// window makes is bound when that window opens, so that a command-line job never loads
// comdlg32 or shell32, nor what they pull in (shlwapi, shcore, winspool, compstui), which
// slow a job's start (bench/RESULTS.md). (comctl32 is loaded in either mode: the manifest's
// common controls draw the job's message box and prompt anyway.)
#define VOSSBAR_LATE_BOUND_CALLS(X)                      \
  X(AnyMode, L"comctl32.dll", InitCommonControlsEx)      \
  X(AnyMode, L"ole32.dll", CoCreateInstance)             \
  X(AnyMode, L"ole32.dll", CoInitialize)                 \
  X(AnyMode, L"ole32.dll", CoUninitialize)               \
  X(MainWindow, L"ole32.dll", OleInitialize)             \
  X(MainWindow, L"ole32.dll", OleUninitialize)           \
  X(MainWindow, L"ole32.dll", RegisterDragDrop)          \
  X(MainWindow, L"ole32.dll", ReleaseStgMedium)          \
  X(MainWindow, L"ole32.dll", RevokeDragDrop)            \
  X(MainWindow, L"ole32.dll", CoTaskMemFree)             \
  X(MainWindow, L"comdlg32.dll", CommDlgExtendedError)   \
  X(MainWindow, L"comdlg32.dll", GetOpenFileNameW)       \
  X(MainWindow, L"comdlg32.dll", GetSaveFileNameW)       \
  X(MainWindow, L"shell32.dll", DragQueryFileW)          \
  X(MainWindow, L"shell32.dll", SHBrowseForFolderW)      \
  X(MainWindow, L"shell32.dll", SHGetPathFromIDListW)   \
  X(MainWindow, L"shell32.dll", SHChangeNotify)         \
  X(MainWindow, L"shell32.dll", SHGetFolderPathW)

// Rows of the same table: ntdll's calls on open files (win32/nt_file.h), which every NT has,
// for the command line's jobs as for the window's. ntdll is in every process from its start,
// so it is found, never loaded. Their types are spelled out: the headers the program uses do
// not declare them all, nor with ntdll's own return types.
#define VOSSBAR_LATE_BOUND_NTDLL_CALLS(X)                      \
  X(AnyMode, L"ntdll.dll", NtSetInformationFile,               \
    LONG(WINAPI*)(HANDLE, NtIoStatus*, void*, ULONG, int))     \
  X(AnyMode, L"ntdll.dll", NtQueryInformationFile,             \
    LONG(WINAPI*)(HANDLE, NtIoStatus*, void*, ULONG, int))     \
  X(AnyMode, L"ntdll.dll", RtlDosPathNameToNtPathName_U,       \
    BOOLEAN(WINAPI*)(PCWSTR, NtCountedString*, PWSTR*, void*)) \
  X(AnyMode, L"ntdll.dll", RtlFreeUnicodeString,               \
    void(WINAPI*)(NtCountedString*))                           \
  X(AnyMode, L"ntdll.dll", RtlNtStatusToDosError,              \
    ULONG(WINAPI*)(LONG))

// DLLs that the system's own DLLs load by name long after they were loaded themselves
// (uxtheme, which comes with comctl32, delay-loads msimg32 when a file dialog draws), loaded
// here by their full paths before the DLLs that load them: a module already loaded is found by
// its name before any folder is searched, so the later load never looks beside the program.
// The list is what the loader's trace shows through every window, dialog and the prompt
// (tests/startup/planted_dll_test.cpp plants every name that trace shows);
// SetDefaultDllDirectories, where the system has it, does not reach these loads under every
// loader, and XP lacks it.
#define VOSSBAR_LATE_LOADED_DLLS(X) X(AnyMode, L"msimg32.dll")

// Calls that not every supported system has, from kernel32 (always loaded: no search): one the
// system lacks stays null, and its caller does without. Their types are spelled out, since the
// headers for the oldest supported system do not declare them.
#define VOSSBAR_OPTIONAL_CALLS(X)                                                  \
  X(L"kernel32.dll", SetDllDirectoryW, BOOL(WINAPI*)(LPCWSTR))       /* XP SP1 */   \
  X(L"kernel32.dll", SetSearchPathMode, BOOL(WINAPI*)(DWORD))        /* XP SP2 */   \
  X(L"kernel32.dll", SetDefaultDllDirectories, BOOL(WINAPI*)(DWORD)) /* 7 + KB2533623 */

namespace vossbar {

// Who makes a call: either mode (the common controls, the progress window's taskbar button,
// the file steps of every job), or only the main window (its file dialogs, the folder chooser
// and dropped files).
enum class CallerMode { AnyMode, MainWindow };

// What ntdll's file calls take (win32/nt_file.cpp).
struct NtIoStatus;
struct NtCountedString;

namespace dyn {
#define VOSSBAR_DECLARE_LATE_BOUND(mode, dll, function) extern decltype(&::function) function;
VOSSBAR_LATE_BOUND_CALLS(VOSSBAR_DECLARE_LATE_BOUND)
#undef VOSSBAR_DECLARE_LATE_BOUND
#define VOSSBAR_DECLARE_NTDLL(mode, dll, function, type) extern std::type_identity_t<type> function;
VOSSBAR_LATE_BOUND_NTDLL_CALLS(VOSSBAR_DECLARE_NTDLL)
#undef VOSSBAR_DECLARE_NTDLL
#define VOSSBAR_DECLARE_OPTIONAL(dll, function, type) extern std::type_identity_t<type> function;
VOSSBAR_OPTIONAL_CALLS(VOSSBAR_DECLARE_OPTIONAL)
#undef VOSSBAR_DECLARE_OPTIONAL
}  // namespace dyn

// A call that could not be bound: its DLL (not found, or refused to load) and the function
// (empty when the DLL itself did not load).
struct UnboundCall {
  std::wstring dll;
  std::string function;
};

// Loads the DLLs of `mode`, late-loaded ones first, and fills in its calls' pointers: ole32,
// comdlg32, shell32 and the late-loaded DLLs by their full paths in the system folder, the DLLs
// they pull in looked for there first; comctl32 by its name alone, so that the manifest's
// side-by-side version is the one; ntdll as the process has it. Returns the first call that could not be bound, or nothing
// when all were. Calling it again for the same mode binds the same pointers again.
std::optional<UnboundCall> BindLateBoundCalls(CallerMode mode);

// Fills in the optional calls' pointers, null where the system lacks one. Loads nothing.
void BindOptionalCalls();

}  // namespace vossbar
