#include "skin/skin.h"

#include <commctrl.h>

#include <optional>
#include <string>

#include "resources/builtin_skin.h"
#include "skin/skin_draw.h"
#include "win32/handles.h"
#include "win32/window_text.h"

namespace vossbar {
namespace {

using skin::ControlLook;
using skin::SkinPalette;

enum class Kind { Button, Edit, Progress, Container };

// What the engine keeps for each subclassed window, as a window property.
struct SkinnedWindow {
  WNDPROC original;
  Kind kind;
  bool hot = false;  // the mouse is over the button
};

constexpr wchar_t kProperty[] = L"vossbar.skin";

struct Engine {
  bool attached = false;
  HHOOK hook = nullptr;
  SkinPalette palette{};
  GdiObject<HBRUSH> windowBrush;
  GdiObject<HBRUSH> editBrush;
  GdiObject<HBRUSH> editDisabledBrush;
};

Engine engine;

bool IsClass(HWND hwnd, const wchar_t* name) {
  wchar_t buffer[32];
  return GetClassNameW(hwnd, buffer, 32) > 0 && lstrcmpiW(buffer, name) == 0;
}

// The skin's brush for the background of `part`.
HBRUSH BrushOf(skin::ColouredPart part) {
  switch (part) {
    case skin::ColouredPart::Edit: return engine.editBrush.get();
    case skin::ColouredPart::GreyedEdit: return engine.editDisabledBrush.get();
    default: return engine.windowBrush.get();
  }
}

// What of a dialog asks for colours: read-only and disabled edit boxes ask as labels do.
skin::ColouredPart PartAsking(UINT msg, HWND control) {
  if (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX) return skin::ColouredPart::Edit;
  if (msg == WM_CTLCOLORSTATIC && control && IsClass(control, L"Edit")) {
    return skin::ColouredPart::GreyedEdit;
  }
  if (control && IsClass(control, L"Button") &&
      (GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX) {
    return skin::ColouredPart::GroupCaption;
  }
  return skin::ColouredPart::Window;
}

// A colour request reaching a dialog of the system: no code of the program chose colours
// there, so the skin's are the answer.
LRESULT AnswerColourRequest(UINT msg, WPARAM wp, LPARAM lp) {
  HDC dc = reinterpret_cast<HDC>(wp);
  const skin::ColouredPart part = PartAsking(msg, reinterpret_cast<HWND>(lp));
  const skin::PartColours colours = skin::ColoursOf(engine.palette, part);
  SetTextColor(dc, colours.text);
  SetBkColor(dc, colours.background);
  return reinterpret_cast<LRESULT>(BrushOf(part));
}

bool IsColourRequest(UINT msg) {
  switch (msg) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      return true;
    default:
      return false;
  }
}

// The painting messages of a control the skin draws whole, by `paint(dc)`: the window's
// paint, a print into another DC, and no background of the system's before either. The
// window procedure's result when `msg` is one of them.
template <typename Paint>
std::optional<LRESULT> PaintedBySkin(HWND hwnd, UINT msg, WPARAM wp, Paint paint) {
  switch (msg) {
    case WM_PAINT: {
      PaintingDC dc(hwnd);
      paint(dc.get());
      return 0;
    }
    case WM_PRINTCLIENT:
      paint(reinterpret_cast<HDC>(wp));
      return 0;
    case WM_ERASEBKGND:
      return 1;
    default:
      return std::nullopt;
  }
}

// ---- Buttons ----

enum class ButtonKind { Push, Check, Radio, Group, Unskinned };

ButtonKind KindOf(LONG style) {
  if (style & (BS_BITMAP | BS_ICON)) return ButtonKind::Unskinned;
  const bool pushLike = (style & BS_PUSHLIKE) != 0;
  switch (style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
    case BS_USERBUTTON:
    case BS_PUSHBOX:
      return ButtonKind::Push;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
      return pushLike ? ButtonKind::Push : ButtonKind::Check;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      return pushLike ? ButtonKind::Push : ButtonKind::Radio;
    case BS_GROUPBOX:
      return ButtonKind::Group;
    default:  // owner-drawn buttons draw themselves
      return ButtonKind::Unskinned;
  }
}

UINT TextFormat(LONG style, ButtonKind kind) {
  UINT format = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
  switch (style & BS_CENTER) {
    case BS_LEFT: format |= DT_LEFT; break;
    case BS_RIGHT: format |= DT_RIGHT; break;
    case BS_CENTER: format |= DT_CENTER; break;
    default: format |= kind == ButtonKind::Push ? DT_CENTER : DT_LEFT; break;
  }
  switch (style & BS_VCENTER) {
    case BS_TOP: format |= DT_TOP; break;
    case BS_BOTTOM: format |= DT_BOTTOM; break;
    default: format |= DT_VCENTER; break;
  }
  return format;
}

// The text colour that the button's parent gives it, asked as the system's buttons ask it:
// the program's windows answer with their units' colours, the dialogs with the skin's.
COLORREF ParentTextColour(HWND hwnd, HDC dc) {
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  if (HWND parent = GetParent(hwnd)) {
    SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(hwnd));
  }
  return GetTextColor(dc);
}

// Draws the button into `target`, through an off-screen bitmap so that it never flickers.
void PaintButton(HWND hwnd, HDC target, const SkinnedWindow& w) {
  const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  const ButtonKind kind = KindOf(style);
  RECT rect;
  GetClientRect(hwnd, &rect);
  if (rect.right <= 0 || rect.bottom <= 0) return;

  MemoryDC memory(CreateCompatibleDC(target));
  GdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(target, rect.right, rect.bottom));
  SelectedObject selectedBitmap(memory.get(), bitmap.get());
  HDC dc = memory.get();

