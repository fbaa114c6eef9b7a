#include "ui/help_window.h"

#include <iterator>

#include "resources/texts.h"

namespace vossbar {
namespace {

constexpr UnitFont kFormatFont{16, FW_BOLD, true, L"等线"};
constexpr UnitFont kNotesFont{14, FW_NORMAL, false, nullptr};

const WindowSpec kWindow{
    kHelpWindowClass, texts::kHelpWindowCaption, 396, 256,
    WS_POPUP | WS_CAPTION | WS_SYSMENU,
    WS_EX_TOOLWINDOW, L"DEFAULT_ICON"};

const UnitSpec kUnits[] = {
//  id                  kind               parent         L  T   W    H    caption                   state                    tab   font         text    back    border
  {kHelpFormatId,      UnitKind::EditBox, kWindowParent, 8, 27, 376, 40,  texts::kHelpCallFormat,  kDisabled | kMultiLine,  kTab,   &kFormatFont, kRed,   kWhite, kNoBorder},
  {kHelpFormatLabelId, UnitKind::Label,   kWindowParent, 8, 2,  120, 24,  texts::kHelpFormatLabel, kPlain,                  kNoTab, nullptr,      kBlack, kWhite, kNoBorder},
  {kHelpNotesId,       UnitKind::Label,   kWindowParent, 8, 75, 376, 144, texts::kHelpNotes,       kWordWrap,               kNoTab, &kNotesFont,  kBlack, kWhite, kNoBorder},
};

}  // namespace

const WindowSpec& HelpWindowSpec() { return kWindow; }
std::span<const UnitSpec> HelpWindowUnits() { return {std::begin(kUnits), std::end(kUnits)}; }

HelpWindow::HelpWindow(bool endsThread)
    : UnitWindow(HelpWindowSpec(), HelpWindowUnits()), endsThread_(endsThread) {}

std::optional<LRESULT> HelpWindow::OnMessage(UINT message, WPARAM, LPARAM) {
  if (message == WM_DESTROY && endsThread_) PostQuitMessage(0);
  return std::nullopt;
}

void HelpWindow::Open(HINSTANCE instance, HWND owner) {
  if (HWND open = window_.hwnd()) {
    if (IsIconic(open)) ShowWindow(open, SW_RESTORE);
    SetForegroundWindow(open);
    SetActiveWindow(open);
    return;
  }
  if (CreateHidden(instance, owner)) window_.Show();
}

void ShowHelpWindowAlone(HINSTANCE instance) {
  HelpWindow help(true);
  help.Open(instance, nullptr);
  if (help.hwnd()) RunMessageLoop();
}

}  // namespace vossbar
