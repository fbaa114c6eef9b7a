#include "ui/unit_model.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <utility>

#include "skin/skin.h"
#include "ui/common_controls.h"
#include "ui/label.h"
#include "win32/dpi.h"
#include "win32/window_class.h"
#include "win32/window_text.h"

namespace vossbar {
namespace {

bool SameParent(const UnitSpec& a, const UnitSpec& b) { return a.parent == b.parent; }

struct ControlClass {
  const wchar_t* name;
  DWORD style;
  DWORD exStyle;
};

ControlClass ClassFor(const UnitSpec& unit) {
  switch (unit.kind) {
    case UnitKind::GroupBox:
      return {L"BUTTON", BS_GROUPBOX, 0};
    case UnitKind::Button:
      return {L"BUTTON", BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | BS_MULTILINE, 0};
    case UnitKind::CheckBox:
      return {L"BUTTON", BS_AUTOCHECKBOX | BS_LEFT | BS_VCENTER | BS_MULTILINE, 0};
    case UnitKind::RadioBox:
      return {L"BUTTON", BS_AUTORADIOBUTTON | BS_LEFT | BS_VCENTER | BS_MULTILINE, 0};
    case UnitKind::EditBox: {
      DWORD style = (unit.state & kMultiLine) ? ES_MULTILINE : ES_AUTOHSCROLL;
      if (unit.state & kPassword) style |= ES_PASSWORD;
      if (unit.state & kReadOnly) style |= ES_READONLY;
      return {L"EDIT", style, WS_EX_CLIENTEDGE};
    }
    case UnitKind::Label:
      if (unit.border == kSunkenInRaised) {
        return {kLabelClass, 0, WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME};
      }
      return {kLabelClass, 0, 0};
    case UnitKind::ProgressBar:
      return {PROGRESS_CLASSW, PBS_SMOOTH, 0};
  }
  return {nullptr, 0, 0};
}

// Every unit is a group of its own for the dialog manager's arrow keys, except that radio
// boxes in a row with the same parent are one group.
bool StartsGroup(std::span<const UnitSpec> units, size_t row) {
  const UnitSpec& unit = units[row];
  if (unit.kind != UnitKind::RadioBox || row == 0) return true;
  const UnitSpec& before = units[row - 1];
  return before.kind != UnitKind::RadioBox || !SameParent(before, unit);
}

// The progress bar's class comes from the common controls, which register it only on request.
bool RegisterCommonControls(std::span<const UnitSpec> units) {
  const bool needed = std::any_of(units.begin(), units.end(), [](const UnitSpec& unit) {
    return unit.kind == UnitKind::ProgressBar;
  });
  return !needed || RegisterCommonControlClasses(ICC_PROGRESS_CLASS);
}

// A one-line edit box is at least one line of its font plus the two edges high.
int EditHeight(HWND edit, HFONT font, int height) {
  ClientDC dc(edit);
  if (!dc.get()) return height;
  SelectedObject selected(dc.get(), font);
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc.get(), &metrics);
  return std::max<int>(height, metrics.tmHeight + 2 * GetSystemMetrics(SM_CYEDGE));
}

skin::ColouredPart PartOf(UnitKind kind, bool greyed) {
  switch (kind) {
    case UnitKind::GroupBox: return skin::ColouredPart::GroupCaption;
    case UnitKind::EditBox:
      return greyed ? skin::ColouredPart::GreyedEdit : skin::ColouredPart::Edit;
    default: return skin::ColouredPart::Window;
  }
}

// The look in force for `part`: the attached skin's, or the system's as DefWindowProc gives it.
skin::PartColours LookOf(skin::ColouredPart part) {
  if (const skin::SkinPalette* palette = AttachedPalette()) return skin::ColoursOf(*palette, part);
  const int background = part == skin::ColouredPart::Edit ? COLOR_WINDOW : COLOR_BTNFACE;
  return {GetSysColor(COLOR_WINDOWTEXT), GetSysColor(background)};
}

// A unit's colours: the table's where its row names them, else the look in force. `greyed`:
// an edit box that is disabled or read-only.
skin::PartColours ColoursOf(const UnitSpec& unit, bool greyed) {
  const skin::PartColours look = LookOf(PartOf(unit.kind, greyed));
  return {unit.textColour != kDefaultColour ? unit.textColour : look.text,
          unit.backColour != kDefaultColour ? unit.backColour : look.background};
}

// The dialog manager walks the z-order for the tab order, so a unit cannot be raised over an
// earlier tab stop without moving it in the tab order: the earlier unit gives up the area the
// later one covers instead, which shows the later one there and sends it the mouse.
void GiveWay(HWND behind, HWND front) {
  RECT back, ahead, covered;
  GetWindowRect(behind, &back);
  GetWindowRect(front, &ahead);
  if (!IntersectRect(&covered, &back, &ahead)) return;
  OffsetRect(&covered, -back.left, -back.top);
  HRGN visible = CreateRectRgn(0, 0, back.right - back.left, back.bottom - back.top);
  GetWindowRgn(behind, visible);  // what an earlier overlap left, if any
  HRGN hole = CreateRectRgnIndirect(&covered);
  CombineRgn(visible, visible, hole, RGN_DIFF);
  DeleteObject(hole);
  if (!SetWindowRgn(behind, visible, FALSE)) DeleteObject(visible);  // else the system owns it
}

}  // namespace

