#include "ui/file_dialog.h"

#include <commdlg.h>
#include <cderr.h>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "win32/late_bound_calls.h"

namespace vossbar {
namespace {

// The room for the dialog's answer, in characters: the chosen path, or the folder and the
// names of a multi-selection, over 6,000 names of twenty characters. A larger selection is
// better made as its folder.
constexpr std::size_t kAnswerRoom = 1 << 17;

}  // namespace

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

std::vector<std::wstring> SelectedPaths(const std::wstring& answer) {
  std::vector<std::wstring> parts;
  for (std::size_t at = 0; at < answer.size() && answer[at] != L'\0';) {
    const std::size_t end = std::min(answer.find(L'\0', at), answer.size());
    parts.push_back(answer.substr(at, end - at));
    at = end + 1;
  }
  if (parts.size() <= 1) return parts;
  std::wstring folder = parts.front();
  if (folder.back() != L'\\') folder += L'\\';  // a drive's root ends in one already
  std::vector<std::wstring> paths;
  for (std::size_t i = 1; i < parts.size(); ++i) paths.push_back(folder + parts[i]);
  return paths;
}

FileDialogEnd OpenFileDialog(FileDialogUnit& unit, HWND owner) {
  // The dialog writes the chosen path, or the folder and the names, here.
  std::vector<wchar_t> name(kAnswerRoom, L'\0');
  unit.fileName.copy(name.data(), name.size() - 1);
  const std::wstring filter = DialogFilter(unit.filter);

  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
  ofn.nFilterIndex = unit.filterIndex + 1;
  ofn.lpstrFile = name.data();
  ofn.nMaxFile = static_cast<DWORD>(name.size());
  ofn.lpstrInitialDir = unit.startFolder.empty() ? nullptr : unit.startFolder.c_str();
  ofn.lpstrDefExt = unit.defaultExtension.empty() ? nullptr : unit.defaultExtension.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY;
  if (unit.fileMustExist) ofn.Flags |= OFN_FILEMUSTEXIST;
  if (unit.folderMustExist) ofn.Flags |= OFN_PATHMUSTEXIST;
  if (unit.askBeforeOverwriting) ofn.Flags |= OFN_OVERWRITEPROMPT;
  if (unit.multiSelect) ofn.Flags |= OFN_ALLOWMULTISELECT;

  auto show = [&] {
    return unit.type == FileDialogUnit::Save ? dyn::GetSaveFileNameW(&ofn) : dyn::GetOpenFileNameW(&ofn);
  };
  BOOL chosen = show();
  if (!chosen && dyn::CommDlgExtendedError() == FNERR_INVALIDFILENAME && name[0] != L'\0') {
    // The system refuses to open on a name it cannot parse: open on no name instead.
    name[0] = L'\0';
    chosen = show();
  }
  if (!chosen) {
    // The dialog has closed on the selection all the same: it is not to vanish unexplained.
    const bool tooMany = unit.multiSelect && dyn::CommDlgExtendedError() == FNERR_BUFFERTOOSMALL;
    return tooMany ? FileDialogEnd::TooManyFiles : FileDialogEnd::Cancelled;
  }
  if (unit.multiSelect) {
    std::vector<std::wstring> paths = SelectedPaths(std::wstring(name.data(), name.size()));
    if (paths.empty()) return FileDialogEnd::Cancelled;
    unit.fileNames = std::move(paths);
    unit.fileName = unit.fileNames.front();
    return FileDialogEnd::Chosen;
  }
  unit.fileName = name.data();
  return FileDialogEnd::Chosen;
}

}  // namespace vossbar
