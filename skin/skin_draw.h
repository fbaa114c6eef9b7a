// Drawing of the skinned controls, one function per kind of control. Each draws the
// whole control into `dc` within `rect` (client coordinates), background included.
#pragma once

#include <windows.h>

#include "skin/skin_palette.h"

namespace vossbar::skin {

// What a control looks like at this moment.
struct ControlLook {
  const wchar_t* text = L"";
  HFONT font = nullptr;
  bool hot = false;        // the mouse is over it
  bool pressed = false;    // held down by mouse or space bar
  bool disabled = false;
  bool focused = false;    // draw the focus rectangle
  bool isDefault = false;  // the default push button of its window
  int check = BST_UNCHECKED;
  bool hidePrefix = false;  // keyboard cues are hidden: no underlined access keys
  UINT textFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;  // DrawText alignment
  bool boxOnRight = false;  // check box or radio button with its text on the left
  COLORREF textColour = 0;  // text of check boxes, radio buttons and group boxes
};

// Where a push button's caption goes: the button within its border.
RECT PushButtonTextArea(const RECT& rect);

// Check boxes and radio buttons share the layout: a mark box beside the text.
struct MarkLayout {
  RECT box;
  RECT text;
};
MarkLayout LayOutMark(const RECT& rect, const SkinPalette& p, const ControlLook& look);

void DrawPushButton(HDC dc, const RECT& rect, const SkinPalette& p, const ControlLook& look);
void DrawCheckBox(HDC dc, const RECT& rect, const SkinPalette& p, const ControlLook& look);
void DrawRadioButton(HDC dc, const RECT& rect, const SkinPalette& p, const ControlLook& look);
void DrawGroupBox(HDC dc, const RECT& rect, const SkinPalette& p, const ControlLook& look);

// A progress bar: an edit box's border and background, and the share `position` of `range`
// filled from the left in the buttons' colour.
void DrawProgressBar(HDC dc, const RECT& rect, const SkinPalette& p, int position, int range);

// The frame of an edit box, drawn over the system's in its window DC: `window` is the
// window rectangle and `thickness` the width of the frame, both in window coordinates.
void DrawEditFrame(HDC dc, const RECT& window, int thickness, const SkinPalette& p, bool disabled);

}  // namespace vossbar::skin