BuiltWindow::BuiltWindow(const WindowSpec& window, std::span<const UnitSpec> units)
    : spec_(window), units_(units) {}

HWND BuiltWindow::Create(HINSTANCE instance, HWND owner, WNDPROC procedure, void* instanceData) {
  if (!RegisterLabelClass(instance)) return nullptr;
  const bool registered = RegisterClassOnce(instance, spec_.className, [&](WNDCLASSEXW& wc) {
    wc.lpfnWndProc = procedure;
    wc.hIcon = LoadIconW(instance, spec_.iconName);
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance, spec_.iconName, IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), 0));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  });
  if (!registered) return nullptr;
  const SIZE outer = OuterSize();
  // Quotients rounded toward zero, as C++ division does.
  const int left = (GetSystemMetrics(SM_CXSCREEN) - outer.cx) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - outer.cy) / 2;
  HWND window = CreateWindowExW(spec_.exStyle, spec_.className, spec_.caption, spec_.style, left,
                                top, outer.cx, outer.cy, owner, nullptr, instance, instanceData);
  if (window) OnWindowPosChanged();
  return window;
}

bool BuiltWindow::BuildUnits(HWND window) {
  window_ = window;
  auto* instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE));
  handles_.assign(units_.size(), nullptr);
  if (!RegisterCommonControls(units_)) return false;
  for (size_t row = 0; row < units_.size(); ++row) {
    handles_[row] = CreateUnit(units_[row], row, instance);
    if (!handles_[row]) return false;
  }
  StackUnits();
  for (HWND unit : handles_) ShowWindow(unit, SW_SHOWNA);
  return true;
}

RECT BuiltWindow::Placement(const UnitSpec& unit) const {
  RECT place = {unit.left, unit.top, unit.left + unit.width, unit.top + unit.height};
  if (unit.parent != kWindowParent) {
    auto group = std::find_if(units_.begin(), units_.end(),
                              [&](const UnitSpec& u) { return u.id == unit.parent; });
    if (group != units_.end()) OffsetRect(&place, group->left, group->top);
  }
  return ScaleRectToDpi(place.left, place.top, place.right - place.left, place.bottom - place.top);
}

SIZE BuiltWindow::OuterSize() const {
  return {ScaleToDpi(spec_.width), ScaleToDpi(spec_.height)};
}

