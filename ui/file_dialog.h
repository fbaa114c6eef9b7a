// The file dialog unit: the settings of one open-file or save-file dialog, and opening it.
#pragma once

#include <windows.h>

#include <string>

namespace vossbar {

struct FileDialogUnit {
  enum Type { Open = 0, Save = 1 };
  Type type = Open;
  std::wstring fileName;       // the initial name; receives the chosen full path
  std::wstring filter;         // label|pattern|label|pattern...
  int filterIndex = 0;         // 0-based
  std::wstring defaultExtension;  // added to a typed name that has none
  bool fileMustExist = false;
  bool folderMustExist = false;
  bool askBeforeOverwriting = false;
};

// Shows the dialog modally over `owner`. True when the user confirmed a file (its full path is
// then the unit's file name); false when cancelled, with the file name unchanged.
bool OpenFileDialog(FileDialogUnit& unit, HWND owner);

// The dialog's form of a "|"-separated filter: trailing blanks cut, "||" appended unless it
// already ends so, every "|" a zero. Empty stays empty.
std::wstring DialogFilter(const std::wstring& filter);

}  // namespace vossbar
