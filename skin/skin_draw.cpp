#include "skin/skin_draw.h"

#include <algorithm>

#include "win32/dpi.h"
#include "win32/handles.h"

namespace vossbar::skin {
namespace {

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
  SetDCBrushColor(dc, colour);
  FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// Outline in `pen` and fill in `brush` for the shapes drawn next; CLR_INVALID for no fill.
void UseColours(HDC dc, COLORREF pen, COLORREF brush) {
  SelectObject(dc, GetStockObject(DC_PEN));
  SetDCPenColor(dc, pen);
  if (brush == CLR_INVALID) {
    SelectObject(dc, GetStockObject(NULL_BRUSH));
  } else {
    SelectObject(dc, GetStockObject(DC_BRUSH));
    SetDCBrushColor(dc, brush);
  }
}

RECT Inset(RECT r, int dx, int dy) {
  InflateRect(&r, -dx, -dy);
  return r;
}

UINT PrefixFlag(const ControlLook& look) { return look.hidePrefix ? DT_HIDEPREFIX : 0; }

// Draws text within `rect`; multi-line text (no DT_SINGLELINE) is centred vertically
// when DT_VCENTER is asked for, which DrawText does only for single lines.
void DrawLabel(HDC dc, const wchar_t* text, RECT rect, UINT format) {
  if (!text || !*text) return;
  if (!(format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))) {
    RECT measured = rect;
    DrawTextW(dc, text, -1, &measured, (format & ~(DT_VCENTER | DT_BOTTOM)) | DT_CALCRECT);
    const int height = measured.bottom - measured.top;
    const int room = rect.bottom - rect.top;
    if (height < room) rect.top += (format & DT_BOTTOM) ? room - height : (room - height) / 2;
    format &= ~(DT_VCENTER | DT_BOTTOM);
  }
  DrawTextW(dc, text, -1, &rect, format);
}

void DrawFocus(HDC dc, RECT rect, COLORREF text, COLORREF background) {
  SetTextColor(dc, text);
  SetBkColor(dc, background);
  DrawFocusRect(dc, &rect);
}

}  // namespace

// The skin's lengths are 96-DPI pixels, scaled as the windows are.
MarkLayout LayOutMark(const RECT& rect, const SkinPalette& p, const ControlLook& look) {
  const int size = std::min<int>(ScaleToDpi(p.checkSize), rect.bottom - rect.top);
  const int gap = ScaleToDpi(4);
  MarkLayout m{};
  m.box.top = rect.top + (rect.bottom - rect.top - size) / 2;
  m.box.bottom = m.box.top + size;
  m.text = rect;
  if (look.boxOnRight) {
    m.box.right = rect.right;
    m.box.left = rect.right - size;
    m.text.right = m.box.left - gap;
  } else {
    m.box.left = rect.left;
    m.box.right = rect.left + size;
    m.text.left = m.box.right + gap;
  }
  return m;
}

RECT PushButtonTextArea(const RECT& rect) { return Inset(rect, ScaleToDpi(4), ScaleToDpi(3)); }

namespace {

COLORREF MarkFill(const SkinPalette& p, const ControlLook& look) {
  if (look.disabled) return p.checkDisabled;
  if (look.pressed) return p.checkPressed;
  if (look.hot) return p.checkHot;
  return p.checkBox;
}

void DrawMarkText(HDC dc, const MarkLayout& m, const SkinPalette& p, const ControlLook& look) {
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, look.disabled ? p.disabledText : look.textColour);
  const UINT format = look.textFormat | PrefixFlag(look);
  DrawLabel(dc, look.text, m.text, format);
  if (look.focused && look.text && *look.text) {
    RECT extent = m.text;
    DrawTextW(dc, look.text, -1, &extent, (format & ~(DT_VCENTER | DT_BOTTOM)) | DT_CALCRECT);
    // Place the measured extent where DrawLabel put the text.
    const int width = extent.right - extent.left;
    const int height = extent.bottom - extent.top;
    RECT focus = m.text;
    if (format & DT_CENTER) focus.left += (m.text.right - m.text.left - width) / 2;
    else if (format & DT_RIGHT) focus.left = m.text.right - width;
    focus.right = focus.left + width;
    focus.top += (m.text.bottom - m.text.top - height) / 2;
    focus.bottom = focus.top + height;
    InflateRect(&focus, 1, 1);
    IntersectRect(&focus, &focus, &m.text);
    DrawFocus(dc, focus, p.windowText, p.window);
  }
}

}  // namespace

void DrawPushButton(HDC dc, const RECT& rect, const SkinPalette& p, const ControlLook& look) {
  SavedDCState state(dc);
  if (look.font) SelectObject(dc, look.font);
  Fill(dc, rect, p.window);
  COLORREF face = p.buttonNormal;
  if (look.disabled) face = p.buttonDisabled;
  else if (look.pressed || look.check == BST_CHECKED) face = p.buttonPressed;
  else if (look.hot) face = p.buttonHot;
  const bool strong = look.isDefault && !look.disabled;
  const int corner = ScaleToDpi(p.buttonCorner * 2);
  UseColours(dc, strong ? p.buttonDefaultBorder : p.buttonBorder, face);
  RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, corner, corner);
  if (strong) {
    UseColours(dc, p.buttonDefaultBorder, CLR_INVALID);
    const RECT inner = Inset(rect, 1, 1);
    RoundRect(dc, inner.left, inner.top, inner.right, inner.bottom, corner, corner);
  }

  RECT text = PushButtonTextArea(rect);
  if (look.pressed) OffsetRect(&text, 1, 1);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, look.disabled ? p.buttonDisabledText : p.buttonText);
  DrawLabel(dc, look.text, text, look.textFormat | PrefixFlag(look));
  if (look.focused) DrawFocus(dc, Inset(rect, ScaleToDpi(3), ScaleToDpi(3)), p.buttonText, face);
}

