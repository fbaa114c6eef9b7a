// The program's windows are described in the pixels of a 96-DPI screen and scaled by the
// system DPI when they are made, as the dialog manager scales a dialog template by its font:
// at 96 DPI every pixel stays where it is described, at 144 DPI every length is half as long
// again, fonts included.
#pragma once

#include <windows.h>

namespace vossbar {

inline constexpr int kDesignDpi = 96;

// The screen's DPI (LOGPIXELSY), read once: the system DPI changes only with a new logon.
int SystemDpi();

// A length of `pixels` at 96 DPI, at the system DPI, rounded to the nearest pixel.
int ScaleToDpi(int pixels);

// A rectangle at 96 DPI, at the system DPI. Its edges are scaled, not its size, so that
// units that touch or line up at 96 DPI still do.
RECT ScaleRectToDpi(int left, int top, int width, int height);

}  // namespace vossbar
