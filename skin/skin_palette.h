// The skin as data: its palette and sizes, read from a skin file.
//
// A skin file is ASCII text. Its first line is the magic word and the format number,
// "VSKIN 1"; every further line is empty, a comment starting with ";", or
// "name = value" with a colour "#rrggbb" or a size in pixels. Every name of the format
// appears exactly once; anything else makes the file unreadable.
#pragma once

#include <windows.h>

#include <cstddef>

namespace vossbar::skin {

inline constexpr char kSkinMagic[] = "VSKIN";
inline constexpr int kSkinFormat = 1;
inline constexpr std::size_t kMaxSkinBytes = 64 * 1024;

struct SkinPalette {
  // Windows and dialogs
  COLORREF window;
  COLORREF windowText;
  // Push buttons
  COLORREF buttonNormal;
  COLORREF buttonHot;
  COLORREF buttonPressed;
  COLORREF buttonDisabled;
  COLORREF buttonBorder;
  COLORREF buttonDefaultBorder;
  COLORREF buttonText;
  COLORREF buttonDisabledText;
  int buttonCorner;
  // Edit boxes
  COLORREF edit;
  COLORREF editText;
  COLORREF editDisabled;
  COLORREF editBorder;
  // Group boxes
  COLORREF groupFrame;
  COLORREF groupText;
  int groupCorner;
  // Check boxes and radio buttons
  COLORREF checkBox;
  COLORREF checkHot;
  COLORREF checkPressed;
  COLORREF checkDisabled;
  COLORREF checkBorder;
  COLORREF checkMark;
  int checkSize;
  // Text of disabled check boxes, radio buttons and group boxes
  COLORREF disabledText;
};

// Reads a skin file; false when it is not a complete skin of this format.
bool ParseSkin(const void* data, std::size_t length, SkinPalette* palette);

// The ranges of the colour shift: hue -180..180 degrees, saturation and value -100..100.
bool IsValidColourShift(int hue, int saturation, int value);

// Shifts one colour in HSV: the hue turns by `hue` degrees; saturation and value move
// by the given percentage towards their maximum (positive) or towards zero (negative).
// Saturation scales, so greys stay grey. 0, 0, 0 keeps the colour.
COLORREF ShiftColour(COLORREF colour, int hue, int saturation, int value);

// Shifts every colour of the palette; sizes stay.
void ShiftPalette(SkinPalette* palette, int hue, int saturation, int value);

}  // namespace vossbar::skin
