#include "win32/dpi.h"

namespace vossbar {

int SystemDpi() {
  static const int dpi = [] {
    HDC screen = GetDC(nullptr);
    const int read = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return read > 0 ? read : kDesignDpi;
  }();
  return dpi;
}

int ScaleToDpi(int pixels) { return MulDiv(pixels, SystemDpi(), kDesignDpi); }

RECT ScaleRectToDpi(int left, int top, int width, int height) {
  return {ScaleToDpi(left), ScaleToDpi(top), ScaleToDpi(left + width), ScaleToDpi(top + height)};
}

}  // namespace vossbar
