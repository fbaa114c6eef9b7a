// The label: static text that paints itself. The whole label is filled with its background
// colour, then the text is drawn transparently in its colour and font, left-aligned and not
// clipped; one line centred vertically, or word-wrapped from the top.
#pragma once

#include <windows.h>

namespace vossbar {

inline constexpr wchar_t kLabelClass[] = L"VossbarLabel";

struct LabelLook {
  COLORREF text;
  COLORREF background;
  bool wordWrap;
};

// Registers the label class once per process; false when it cannot be registered.
bool RegisterLabelClass(HINSTANCE instance);
// Gives a label its colours and wrapping (the font comes with WM_SETFONT).
void SetLabelLook(HWND label, const LabelLook& look);

}  // namespace vossbar
