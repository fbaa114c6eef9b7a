// The file dialog unit: the settings of one open-file or save-file dialog, and opening it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace vossbar {

struct FileDialogUnit {
  enum Type { Open = 0, Save = 1 };
  Type type = Open;
  std::wstring fileName;       // the initial name; receives the chosen full path
  std::wstring startFolder;    // where the dialog opens when fileName names no folder; empty:
                               // where the system chooses
  std::wstring filter;         // label|pattern|label|pattern...
  int filterIndex = 0;         // 0-based
  std::wstring defaultExtension;  // added to a typed name that has none
  bool fileMustExist = false;
  bool folderMustExist = false;
  bool askBeforeOverwriting = false;
  bool multiSelect = false;              // an open dialog: several files at once
  std::vector<std::wstring> fileNames;   // with multiSelect: the chosen full paths
};

enum class FileDialogEnd {
  Chosen,        // its full path is the unit's file name; with multiSelect every chosen
                 // path is in fileNames
  Cancelled,     // the file names are unchanged
  TooManyFiles,  // a multi-selection too large for the room kept for it; the names are
                 // unchanged
};

// Shows the dialog modally over `owner` and says how the user left it.
FileDialogEnd OpenFileDialog(FileDialogUnit& unit, HWND owner);

// The dialog's form of a "|"-separated filter: trailing blanks cut, "||" appended unless it
// already ends so, every "|" a zero. Empty stays empty.
std::wstring DialogFilter(const std::wstring& filter);

// The full paths in a multi-selection's answer: one full path, or a folder and the names in
// it, each closed by a zero, the list by a second zero. `answer` is the whole buffer.
std::vector<std::wstring> SelectedPaths(const std::wstring& answer);

}  // namespace vossbar
