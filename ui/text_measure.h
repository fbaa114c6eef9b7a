// Whether a text fits a unit's width in the unit's own font (WM_GETFONT), as the unit will
// draw it: for texts that are shortened to fit their box or label.
#pragma once

#include <windows.h>

#include <string>

#include "win32/handles.h"

namespace vossbar {

class TextMeasure {
 public:
  // `margins`: pixels of the unit's client width that the text may not use (an edit box's
  // own margins).
  explicit TextMeasure(HWND unit, int margins = 0);
  bool Fits(const std::wstring& text) const;

 private:
  int width_ = 0;
  ClientDC dc_;
  SelectedObject font_;
};

}  // namespace vossbar