  const std::wstring text = WindowText(hwnd);
  const LRESULT ui = SendMessageW(hwnd, WM_QUERYUISTATE, 0, 0);
  const LRESULT state = SendMessageW(hwnd, BM_GETSTATE, 0, 0);
  ControlLook look;
  look.text = text.c_str();
  look.font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
  if (!look.font) look.font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  look.hot = w.hot;
  look.pressed = (state & BST_PUSHED) != 0;
  look.disabled = !IsWindowEnabled(hwnd);
  look.focused = GetFocus() == hwnd && !(ui & UISF_HIDEFOCUS) && kind != ButtonKind::Group;
  look.isDefault = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  look.check = static_cast<int>(SendMessageW(hwnd, BM_GETCHECK, 0, 0));
  look.hidePrefix = (ui & UISF_HIDEACCEL) != 0;
  look.textFormat = TextFormat(style, kind);
  look.boxOnRight = (style & BS_LEFTTEXT) != 0;

  const SkinPalette& p = engine.palette;
  SelectObject(dc, look.font);
  switch (kind) {
    case ButtonKind::Push:
      skin::DrawPushButton(dc, rect, p, look);
      break;
    case ButtonKind::Check:
      look.textColour = ParentTextColour(hwnd, dc);
      skin::DrawCheckBox(dc, rect, p, look);
      break;
    case ButtonKind::Radio:
      look.textColour = ParentTextColour(hwnd, dc);
      skin::DrawRadioButton(dc, rect, p, look);
      break;
    case ButtonKind::Group:
      look.textColour = ParentTextColour(hwnd, dc);
      skin::DrawGroupBox(dc, rect, p, look);
      break;
    case ButtonKind::Unskinned:
      break;
  }

  // Controls placed inside a group box keep their own pixels.
  SavedDCState unclipped(target);
  for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
    ExcludeClipRect(target, r.left, r.top, r.right, r.bottom);
  }
  BitBlt(target, 0, 0, rect.right, rect.bottom, dc, 0, 0, SRCCOPY);
}

