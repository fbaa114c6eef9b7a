#include "ui/unit_tooltip.h"

#include <commctrl.h>

#include "ui/common_controls.h"

namespace vossbar {
namespace {

TTTOOLINFOW ToolFor(HWND unit, std::wstring& text) {
  TTTOOLINFOW tool = {};
  tool.cbSize = sizeof tool;
  // The unit itself is the tool; the tooltip watches its mouse messages.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = GetParent(unit);
  tool.uId = reinterpret_cast<UINT_PTR>(unit);
  tool.lpszText = text.data();
  return tool;
}

}  // namespace

bool UnitTooltip::Attach(HWND unit) {
  if (!unit || !RegisterCommonControlClasses(ICC_BAR_CLASSES)) return false;
  // Also while the window is not the active one: a file is often dropped from Explorer.
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                             WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, GetAncestor(unit, GA_ROOT), nullptr,
                             reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(unit, GWLP_HINSTANCE)),
                             nullptr);
  if (!tooltip_) return false;
  unit_ = unit;
  TTTOOLINFOW tool = ToolFor(unit_, text_);
  SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  // A path without blanks cannot wrap; as wide as the screen allows.
  SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, GetSystemMetrics(SM_CXSCREEN));
  SendMessageW(tooltip_, TTM_ACTIVATE, FALSE, 0);
  return true;
}

void UnitTooltip::SetText(const std::wstring& text) {
  if (!tooltip_ || !IsWindow(tooltip_)) return;
  text_ = text;
  TTTOOLINFOW tool = ToolFor(unit_, text_);
  SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageW(tooltip_, TTM_ACTIVATE, text_.empty() ? FALSE : TRUE, 0);
}

}  // namespace vossbar
