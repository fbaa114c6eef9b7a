#include "ui/folder_dialog.h"

#include <shlobj.h>

#include "win32/late_bound_calls.h"

namespace vossbar {
namespace {

// Selects the folder the chooser was opened with, once it is there to take it.
int CALLBACK SelectStartFolder(HWND chooser, UINT message, LPARAM, LPARAM start) {
  if (message == BFFM_INITIALIZED && start) SendMessageW(chooser, BFFM_SETSELECTIONW, TRUE, start);
  return 0;
}

}  // namespace

bool ChooseFolder(HWND owner, const wchar_t* title, std::wstring& folder) {
  BROWSEINFOW browse = {};
  browse.hwndOwner = owner;
  browse.lpszTitle = title;
  // The new style has a resizable window and a "make folder" button; it needs OLE, which the
  // main window holds for drag and drop.
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  browse.lpfn = SelectStartFolder;
  browse.lParam = folder.empty() ? 0 : reinterpret_cast<LPARAM>(folder.c_str());
  PIDLIST_ABSOLUTE chosen = dyn::SHBrowseForFolderW(&browse);
  if (!chosen) return false;
  wchar_t path[MAX_PATH] = {};
  const bool named = dyn::SHGetPathFromIDListW(chosen, path) != FALSE;
  dyn::CoTaskMemFree(chosen);
  if (!named || path[0] == L'\0') return false;
  folder = path;
  return true;
}

}  // namespace vossbar
