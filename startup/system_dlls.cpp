#include "startup/system_dlls.h"

#include <windows.h>

#include <string>

// The program's calls into a DLL go through a pointer of the name __imp__Function@ArgumentBytes,
// which the DLL's import library would define and the loader fill in while the program
// starts, before its first line runs, with the DLL search not yet restricted and what the
// DLL pulls in looked for beside the program first. Defined here, the import library's is
// not taken, the DLL is not imported, and BindSystemDlls or BindMainWindowDlls fills the
// pointers in. Only DLLs that the system itself protects (known DLLs: kernel32, user32,
// gdi32, advapi32, msvcrt) are imported; the program check (tests/program) refuses any other.
#define VOSSBAR_BOUND_CALL(function, argumentBytes) \
  extern "C" void* bound_##function asm("__imp__" #function "@" #argumentBytes); \
  void* bound_##function = nullptr;

VOSSBAR_BOUND_CALL(CommDlgExtendedError, 0)
VOSSBAR_BOUND_CALL(GetOpenFileNameW, 4)
VOSSBAR_BOUND_CALL(GetSaveFileNameW, 4)
VOSSBAR_BOUND_CALL(InitCommonControlsEx, 4)
VOSSBAR_BOUND_CALL(CoCreateInstance, 20)
VOSSBAR_BOUND_CALL(CoInitialize, 4)
VOSSBAR_BOUND_CALL(CoUninitialize, 0)
VOSSBAR_BOUND_CALL(OleInitialize, 4)
VOSSBAR_BOUND_CALL(OleUninitialize, 0)
VOSSBAR_BOUND_CALL(RegisterDragDrop, 8)
VOSSBAR_BOUND_CALL(ReleaseStgMedium, 4)
VOSSBAR_BOUND_CALL(RevokeDragDrop, 4)
VOSSBAR_BOUND_CALL(DragQueryFileW, 16)
VOSSBAR_BOUND_CALL(SHBrowseForFolderW, 4)
VOSSBAR_BOUND_CALL(SHGetPathFromIDListW, 8)
VOSSBAR_BOUND_CALL(CoTaskMemFree, 4)

namespace vossbar {
namespace {

// Who calls a function: any mode (the progress window, its taskbar button), or only the main
// window (its file dialogs and dropped files). The main window's DLLs are loaded when it
// opens: a command-line job's process then never holds comdlg32 or what it pulls in besides
// comctl32 (shell32, shlwapi, shcore, winspool, compstui), whose loading took 5-10 ms of its
// start under Wine held to one processor. (comctl32 itself, 45-55 ms there, stays: the
// manifest's common controls draw the job's message box and prompt anyway.)
enum class Caller { AnyMode, MainWindow };

struct BoundCall {
  Caller caller;
  const wchar_t* dll;
  const char* function;
  void** pointer;
};

const BoundCall kBoundCalls[] = {
    {Caller::MainWindow, L"comdlg32.dll", "CommDlgExtendedError", &bound_CommDlgExtendedError},
    {Caller::MainWindow, L"comdlg32.dll", "GetOpenFileNameW", &bound_GetOpenFileNameW},
    {Caller::MainWindow, L"comdlg32.dll", "GetSaveFileNameW", &bound_GetSaveFileNameW},
    {Caller::AnyMode, L"comctl32.dll", "InitCommonControlsEx", &bound_InitCommonControlsEx},
    {Caller::AnyMode, L"ole32.dll", "CoCreateInstance", &bound_CoCreateInstance},
    {Caller::AnyMode, L"ole32.dll", "CoInitialize", &bound_CoInitialize},
    {Caller::AnyMode, L"ole32.dll", "CoUninitialize", &bound_CoUninitialize},
    {Caller::MainWindow, L"ole32.dll", "OleInitialize", &bound_OleInitialize},
    {Caller::MainWindow, L"ole32.dll", "OleUninitialize", &bound_OleUninitialize},
    {Caller::MainWindow, L"ole32.dll", "RegisterDragDrop", &bound_RegisterDragDrop},
    {Caller::MainWindow, L"ole32.dll", "ReleaseStgMedium", &bound_ReleaseStgMedium},
    {Caller::MainWindow, L"ole32.dll", "RevokeDragDrop", &bound_RevokeDragDrop},
    {Caller::MainWindow, L"shell32.dll", "DragQueryFileW", &bound_DragQueryFileW},
    {Caller::MainWindow, L"shell32.dll", "SHBrowseForFolderW", &bound_SHBrowseForFolderW},
    {Caller::MainWindow, L"shell32.dll", "SHGetPathFromIDListW", &bound_SHGetPathFromIDListW},
    {Caller::MainWindow, L"ole32.dll", "CoTaskMemFree", &bound_CoTaskMemFree},
};

// The folder the system's own DLLs lie in, with its closing separator; empty if unknown.
std::wstring SystemFolder() {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return std::wstring(folder, length) + L"\\";
}

// From the system folder, the DLLs it pulls in looked for there before anywhere else
// (LOAD_WITH_ALTERED_SEARCH_PATH: XP and Vista lack SetDefaultDllDirectories). comctl32 by its
// name alone: the manifest's side-by-side version must win over the system folder's old one.
HMODULE LoadSystemDll(const wchar_t* name) {
  if (lstrcmpiW(name, L"comctl32.dll") == 0) return LoadLibraryW(name);
  const std::wstring folder = SystemFolder();
  if (folder.empty()) return nullptr;
  return LoadLibraryExW((folder + name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

bool BindCallsOf(Caller caller) {
  for (const BoundCall& call : kBoundCalls) {
    if (call.caller != caller) continue;
    HMODULE dll = LoadSystemDll(call.dll);  // loaded once; later loads only count up
    if (!dll) return false;
    *call.pointer = reinterpret_cast<void*>(GetProcAddress(dll, call.function));
    if (!*call.pointer) return false;
  }
  return true;
}

}  // namespace

bool BindSystemDlls() { return BindCallsOf(Caller::AnyMode); }

bool BindMainWindowDlls() { return BindCallsOf(Caller::MainWindow); }

}  // namespace vossbar
