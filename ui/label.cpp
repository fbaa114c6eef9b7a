#include "ui/label.h"

#include <string>

#include "win32/handles.h"
#include "win32/window_class.h"
#include "win32/window_text.h"

namespace vossbar {
namespace {

// Window extra bytes of a label: its look, then its font.
constexpr int kLookSlot = 0;
constexpr int kFontSlot = sizeof(LONG_PTR);

LabelLook* LookOf(HWND label) {
  return reinterpret_cast<LabelLook*>(GetWindowLongPtrW(label, kLookSlot));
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
      delete LookOf(label);
      SetWindowLongPtrW(label, kLookSlot, 0);
      break;
  }
  return DefWindowProcW(label, message, wParam, lParam);
}

// The colours the label's parent gives static text: the text colour and the background brush
// (the system's face when the parent gives none).
struct ParentColours {
  COLORREF text;
  HBRUSH background;
};

ParentColours AskParent(HWND label, HDC dc) {
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  const LRESULT brush = SendMessageW(GetParent(label), WM_CTLCOLORSTATIC,
                                     reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label));
  return {GetTextColor(dc), brush ? reinterpret_cast<HBRUSH>(brush) : GetSysColorBrush(COLOR_BTNFACE)};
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
  delete LookOf(label);
  SetWindowLongPtrW(label, kLookSlot, reinterpret_cast<LONG_PTR>(new LabelLook(look)));
  InvalidateRect(label, nullptr, TRUE);
}

void PaintLabel(HWND label, HDC dc) {
  const LabelLook fallback{GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_BTNFACE), false};
  const LabelLook* look = LookOf(label);
  if (!look) look = &fallback;

  RECT area;
  GetClientRect(label, &area);
  COLORREF ink = look->text;
  if (look->background == CLR_INVALID || ink == CLR_INVALID) {
    const ParentColours parent = AskParent(label, dc);
    if (ink == CLR_INVALID) ink = parent.text;
    if (look->background == CLR_INVALID) FillRect(dc, &area, parent.background);
  }
  if (look->background != CLR_INVALID) {
    GdiObject<HBRUSH> background(CreateSolidBrush(look->background));
    FillRect(dc, &area, background.get());
  }

  auto font = reinterpret_cast<HFONT>(GetWindowLongPtrW(label, kFontSlot));
  if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SelectedObject selected(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ink);

  const std::wstring text = WindowText(label);
  const UINT format = DT_LEFT | DT_NOCLIP | DT_NOPREFIX | DT_EXPANDTABS |
                      (look->wordWrap ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, format);
}

}  // namespace vossbar
