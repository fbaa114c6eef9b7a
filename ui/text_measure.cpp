#include "ui/text_measure.h"

namespace vossbar {
namespace {

int ClientWidth(HWND unit) {
  RECT area = {};
  GetClientRect(unit, &area);
  return area.right;
}

}  // namespace

TextMeasure::TextMeasure(HWND unit, int margins)
    : width_(ClientWidth(unit) - margins),
      dc_(unit),
      font_(dc_.get(), reinterpret_cast<HFONT>(SendMessageW(unit, WM_GETFONT, 0, 0))) {}

// Without a DC nothing can be measured: every text is taken as it is.
bool TextMeasure::Fits(const std::wstring& text) const {
  if (!dc_.get()) return true;
  SIZE size = {};
  GetTextExtentPoint32W(dc_.get(), text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx <= width_;
}

}  // namespace vossbar
