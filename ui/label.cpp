#include "ui/label.h"

#include <string>

#include "win32/handles.h"
#include "win32/window_class.h"
#include "win32/window_text.h"

namespace vossbar {
namespace {

// What a label keeps: its look and the brush of its background, made once.
struct LabelState {
  LabelLook look;
  GdiObject<HBRUSH> background;
};

// Window extra bytes of a label: its state, then its font.
constexpr int kStateSlot = 0;
constexpr int kFontSlot = sizeof(LONG_PTR);

LabelState* StateOf(HWND label) {
  return reinterpret_cast<LabelState*>(GetWindowLongPtrW(label, kStateSlot));
}

void PaintLabel(HWND label, HDC dc) {
  const LabelState* state = StateOf(label);
  if (!state) return;  // not given its look yet
  const LabelLook& look = state->look;
  RECT area;
  GetClientRect(label, &area);
  FillRect(dc, &area, state->background.get());

  auto font = reinterpret_cast<HFONT>(GetWindowLongPtrW(label, kFontSlot));
  if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SelectedObject selected(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, look.text);

  const std::wstring text = WindowText(label);
  const UINT format = DT_LEFT | DT_NOCLIP | DT_NOPREFIX | DT_EXPANDTABS |
                      (look.wordWrap ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, format);
}

LRESULT CALLBACK LabelProc(HWND label, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PaintingDC dc(label);
      PaintLabel(label, dc.get());
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintLabel(label, reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint fills the whole label
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcW(label, message, wParam, lParam);
      InvalidateRect(label, nullptr, TRUE);
      return result;
    }
    case WM_SETFONT:
      SetWindowLongPtrW(label, kFontSlot, static_cast<LONG_PTR>(wParam));
      if (LOWORD(lParam)) InvalidateRect(label, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return GetWindowLongPtrW(label, kFontSlot);
    case WM_NCHITTEST:
      return HTTRANSPARENT;  // clicks go to what lies below, as for the system's static text
    case WM_NCDESTROY:
      delete StateOf(label);
      SetWindowLongPtrW(label, kStateSlot, 0);
      break;
  }
  return DefWindowProcW(label, message, wParam, lParam);
}

}  // namespace

bool RegisterLabelClass(HINSTANCE instance) {
  return RegisterClassOnce(instance, kLabelClass, [](WNDCLASSEXW& wc) {
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = LabelProc;
    wc.cbWndExtra = 2 * sizeof(LONG_PTR);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  });
}

void SetLabelLook(HWND label, const LabelLook& look) {
  delete StateOf(label);
  auto* state = new LabelState{look, GdiObject<HBRUSH>(CreateSolidBrush(look.background))};
  SetWindowLongPtrW(label, kStateSlot, reinterpret_cast<LONG_PTR>(state));
  InvalidateRect(label, nullptr, TRUE);
}

}  // namespace vossbar
