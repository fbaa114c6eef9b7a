#include "ui/file_dialog.h"

#include <commdlg.h>
#include <cderr.h>

#include <vector>

#include "win32/late_bound_calls.h"

namespace vossbar {

std::wstring DialogFilter(const std::wstring& filter) {
  std::wstring result = filter;
  while (!result.empty() && result.back() == L' ') result.pop_back();
  if (result.empty()) return result;
  if (result.size() < 2 || result.compare(result.size() - 2, 2, L"||") != 0) result += L"||";
  for (wchar_t& c : result) {
    if (c == L'|') c = L'\0';
  }
  return result;
}

bool OpenFileDialog(FileDialogUnit& unit, HWND owner) {
  // Room for long paths; the dialog writes the chosen path here.
  std::vector<wchar_t> name(32768, L'\0');
  unit.fileName.copy(name.data(), name.size() - 1);
  const std::wstring filter = DialogFilter(unit.filter);

  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
  ofn.nFilterIndex = unit.filterIndex + 1;
  ofn.lpstrFile = name.data();
  ofn.nMaxFile = static_cast<DWORD>(name.size());
  ofn.lpstrDefExt = unit.defaultExtension.empty() ? nullptr : unit.defaultExtension.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY;
  if (unit.fileMustExist) ofn.Flags |= OFN_FILEMUSTEXIST;
  if (unit.folderMustExist) ofn.Flags |= OFN_PATHMUSTEXIST;
  if (unit.askBeforeOverwriting) ofn.Flags |= OFN_OVERWRITEPROMPT;

  auto show = [&] {
    return unit.type == FileDialogUnit::Save ? dyn::GetSaveFileNameW(&ofn) : dyn::GetOpenFileNameW(&ofn);
  };
  BOOL chosen = show();
  if (!chosen && dyn::CommDlgExtendedError() == FNERR_INVALIDFILENAME && name[0] != L'\0') {
    // The system refuses to open on a name it cannot parse: open on no name instead.
    name[0] = L'\0';
    chosen = show();
  }
  if (!chosen) return false;
  unit.fileName = name.data();
  return true;
}

}  // namespace vossbar
