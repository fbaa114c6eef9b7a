#include "ui/progress_window.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>

#include "resources/texts.h"

namespace vossbar {
namespace {

namespace t = texts;

// The bar counts in thousandths: fine enough for any width it has, and within 16 bits.
constexpr int kBarRange = 1000;
constexpr std::uint64_t kMegabyte = std::uint64_t{1} << 20;

// Not a tool window: on its own (command-line mode) it is the program's taskbar button.
const WindowSpec kWindow{
    kProgressWindowClass, t::kEncrypt, 344, 148,
    WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, L"DEFAULT_ICON"};

const UnitSpec kUnits[] = {
// id                 kind                   parent         L    T   W    H   caption         state   tab     font     text            back            border
  {kProgressActionId, UnitKind::Label,       kWindowParent, 12,  10, 306, 20, t::kEncrypting, kPlain, kNoTab, nullptr, kDefaultColour, kDefaultColour, kNoBorder},
  {kProgressBarId,    UnitKind::ProgressBar, kWindowParent, 12,  36, 306, 18, L"",            kPlain, kNoTab, nullptr, kDefaultColour, kDefaultColour, kNoBorder},
  {kProgressShareId,  UnitKind::Label,       kWindowParent, 12,  62, 48,  16, L"0%",          kPlain, kNoTab, nullptr, kDefaultColour, kDefaultColour, kNoBorder},
  {kProgressBytesId,  UnitKind::Label,       kWindowParent, 64,  62, 168, 16, L"",            kPlain, kNoTab, nullptr, kDefaultColour, kDefaultColour, kNoBorder},
  {kProgressSpeedId,  UnitKind::Label,       kWindowParent, 236, 62, 82,  16, L"",            kPlain, kNoTab, nullptr, kDefaultColour, kDefaultColour, kNoBorder},
  {kProgressCancelId, UnitKind::Button,      kWindowParent, 128, 86, 80,  24, t::kCancel,     kPlain, kTab,   nullptr, kDefaultColour, kDefaultColour, kNoBorder},
};

// Megabytes with one decimal, the tenths cut.
std::wstring MegabytesText(std::uint64_t bytes) {
  const std::uint64_t tenths = bytes * 10 / kMegabyte;
  return std::to_wstring(tenths / 10) + L"." + std::to_wstring(tenths % 10);
}

int BarPosition(std::uint64_t done, std::uint64_t total) {
  if (total == 0) return 0;
  return static_cast<int>(std::min(done, total) * kBarRange / total);
}

}  // namespace

const WindowSpec& ProgressWindowSpec() { return kWindow; }
std::span<const UnitSpec> ProgressWindowUnits() { return {std::begin(kUnits), std::end(kUnits)}; }

std::wstring ShareText(std::uint64_t done, std::uint64_t total) {
  const std::uint64_t percent = total == 0 ? 0 : std::min(done, total) * 100 / total;
  return std::to_wstring(percent) + t::kPercent;
}

std::wstring BytesDoneText(std::uint64_t done, std::uint64_t total) {
  return MegabytesText(done) + t::kMegabytes + t::kBytesDoneOf + MegabytesText(total) +
         t::kMegabytes;
}

std::wstring SpeedText(std::uint64_t done, std::uint64_t elapsedMs) {
  const std::uint64_t perSecond = elapsedMs == 0 ? 0 : done * 1000 / elapsedMs;
  return MegabytesText(perSecond) + t::kMegabytesPerSecond;
}

ProgressWindow::ProgressWindow(JobAction action, JobProgress& progress, HWND owner)
    : action_(action),
      progress_(progress),
      owner_(owner),
      start_(GetTickCount()),
      window_(ProgressWindowSpec(), ProgressWindowUnits()) {}

ProgressWindow::~ProgressWindow() { Close(); }

DWORD ProgressWindow::NextTurnMs() const {
  const DWORD now = GetTickCount();
  if (!opened_) return now - start_ >= kProgressDelayMs ? 0 : kProgressDelayMs - (now - start_);
  if (!window_.hwnd()) return INFINITE;
  return now - shownAt_ >= kProgressUpdateMs ? 0 : kProgressUpdateMs - (now - shownAt_);
}

void ProgressWindow::TakeTurn() {
  if (NextTurnMs() != 0) return;
  if (!opened_) {
    opened_ = true;
    if (!Open()) return;
  }
  ShowFigures();
}

bool ProgressWindow::Open() {
  auto* instance = reinterpret_cast<HINSTANCE>(GetModuleHandleW(nullptr));
  if (!window_.Create(instance, owner_, UnitWindowProc<ProgressWindow>, this)) return false;
  const bool encrypt = action_ == JobAction::Encrypt;
  SetWindowTextW(window_.hwnd(), encrypt ? t::kEncrypt : t::kDecrypt);
  window_.SetText(kProgressActionId, encrypt ? t::kEncrypting : t::kDecrypting);
  SendMessageW(window_.Unit(kProgressBarId), PBM_SETRANGE32, 0, kBarRange);
  window_.Show();
  taskbar_.emplace(owner_ ? owner_ : window_.hwnd());
  return true;
}

void ProgressWindow::ShowFigures() {
  shownAt_ = GetTickCount();
  const std::uint64_t done = progress_.Done(), total = progress_.Total();
  SendMessageW(window_.Unit(kProgressBarId), PBM_SETPOS, BarPosition(done, total), 0);
  window_.SetText(kProgressShareId, ShareText(done, total));
  window_.SetText(kProgressBytesId, BytesDoneText(done, total));
  window_.SetText(kProgressSpeedId, SpeedText(done, shownAt_ - start_));
  taskbar_->Show(done, total);
}

void ProgressWindow::Close() {
  taskbar_.reset();
  if (HWND open = window_.hwnd()) DestroyWindow(open);
}

std::optional<LRESULT> ProgressWindow::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_COMMAND:
      if (OnCommand(LOWORD(wParam), HIWORD(wParam))) return 0;
      break;
    case WM_CLOSE:  // the caption's close button, Alt+F4 and Esc
      AskToStop();
      return 0;
  }
  return std::nullopt;
}

// False for a command of no unit: Esc's IDCANCEL, which the shared handling makes a close.
bool ProgressWindow::OnCommand(int id, UINT code) {
  if (id != kProgressCancelId) return false;
  if (code == BN_CLICKED) AskToStop();
  return true;
}

// The job ends as cancelled within a moment; until then the window shows that the stop is
// under way rather than offering it again.
void ProgressWindow::AskToStop() {
  progress_.Cancel();
  EnableWindow(window_.Unit(kProgressCancelId), FALSE);
}

}  // namespace vossbar