// Created hidden; a new child window goes behind its earlier siblings, so the table's order
// becomes the z-order and with it the tab order.
HWND BuiltWindow::CreateUnit(const UnitSpec& unit, size_t row, HINSTANCE instance) {
  const ControlClass cls = ClassFor(unit);
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | cls.style;
  if (unit.tabStop) style |= WS_TABSTOP;
  if (StartsGroup(units_, row)) style |= WS_GROUP;
  if (unit.state & kDisabled) style |= WS_DISABLED;
  const RECT place = Placement(unit);
  HWND control = CreateWindowExW(cls.exStyle, cls.name, unit.caption, style, place.left, place.top,
                                 place.right - place.left, place.bottom - place.top, window_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(unit.id)), instance,
                                 nullptr);
  if (!control) return nullptr;

  HFONT font = FontFor(unit);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  switch (unit.kind) {
    case UnitKind::EditBox:
      SendMessageW(control, EM_SETLIMITTEXT, 0, 0);  // no length limit
      if (unit.state & kPassword) SendMessageW(control, EM_SETPASSWORDCHAR, L'*', 0);
      if (!(unit.state & kMultiLine)) {
        const int height = EditHeight(control, font, place.bottom - place.top);
        if (height != place.bottom - place.top) {
          SetWindowPos(control, nullptr, 0, 0, place.right - place.left, height,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
      }
      break;
    case UnitKind::Label: {
      const skin::PartColours colours = ColoursOf(unit, false);
      SetLabelLook(control, {colours.text, colours.background, (unit.state & kWordWrap) != 0});
      break;
    }
    case UnitKind::CheckBox:
    case UnitKind::RadioBox:
      if (unit.state & kSelected) SendMessageW(control, BM_SETCHECK, BST_CHECKED, 0);
      break;
    default:
      break;
  }
  return control;
}

// A group box goes behind everything (it is no tab stop), so that its members lie in front of
// it; a unit overlapping an earlier one of the same parent lies in front of it.
void BuiltWindow::StackUnits() const {
  for (size_t row = 0; row < units_.size(); ++row) {
    if (units_[row].kind == UnitKind::GroupBox) {
      SetWindowPos(handles_[row], HWND_BOTTOM, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    for (size_t earlier = 0; earlier < row; ++earlier) {
      if (SameParent(units_[earlier], units_[row])) GiveWay(handles_[earlier], handles_[row]);
    }
  }
}

void BuiltWindow::Show() const {
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
}

HWND BuiltWindow::Unit(int id) const {
  for (size_t i = 0; i < units_.size() && i < handles_.size(); ++i) {
    if (units_[i].id == id) return handles_[i];
  }
  return nullptr;
}

const UnitSpec* BuiltWindow::SpecOf(HWND control) const {
  if (!control) return nullptr;
  for (size_t i = 0; i < handles_.size(); ++i) {
    if (handles_[i] == control) return &units_[i];
  }
  return nullptr;
}

std::wstring BuiltWindow::Text(int id) const {
  return WindowText(Unit(id));
}

void BuiltWindow::SetText(int id, const std::wstring& text) const {
  if (HWND unit = Unit(id)) SetWindowTextW(unit, text.c_str());
}

bool BuiltWindow::IsSelected(int id) const {
  HWND unit = Unit(id);
  return unit && SendMessageW(unit, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void BuiltWindow::SetSelected(int id, bool selected) const {
  HWND unit = Unit(id);
  if (unit) SendMessageW(unit, BM_SETCHECK, selected ? BST_CHECKED : BST_UNCHECKED, 0);
}

void BuiltWindow::FocusUnit(int id) {
  HWND unit = Unit(id);
  if (!unit || !IsWindowEnabled(unit)) return;
  savedFocus_ = unit;
  SetFocus(unit);
  if (SendMessageW(unit, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) {
    SendMessageW(unit, EM_SETSEL, 0, -1);
  }
}

// Every unit asks (labels, which paint themselves, got theirs when made); a disabled or
// read-only edit box asks as static text does.
HBRUSH BuiltWindow::OnCtlColor(UINT message, HDC dc, HWND control) {
  const UnitSpec* unit = SpecOf(control);
  if (!unit) return nullptr;
  const skin::PartColours colours = ColoursOf(*unit, message == WM_CTLCOLORSTATIC);
  SetTextColor(dc, colours.text);
  SetBkColor(dc, colours.background);
  return Brush(colours.background);
}

void BuiltWindow::OnEraseBackground(HDC dc) {
  RECT client;
  GetClientRect(window_, &client);
  FillRect(dc, &client, Brush(LookOf(skin::ColouredPart::Window).background));
}

// DefDlgProc keeps a dialog's focus across activations; DefWindowProc gives it to the window
// itself, so a unit window keeps it here: back where it was, or on the first tab stop.
void BuiltWindow::OnActivate(UINT state) {
  if (state == WA_INACTIVE) {
    HWND focus = GetFocus();
    if (focus && IsChild(window_, focus)) savedFocus_ = focus;
    return;
  }
  if (savedFocus_ && IsWindow(savedFocus_) && IsChild(window_, savedFocus_) &&
      IsWindowEnabled(savedFocus_) && IsWindowVisible(savedFocus_)) {
    SetFocus(savedFocus_);
    return;
  }
  HWND first = GetNextDlgTabItem(window_, nullptr, FALSE);
  SetFocus(first && IsChild(window_, first) ? first : window_);
}

void BuiltWindow::OnWindowPosChanged() const {
  if (!window_ || IsIconic(window_) || IsZoomed(window_)) return;
  RECT frame;
  GetWindowRect(window_, &frame);
  const SIZE outer = OuterSize();
  if (frame.right - frame.left != outer.cx || frame.bottom - frame.top != outer.cy) {
    SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void BuiltWindow::OnNcDestroy() {
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);  // the instance data, see AttachInstance
  window_ = nullptr;
  handles_.clear();
  fonts_.clear();
  savedFocus_ = nullptr;
  focusBeforeLock_ = nullptr;
}

std::optional<LRESULT> BuiltWindow::OnSharedMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      if (HBRUSH brush = OnCtlColor(message, reinterpret_cast<HDC>(wParam),
                                    reinterpret_cast<HWND>(lParam))) {
        return reinterpret_cast<LRESULT>(brush);
      }
      break;
    case WM_ERASEBKGND:
      OnEraseBackground(reinterpret_cast<HDC>(wParam));
      return 1;
    case WM_COMMAND:
      if (LOWORD(wParam) != IDCANCEL) break;
      PostMessageW(window_, WM_CLOSE, 0, 0);
      return 0;
    case WM_ACTIVATE:
      OnActivate(LOWORD(wParam));
      return 0;
    case WM_WINDOWPOSCHANGED:
      OnWindowPosChanged();
      break;
    case WM_NCDESTROY:
      OnNcDestroy();
      break;
  }
  return std::nullopt;
}

void BuiltWindow::LockJobUnits(bool locked) {
  HWND focus = GetFocus();
  for (size_t i = 0; i < handles_.size(); ++i) {
    if (!(units_[i].state & kJobInput)) continue;
    if (locked && handles_[i] == focus) {
      // A disabled unit cannot keep the keyboard; the window takes it, so Tab and Esc still work.
      focusBeforeLock_ = focus;
      SetFocus(window_);
    }
    EnableWindow(handles_[i], !locked && !(units_[i].state & kDisabled));
  }
  if (locked) return;
  HWND before = std::exchange(focusBeforeLock_, nullptr);
  if (before && IsWindow(before) && IsWindowEnabled(before) && GetActiveWindow() == window_) {
    SetFocus(before);
  }
}

HBRUSH BuiltWindow::Brush(COLORREF colour) {
  auto& brush = brushes_[colour];
  if (!brush) brush = GdiObject<HBRUSH>(CreateSolidBrush(colour));
  return brush.get();
}

HFONT BuiltWindow::FontFor(const UnitSpec& unit) {
  if (!unit.font) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  LOGFONTW font = {};
  font.lfHeight = -ScaleToDpi(unit.font->height);  // a character height, not a cell height
  font.lfWeight = unit.font->weight;
  font.lfItalic = unit.font->italic;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = PROOF_QUALITY;
  font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  if (unit.font->face) lstrcpynW(font.lfFaceName, unit.font->face, LF_FACESIZE);
  fonts_.emplace_back(CreateFontIndirectW(&font));
  if (!fonts_.back()) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  return fonts_.back().get();
}

void AttachInstance(HWND window, LPARAM createStruct) {
  auto* create = reinterpret_cast<CREATESTRUCTW*>(createStruct);
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
}

HWND UnitWindow::CreateHidden(HINSTANCE instance, HWND owner) {
  return window_.Create(instance, owner, Procedure, this);
}

LRESULT CALLBACK UnitWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) AttachInstance(hwnd, lParam);
  auto* self = InstanceOf<UnitWindow>(hwnd);
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  BuiltWindow& window = self->window_;
  if (message == WM_CREATE && !window.BuildUnits(hwnd)) return -1;
  if (std::optional<LRESULT> own = self->OnMessage(message, wParam, lParam)) return *own;
  if (std::optional<LRESULT> shared = window.OnSharedMessage(message, wParam, lParam)) {
    return *shared;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The dialog manager presses the focused push button on Enter and makes it the default button
// when Tab brings the focus to it; in a unit window Enter has no function and no button is one.
void TranslateAndDispatch(const MSG& msg) {
  const bool key = msg.message == WM_KEYDOWN;
  if (key && msg.wParam == VK_RETURN) return;
  HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  MSG message = msg;
  if (root && IsDialogMessageW(root, &message)) {
    HWND focus = GetFocus();
    if (key && msg.wParam == VK_TAB && focus &&
        (GetWindowLongW(focus, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      SendMessageW(focus, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    }
    return;
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

int RunMessageLoop() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) TranslateAndDispatch(msg);
  return static_cast<int>(msg.wParam);
}

}  // namespace vossbar