// Messages after which the button's own procedure has painted its new state in the
// system's look: the skin paints it again.
bool ChangesButtonState(UINT msg) {
  switch (msg) {
    case BM_SETSTATE:
    case BM_SETCHECK:
    case BM_SETSTYLE:
    case BM_CLICK:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_SETTEXT:
    case WM_SETFONT:
    case WM_UPDATEUISTATE:
    case WM_CHANGEUISTATE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CAPTURECHANGED:
    case WM_SYSCOLORCHANGE:
      return true;
    default:
      return false;
  }
}

void Repaint(HWND hwnd) {
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
}

LRESULT ButtonProc(SkinnedWindow& w, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (KindOf(GetWindowLongW(hwnd, GWL_STYLE)) == ButtonKind::Unskinned) {
    return CallWindowProcW(w.original, hwnd, msg, wp, lp);
  }
  if (std::optional<LRESULT> painted =
          PaintedBySkin(hwnd, msg, wp, [&](HDC dc) { PaintButton(hwnd, dc, w); })) {
    return *painted;
  }
  switch (msg) {
    case WM_MOUSEMOVE:
      if (!w.hot) {
        w.hot = true;
        TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, hwnd, 0};
        TrackMouseEvent(&track);
        Repaint(hwnd);
      }
      break;
    case WM_MOUSELEAVE:
      w.hot = false;
      Repaint(hwnd);
      break;
  }
  const WNDPROC original = w.original;
  const LRESULT result = CallWindowProcW(original, hwnd, msg, wp, lp);
  // The button's own handling may have destroyed it (a click that closes its window).
  if (ChangesButtonState(msg) && IsWindow(hwnd) && GetPropW(hwnd, kProperty) == &w) {
    Repaint(hwnd);
  }
  return result;
}

// ---- Edit boxes ----

// Draws the skin's frame over the one the system drew between the window's edge and its
// client area, measured on the left where no scroll bar sits.
void PaintFrame(HWND hwnd, bool dim) {
  RECT window, client;
  GetWindowRect(hwnd, &window);
  GetClientRect(hwnd, &client);
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
  const int thickness = client.left - window.left;
  if (thickness <= 0) return;
  OffsetRect(&window, -window.left, -window.top);
  FrameDC dc(hwnd);
  skin::DrawEditFrame(dc.get(), window, thickness, engine.palette, dim);
}

LRESULT EditProc(SkinnedWindow& w, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  const LRESULT result = CallWindowProcW(w.original, hwnd, msg, wp, lp);
  if (msg == WM_ENABLE || msg == EM_SETREADONLY) {
    RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
  } else if (msg == WM_NCPAINT) {
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    PaintFrame(hwnd, !IsWindowEnabled(hwnd) || (style & ES_READONLY));
  }
  return result;
}

// ---- Progress bars ----

// The plain bar the skin draws; vertical and endless (marquee) bars keep the system's look.
bool IsPlainProgressBar(HWND hwnd) {
  return !(GetWindowLongW(hwnd, GWL_STYLE) & (PBS_VERTICAL | PBS_MARQUEE));
}

