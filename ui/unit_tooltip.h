// A tooltip with the whole text of a unit that is too narrow for it, shown while the pointer
// rests on the unit: the file name box shows the end of a long path, the tooltip all of it.
#pragma once

#include <windows.h>

#include <string>

namespace vossbar {

class UnitTooltip {
 public:
  UnitTooltip() = default;
  UnitTooltip(const UnitTooltip&) = delete;
  UnitTooltip& operator=(const UnitTooltip&) = delete;

  // Makes the tooltip, owned by the unit's window (it goes with that window). False when the
  // tooltip could not be made: the unit then just has none.
  bool Attach(HWND unit);
  // An empty text shows no tooltip.
  void SetText(const std::wstring& text);

 private:
  HWND tooltip_ = nullptr;
  HWND unit_ = nullptr;
  std::wstring text_;
};

}  // namespace vossbar