void DrawCheckBox(HDC dc, const RECT& rect, const SkinPalette& p, const ControlLook& look) {
  SavedDCState state(dc);
  if (look.font) SelectObject(dc, look.font);
  Fill(dc, rect, p.window);
  const MarkLayout m = LayOutMark(rect, p, look);
  const COLORREF ink = look.disabled ? p.disabledText : p.checkMark;
  UseColours(dc, look.disabled ? p.disabledText : p.checkBorder, MarkFill(p, look));
  Rectangle(dc, m.box.left, m.box.top, m.box.right, m.box.bottom);

  const int s = m.box.right - m.box.left;
  if (look.check == BST_CHECKED) {
    // A tick: down to the lower third, then up to the top right.
    GdiObject<HPEN> pen(CreatePen(PS_SOLID, std::max(2, s / 6), ink));
    SelectedObject selected(dc, pen.get());
    const POINT tick[] = {{m.box.left + s * 2 / 9, m.box.top + s / 2},
                          {m.box.left + s * 4 / 10, m.box.top + s * 7 / 10},
                          {m.box.left + s * 7 / 9, m.box.top + s * 3 / 10}};
    Polyline(dc, tick, 3);
  } else if (look.check == BST_INDETERMINATE) {
    Fill(dc, Inset(m.box, std::max(3, s / 4), std::max(3, s / 4)), ink);
  }
  DrawMarkText(dc, m, p, look);
}

void DrawRadioButton(HDC dc, const RECT& rect, const SkinPalette& p, const ControlLook& look) {
  SavedDCState state(dc);
  if (look.font) SelectObject(dc, look.font);
  Fill(dc, rect, p.window);
  const MarkLayout m = LayOutMark(rect, p, look);
  UseColours(dc, look.disabled ? p.disabledText : p.checkBorder, MarkFill(p, look));
  Ellipse(dc, m.box.left, m.box.top, m.box.right, m.box.bottom);
  if (look.check == BST_CHECKED) {
    const COLORREF ink = look.disabled ? p.disabledText : p.checkMark;
    const int s = m.box.right - m.box.left;
    const RECT dot = Inset(m.box, s * 3 / 10, s * 3 / 10);
    UseColours(dc, ink, ink);
    Ellipse(dc, dot.left, dot.top, dot.right, dot.bottom);
  }
  DrawMarkText(dc, m, p, look);
}

void DrawGroupBox(HDC dc, const RECT& rect, const SkinPalette& p, const ControlLook& look) {
  SavedDCState state(dc);
  if (look.font) SelectObject(dc, look.font);
  Fill(dc, rect, p.window);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  const int corner = ScaleToDpi(p.groupCorner * 2);
  UseColours(dc, p.groupFrame, CLR_INVALID);
  RoundRect(dc, rect.left, rect.top + tm.tmHeight / 2, rect.right, rect.bottom, corner, corner);

  if (look.text && *look.text) {
    const int indent = ScaleToDpi(8);
    const int pad = ScaleToDpi(2);
    const UINT format = DT_SINGLELINE | DT_LEFT | DT_TOP | PrefixFlag(look);
    RECT caption = {0, 0, 0, 0};
    DrawTextW(dc, look.text, -1, &caption, format | DT_CALCRECT);
    const int width = std::min<int>(caption.right + 2 * pad, rect.right - rect.left - 2 * indent);
    int left = rect.left + indent;
    if (look.textFormat & DT_CENTER) left = rect.left + (rect.right - rect.left - width) / 2;
    else if (look.textFormat & DT_RIGHT) left = rect.right - indent - width;
    caption = {left, rect.top, left + std::max(width, 0), rect.top + tm.tmHeight};
    Fill(dc, caption, p.window);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, look.disabled ? p.disabledText : look.textColour);
    RECT text = Inset(caption, pad, 0);
    DrawTextW(dc, look.text, -1, &text, format | DT_END_ELLIPSIS);
  }
}

void DrawEditFrame(HDC dc, const RECT& window, int thickness, const SkinPalette& p, bool disabled) {
  SavedDCState state(dc);
  HBRUSH brush = static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
  RECT ring = window;
  for (int i = 0; i < thickness; ++i) {
    SetDCBrushColor(dc, i == 0 ? p.editBorder : (disabled ? p.editDisabled : p.edit));
    FrameRect(dc, &ring, brush);
    InflateRect(&ring, -1, -1);
  }
}

void DrawProgressBar(HDC dc, const RECT& rect, const SkinPalette& p, int position, int range) {
  SavedDCState state(dc);
  Fill(dc, rect, p.edit);
  SetDCBrushColor(dc, p.editBorder);
  FrameRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
  if (range <= 0 || position <= 0) return;
  // A pixel of the background between the frame and the bar.
  RECT bar = Inset(rect, 2, 2);
  const long long width = bar.right - bar.left;
  bar.right = bar.left + static_cast<int>(width * std::min(position, range) / range);
  if (bar.right > bar.left) Fill(dc, bar, p.buttonNormal);
}

}  // namespace vossbar::skin
