#include "ui/unit_model.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <utility>

#include "ui/common_controls.h"
#include "ui/label.h"
#include "win32/dpi.h"
#include "win32/window_class.h"
#include "win32/window_text.h"

namespace vossbar {
namespace {

// The window property through which the message loop finds a unit window's keys.
constexpr wchar_t kBuiltWindowProperty[] = L"vossbar.units";

bool SameParent(const UnitSpec& a, const UnitSpec& b) { return a.parent == b.parent; }

bool IsInvisibleKind(UnitKind kind) {
  return kind == UnitKind::CommonDlg || kind == UnitKind::DropTarget;
}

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
      // Not an auto radio button: the window clears the other radio boxes of the same parent
      // itself, by the table rather than by the system's control groups.
      return {L"BUTTON", BS_RADIOBUTTON | BS_LEFT | BS_VCENTER | BS_MULTILINE, 0};
    case UnitKind::EditBox: {
      DWORD style = (unit.state & kMultiLine) ? ES_MULTILINE : ES_AUTOHSCROLL;
      if (unit.state & kPassword) style |= ES_PASSWORD;
      if (unit.state & kReadOnly) style |= ES_READONLY;
      return {L"EDIT", style, WS_EX_CLIENTEDGE};
    }
    case UnitKind::Label: {
      static constexpr struct {
        DWORD style, exStyle;
      } kBorders[] = {
          {0, 0},
          {0, WS_EX_CLIENTEDGE},
          {0, WS_EX_DLGMODALFRAME},
          {0, WS_EX_STATICEDGE},
          {0, WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME},
          {WS_BORDER, 0},
      };
      const int border = (unit.border >= 0 && unit.border <= kBlackLine) ? unit.border : 0;
      return {kLabelClass, kBorders[border].style, kBorders[border].exStyle};
    }
    case UnitKind::ProgressBar:
      return {PROGRESS_CLASSW, PBS_SMOOTH, 0};
    case UnitKind::CommonDlg:
    case UnitKind::DropTarget:
      break;
  }
  return {nullptr, 0, 0};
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

bool AsksForColours(UnitKind kind) {
  return kind == UnitKind::EditBox || kind == UnitKind::GroupBox || kind == UnitKind::CheckBox ||
         kind == UnitKind::RadioBox;
}

// The system's answer to a colour request, as DefWindowProc gives it.
HBRUSH SystemBackground(UINT message, HDC dc) {
  const int index = message == WM_CTLCOLOREDIT ? COLOR_WINDOW : COLOR_BTNFACE;
  SetBkColor(dc, GetSysColor(index));
  return GetSysColorBrush(index);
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

  for (size_t i = 0; i < units_.size(); ++i) {
    const UnitSpec& unit = units_[i];
    if (IsInvisibleKind(unit.kind)) continue;
    int left = unit.left;
    int top = unit.top;
    if (unit.parent != kWindowParent) {
      auto group = std::find_if(units_.begin(), units_.end(),
                                [&](const UnitSpec& u) { return u.id == unit.parent; });
      if (group == units_.end()) return false;
      left += group->left;
      top += group->top;
    }
    const ControlClass cls = ClassFor(unit);
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | cls.style;
    if (unit.tabStop) style |= WS_TABSTOP;
    if (unit.state & kDisabled) style |= WS_DISABLED;
    const RECT place = ScaleRectToDpi(left, top, unit.width, unit.height);
    const int width = place.right - place.left;
    const int height = place.bottom - place.top;
    HWND control = CreateWindowExW(cls.exStyle, cls.name, unit.caption, style, place.left,
                                   place.top, width, height, window,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(unit.id)),
                                   instance, nullptr);
    if (!control) return false;
    handles_[i] = control;

    HFONT font = FontFor(unit);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    switch (unit.kind) {
      case UnitKind::EditBox:
        SendMessageW(control, EM_SETLIMITTEXT, 0, 0);  // no length limit
        if (unit.state & kPassword) SendMessageW(control, EM_SETPASSWORDCHAR, L'*', 0);
        if (!(unit.state & kMultiLine)) {
          const int lineHeight = EditHeight(control, font, height);
          if (lineHeight != height) {
            SetWindowPos(control, nullptr, 0, 0, width, lineHeight,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
          }
        }
        break;
      case UnitKind::Label:
        // A colour left open is the window's (kDefaultColour is the label's "ask the parent").
        SetLabelLook(control, {unit.textColour, unit.backColour, (unit.state & kWordWrap) != 0});
        break;
      case UnitKind::CheckBox:
      case UnitKind::RadioBox:
        if (unit.state & kSelected) SendMessageW(control, BM_SETCHECK, BST_CHECKED, 0);
        break;
      default:
        break;
    }
    // Later units lie in front of the earlier ones.
    SetWindowPos(control, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }

  for (size_t i = 0; i < units_.size(); ++i) {
    if (handles_[i] && !(units_[i].state & kHidden)) ShowWindow(handles_[i], SW_SHOWNA);
  }
  SetPropW(window, kBuiltWindowProperty, this);
  return true;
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

// Only the colours the table names are answered; the others stay the system's, which a skin in
// force replaces by its palette's.
HBRUSH BuiltWindow::OnCtlColor(UINT message, HDC dc, HWND control) {
  const UnitSpec* unit = SpecOf(control);
  if (!unit || !AsksForColours(unit->kind)) return nullptr;
  const bool ownText = unit->textColour != kDefaultColour;
  const bool ownBackground = unit->backColour != kDefaultColour;
  if (!ownText && !ownBackground) return nullptr;
  if (ownText) SetTextColor(dc, unit->textColour);
  if (!ownBackground) return SystemBackground(message, dc);
  SetBkColor(dc, unit->backColour);
  return Brush(unit->backColour);
}

void BuiltWindow::OnCommand(HWND control, UINT code) const {
  const UnitSpec* unit = SpecOf(control);
  if (unit && unit->kind == UnitKind::RadioBox && code == BN_CLICKED) SelectRadio(control);
}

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
  const std::vector<HWND> order = FocusOrder();
  SetFocus(order.empty() ? window_ : order.front());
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

SIZE BuiltWindow::OuterSize() const {
  return {ScaleToDpi(spec_.width), ScaleToDpi(spec_.height)};
}

void BuiltWindow::OnNcDestroy() {
  DetachInstance(window_);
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
    if (!handles_[i] || !(units_[i].state & kJobInput)) continue;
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

bool BuiltWindow::OnKey(HWND target, WPARAM key) {
  switch (key) {
    case VK_TAB:
      MoveFocus(GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
      return true;
    case VK_ESCAPE:
      PostMessageW(window_, WM_CLOSE, 0, 0);
      return true;
    case VK_RETURN:
      return true;  // no default button, and Enter does not move the focus
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      const UnitSpec* unit = SpecOf(target);
      if (!unit || unit->kind != UnitKind::RadioBox) return false;
      MoveRadio(target, key == VK_LEFT || key == VK_UP ? -1 : 1);
      return true;
    }
  }
  return false;
}

std::vector<HWND> BuiltWindow::FocusOrder() const {
  std::vector<HWND> order;
  for (size_t i = 0; i < handles_.size(); ++i) {
    HWND unit = handles_[i];
    if (unit && units_[i].tabStop && IsWindowVisible(unit) && IsWindowEnabled(unit)) {
      order.push_back(unit);
    }
  }
  return order;
}

void BuiltWindow::MoveFocus(int step) {
  const std::vector<HWND> order = FocusOrder();
  if (order.empty()) return;
  const int count = static_cast<int>(order.size());
  auto at = std::find(order.begin(), order.end(), GetFocus());
  int next = step > 0 ? 0 : count - 1;
  if (at != order.end()) next = (static_cast<int>(at - order.begin()) + step + count) % count;
  HWND unit = order[next];
  SetFocus(unit);
  if (const UnitSpec* spec = SpecOf(unit); spec && spec->kind == UnitKind::EditBox) {
    SendMessageW(unit, EM_SETSEL, 0, -1);
  }
}

void BuiltWindow::MoveRadio(HWND radio, int step) {
  const UnitSpec* from = SpecOf(radio);
  std::vector<HWND> group;
  for (HWND unit : FocusOrder()) {
    const UnitSpec* spec = SpecOf(unit);
    if (spec->kind == UnitKind::RadioBox && SameParent(*spec, *from)) group.push_back(unit);
  }
  auto at = std::find(group.begin(), group.end(), radio);
  if (at == group.end()) return;
  const int count = static_cast<int>(group.size());
  HWND next = group[(static_cast<int>(at - group.begin()) + step + count) % count];
  SetFocus(next);
  SendMessageW(window_, WM_COMMAND, MAKEWPARAM(SpecOf(next)->id, BN_CLICKED),
               reinterpret_cast<LPARAM>(next));
}

void BuiltWindow::SelectRadio(HWND radio) const {
  const UnitSpec* selected = SpecOf(radio);
  for (size_t i = 0; i < handles_.size(); ++i) {
    const UnitSpec& unit = units_[i];
    if (unit.kind != UnitKind::RadioBox || !handles_[i] || !SameParent(unit, *selected)) continue;
    SendMessageW(handles_[i], BM_SETCHECK, handles_[i] == radio ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

// Always a brush of the window's own, even in a system colour: the skin replaces only the
// system's brushes, and a colour the table names stays.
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
  font.lfUnderline = unit.font->underline;
  font.lfStrikeOut = unit.font->strikeOut;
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

void DetachInstance(HWND window) {
  RemovePropW(window, kBuiltWindowProperty);
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
}

// Not IsDialogMessage: it would take the focus order and the radio groups from the controls'
// z-order and WS_GROUP styles and turn Esc and Enter into IDCANCEL and default-button
// commands, where a unit window takes all of them from its table and closes on Esc.
void DispatchLoopMessage(const MSG& msg) {
  if (msg.message == WM_KEYDOWN) {
    HWND root = GetAncestor(msg.hwnd, GA_ROOT);
    auto* window = static_cast<BuiltWindow*>(GetPropW(root, kBuiltWindowProperty));
    if (window && window->OnKey(msg.hwnd, msg.wParam)) return;
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

int RunMessageLoop() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchLoopMessage(msg);
  return static_cast<int>(msg.wParam);
}

}  // namespace vossbar