void PaintProgressBar(HWND hwnd, HDC dc) {
  RECT rect;
  GetClientRect(hwnd, &rect);
  PBRANGE range{};
  SendMessageW(hwnd, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
  const int position = static_cast<int>(SendMessageW(hwnd, PBM_GETPOS, 0, 0));
  skin::DrawProgressBar(dc, rect, engine.palette, position - range.iLow, range.iHigh - range.iLow);
}

// The control gives itself a sunken edge when it is made; the skin draws its own border inside.
void DropSystemEdge(HWND hwnd) {
  const LONG_PTR exStyle = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
  const LONG_PTR edges = WS_EX_STATICEDGE | WS_EX_CLIENTEDGE;
  if (!(exStyle & edges)) return;
  SetWindowLongPtrW(hwnd, GWL_EXSTYLE, exStyle & ~edges);
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

LRESULT ProgressProc(SkinnedWindow& w, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (!IsPlainProgressBar(hwnd)) return CallWindowProcW(w.original, hwnd, msg, wp, lp);
  if (std::optional<LRESULT> painted =
          PaintedBySkin(hwnd, msg, wp, [&](HDC dc) { PaintProgressBar(hwnd, dc); })) {
    return *painted;
  }
  const LRESULT result = CallWindowProcW(w.original, hwnd, msg, wp, lp);
  if (msg == WM_CREATE) DropSystemEdge(hwnd);
  return result;
}

// ---- The system's dialogs ----

LRESULT ContainerProc(SkinnedWindow& w, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_ERASEBKGND) {
    RECT rect;
    GetClientRect(hwnd, &rect);
    FillRect(reinterpret_cast<HDC>(wp), &rect, engine.windowBrush.get());
    return 1;
  }
  if (IsColourRequest(msg)) return AnswerColourRequest(msg, wp, lp);
  return CallWindowProcW(w.original, hwnd, msg, wp, lp);
}

LRESULT CALLBACK SkinProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* w = static_cast<SkinnedWindow*>(GetPropW(hwnd, kProperty));
  if (!w) return DefWindowProcW(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    const WNDPROC original = w->original;
    RemovePropW(hwnd, kProperty);
    if (GetWindowLongPtrW(hwnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&SkinProc)) {
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    }
    delete w;
    return CallWindowProcW(original, hwnd, msg, wp, lp);
  }
  switch (w->kind) {
    case Kind::Button: return ButtonProc(*w, hwnd, msg, wp, lp);
    case Kind::Edit: return EditProc(*w, hwnd, msg, wp, lp);
    case Kind::Progress: return ProgressProc(*w, hwnd, msg, wp, lp);
    case Kind::Container: return ContainerProc(*w, hwnd, msg, wp, lp);
  }
  return CallWindowProcW(w->original, hwnd, msg, wp, lp);
}

// Which kind of skinning a window gets by its class; false for none.
bool KindForNewWindow(HWND hwnd, Kind* kind) {
  if (IsClass(hwnd, L"Button")) {
    *kind = Kind::Button;
  } else if (IsClass(hwnd, L"Edit")) {
    *kind = Kind::Edit;
  } else if (IsClass(hwnd, PROGRESS_CLASSW)) {
    *kind = Kind::Progress;
  } else if (IsClass(hwnd, L"#32770")) {
    *kind = Kind::Container;
  } else {
    return false;
  }
  return true;
}

void Subclass(HWND hwnd, Kind kind) {
  if (GetPropW(hwnd, kProperty)) return;
  auto* w = new SkinnedWindow{nullptr, kind};
  if (!SetPropW(hwnd, kProperty, w)) {
    delete w;
    return;
  }
  w->original = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SkinProc)));
  if (!w->original) {
    RemovePropW(hwnd, kProperty);
    delete w;
  }
}

LRESULT CALLBACK CreationHook(int code, WPARAM wp, LPARAM lp) {
  if (code == HCBT_CREATEWND && engine.attached) {
    HWND hwnd = reinterpret_cast<HWND>(wp);
    Kind kind;
    if (KindForNewWindow(hwnd, &kind)) Subclass(hwnd, kind);
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

}  // namespace

bool AttachBuiltinSkin() {
  SkinPalette palette;
  if (!skin::ParseSkin(kBuiltinSkin, kBuiltinSkinSize, &palette)) return false;
  if (!engine.hook) {
    engine.hook = SetWindowsHookExW(WH_CBT, &CreationHook, nullptr, GetCurrentThreadId());
    if (!engine.hook) return false;
  }
  engine.palette = palette;
  engine.windowBrush = GdiObject<HBRUSH>(CreateSolidBrush(palette.window));
  engine.editBrush = GdiObject<HBRUSH>(CreateSolidBrush(palette.edit));
  engine.editDisabledBrush = GdiObject<HBRUSH>(CreateSolidBrush(palette.editDisabled));
  engine.attached = true;
  return true;
}

const skin::SkinPalette* AttachedPalette() {
  return engine.attached ? &engine.palette : nullptr;
}

}  // namespace vossbar
