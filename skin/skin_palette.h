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

// What the skin colours with a text colour on a background: a window and the controls on it
// (labels, check boxes, radio buttons), a group box's caption, an edit box, and an edit box
// that is disabled or read-only.
enum class ColouredPart { Window, GroupCaption, Edit, GreyedEdit };
struct PartColours {
  COLORREF text;
  COLORREF background;
};
PartColours ColoursOf(const SkinPalette& palette, ColouredPart part);

}  // namespace vossbar::skin
