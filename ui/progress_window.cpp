#include "ui/progress_window.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>

#include "resources/texts.h"
#include "jobs/paths.h"
#include "ui/text_measure.h"
#include "win32/handles.h"

namespace vossbar {
namespace {

namespace t = texts;

// The bar counts in thousandths: fine enough for any width it has, and within 16 bits.
constexpr int kBarRange = 1000;
constexpr std::uint64_t kMegabyte = std::uint64_t{1} << 20;
constexpr std::uint64_t kGigabyte = std::uint64_t{1} << 30;

// Not a tool window: on its own (command-line mode) it is the program's taskbar button.
const WindowSpec kWindow{
    kProgressWindowClass, t::kEncrypt, 344, 184,
    WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, L"DEFAULT_ICON"};

const UnitSpec kUnits[] = {
// id                 kind                   parent         L    T    W    H   caption         state   tab     font     text            back            border
  {kProgressActionId, UnitKind::Label,       kWindowParent, 12,  10,  306, 20, t::kEncrypting, kPlain, kNoTab, nullptr, kDefaultColour, kDefaultColour, kNoBorder},
  {kProgressFileId,   UnitKind::Label,       kWindowParent, 12,  30,  306, 16, L"",            kPlain, kNoTab, nullptr, kDefaultColour, kDefaultColour, kNoBorder},
  {kProgressBarId,    UnitKind::ProgressBar, kWindowParent, 12,  52,  306, 18, L"",            kPlain, kNoTab, nullptr, kDefaultColour, kDefaultColour, kNoBorder},
  {kProgressShareId,  UnitKind::Label,       kWindowParent, 12,  78,  48,  16, L"0%",          kPlain, kNoTab, nullptr, kDefaultColour, kDefaultColour, kNoBorder},
  {kProgressBytesId,  UnitKind::Label,       kWindowParent, 64,  78,  168, 16, L"",            kPlain, kNoTab, nullptr, kDefaultColour, kDefaultColour, kNoBorder},
  {kProgressSpeedId,  UnitKind::Label,       kWindowParent, 236, 78,  82,  16, L"",            kPlain, kNoTab, nullptr, kDefaultColour, kDefaultColour, kNoBorder},
  {kProgressSpentId,  UnitKind::Label,       kWindowParent, 12,  98,  148, 16, L"",            kPlain, kNoTab, nullptr, kDefaultColour, kDefaultColour, kNoBorder},
  {kProgressLeftId,   UnitKind::Label,       kWindowParent, 170, 98,  148, 16, L"",            kPlain, kNoTab, nullptr, kDefaultColour, kDefaultColour, kNoBorder},
  {kProgressCancelId, UnitKind::Button,      kWindowParent, 128, 122, 80,  24, t::kCancel,     kPlain, kTab,   nullptr, kDefaultColour, kDefaultColour, kNoBorder},
};

// Bytes counted in `unit` with one decimal, the tenths cut.
// `bytes` in `unit`s with `places` decimals, cut rather than rounded: a figure never shows
// more than is done.
std::wstring DecimalText(std::uint64_t bytes, std::uint64_t unit, int places) {
  std::uint64_t scale = 1;
  for (int i = 0; i < places; ++i) scale *= 10;
  const std::uint64_t scaled = bytes / unit * scale + bytes % unit * scale / unit;
  std::wstring fraction = std::to_wstring(scaled % scale);
  fraction.insert(0, static_cast<std::size_t>(places) - fraction.size(), L'0');
  return std::to_wstring(scaled / scale) + L"." + fraction;
}

std::wstring TenthsText(std::uint64_t bytes, std::uint64_t unit) { return DecimalText(bytes, unit, 1); }

std::wstring MegabytesText(std::uint64_t bytes) { return TenthsText(bytes, kMegabyte); }

std::wstring TwoDigits(std::uint64_t n) { return (n < 10 ? L"0" : L"") + std::to_wstring(n); }

// The file's name as its label can show it after `lead`: shortened in the middle, in the
// label's font, when it is wider than the label, so that its start and its extension stay.
std::wstring FittedToLabel(HWND label, const std::wstring& text, const std::wstring& lead = {}) {
  const TextMeasure measure(label);
  auto fits = [&](const std::wstring& candidate) { return measure.Fits(lead + candidate); };
  if (fits(text)) return lead + text;
  const std::size_t length = text.size();
  for (std::size_t cut = 1; cut < length; ++cut) {
    std::size_t head = (length - cut) / 2;
    // Never half of a character outside the basic plane.
    if (head > 0 && IS_HIGH_SURROGATE(text[head - 1])) --head;
    std::size_t tail = length - cut - head;
    if (tail > 0 && IS_LOW_SURROGATE(text[length - tail])) --tail;
    const std::wstring candidate =
        text.substr(0, head) + t::kShortened + text.substr(length - tail);
    if (fits(candidate)) return lead + candidate;
  }
  return lead + t::kShortened;
}

int BarPosition(std::uint64_t done, std::uint64_t total) {
  if (total == 0) return 0;
  return static_cast<int>(std::min(done, total) * kBarRange / total);
}

// An encryption that is to delete its original reads its output back: its bytes are counted
// twice (ProgressBytes), and the window says so.
bool ReadsBack(const FileJob& job) {
  return job.action == JobAction::Encrypt && job.deleteOriginal;
}

}  // namespace

const WindowSpec& ProgressWindowSpec() { return kWindow; }
std::span<const UnitSpec> ProgressWindowUnits() { return {std::begin(kUnits), std::end(kUnits)}; }

std::wstring ShareText(std::uint64_t done, std::uint64_t total) {
  const std::uint64_t percent = total == 0 ? 0 : std::min(done, total) * 100 / total;
  return std::to_wstring(percent) + t::kPercent;
}

std::wstring BytesDoneText(std::uint64_t done, std::uint64_t total) {
  // From a gigabyte on, megabytes run to four figures and more: both figures in gigabytes,
  // to the hundredth, so that a step of the figure stays about ten megabytes.
  if (total < kGigabyte) {
    return TenthsText(done, kMegabyte) + t::kMegabytes + t::kBytesDoneOf + TenthsText(total, kMegabyte) +
           t::kMegabytes;
  }
  return DecimalText(done, kGigabyte, 2) + t::kGigabytes + t::kBytesDoneOf +
         DecimalText(total, kGigabyte, 2) + t::kGigabytes;
}

std::wstring SpeedText(std::uint64_t done, std::uint64_t elapsedMs) {
  const std::uint64_t perSecond = elapsedMs == 0 ? 0 : done * 1000 / elapsedMs;
  return MegabytesText(perSecond) + t::kMegabytesPerSecond;
}

std::wstring DurationText(std::uint64_t seconds) {
  const std::uint64_t hours = seconds / 3600;
  const std::wstring minutesAndSeconds =
      TwoDigits(seconds / 60 % 60) + L":" + TwoDigits(seconds % 60);
  return hours ? std::to_wstring(hours) + L":" + minutesAndSeconds : minutesAndSeconds;
}

ProgressWindow::ProgressWindow(Shows shows, JobAction action, JobProgress& progress, HWND owner)
    : UnitWindow(ProgressWindowSpec(), ProgressWindowUnits()),
      shows_(shows),
      action_(action),
      progress_(progress),
      owner_(owner),
      start_(GetTickCount()) {}

ProgressWindow::ProgressWindow(const FileJob& job, JobProgress& progress, HWND owner)
    : ProgressWindow(Shows::OneFile, job.action, progress, owner) {
  fileName_ = NameOf(job.inputPath);
  checksOutput_ = ReadsBack(job);
}

ProgressWindow::ProgressWindow(JobAction action, JobProgress& progress, HWND owner)
    : ProgressWindow(Shows::BatchList, action, progress, owner) {}

ProgressWindow::ProgressWindow(const FileJob& batchJob, const std::vector<std::wstring>& names,
                               JobProgress& progress, HWND owner)
    : ProgressWindow(Shows::Batch, batchJob.action, progress, owner) {
  batchNames_ = &names;
  checksOutput_ = ReadsBack(batchJob);
}

ProgressWindow::~ProgressWindow() { Close(); }

bool ProgressWindowDue(std::uint64_t elapsedMs, std::uint64_t done, std::uint64_t total) {
  if (elapsedMs < kProgressDelayMs) return false;
  if (elapsedMs >= 2 * std::uint64_t{kProgressDelayMs} || done == 0 || done > total) return true;
  const double msLeft = static_cast<double>(elapsedMs) * static_cast<double>(total - done) /
                        static_cast<double>(done);
  return msLeft >= kProgressDelayMs;
}

DWORD ProgressWindow::NextTurnMs() const {
  const DWORD now = GetTickCount();
  if (!opened_) {
    const DWORD elapsed = now - start_;
    if (elapsed < kProgressDelayMs) return kProgressDelayMs - elapsed;
    return ProgressWindowDue(elapsed, progress_.Done(), progress_.Total()) ? 0 : kProgressUpdateMs;
  }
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
  if (!CreateHidden(instance, owner_)) return false;
  const bool encrypt = action_ == JobAction::Encrypt;
  SetWindowTextW(window_.hwnd(), encrypt ? t::kEncrypt : t::kDecrypt);
  const wchar_t* doing = checksOutput_ ? t::kEncryptingAndChecking
                         : encrypt      ? t::kEncrypting
                                        : t::kDecrypting;
  window_.SetText(kProgressActionId, shows_ == Shows::BatchList ? t::kListingFiles : doing);
  if (shows_ == Shows::OneFile) {
    window_.SetText(kProgressFileId, FittedToLabel(window_.Unit(kProgressFileId), fileName_));
  }
  SendMessageW(window_.Unit(kProgressBarId), PBM_SETRANGE32, 0, kBarRange);
  window_.Show();
  taskbar_.emplace(owner_ ? owner_ : window_.hwnd());
  return true;
}

void ProgressWindow::ShowFigures() {
  if (shows_ == Shows::BatchList) {
    ShowListFigures();
    return;
  }
  if (shows_ == Shows::Batch) ShowFileOfBatch();
  shownAt_ = GetTickCount();
  const std::uint64_t done = progress_.Done(), total = progress_.Total();
  SendMessageW(window_.Unit(kProgressBarId), PBM_SETPOS, BarPosition(done, total), 0);
  window_.SetText(kProgressShareId, ShareText(done, total));
  window_.SetText(kProgressBytesId, BytesDoneText(done, total));
  const std::uint64_t elapsedMs = shownAt_ - start_;
  window_.SetText(kProgressSpeedId, SpeedText(done, elapsedMs));
  window_.SetText(kProgressSpentId, t::kTimeSpent + DurationText(elapsedMs / 1000));
  KeepRecentSamples(samples_, {elapsedMs, done});
  const std::optional<std::uint64_t> left = SecondsLeft(samples_, total);
  window_.SetText(kProgressLeftId,
                  t::kTimeLeft + (left ? DurationText(*left) : std::wstring(t::kTimeLeftUnknown)));
  taskbar_->Show(done, total);
}

// The files found and the share of them checked; bytes, speed and time mean nothing yet.
void ProgressWindow::ShowListFigures() {
  shownAt_ = GetTickCount();
  const std::uint64_t done = progress_.Done(), total = progress_.Total();
  window_.SetText(kProgressFileId, t::kFilesFoundBefore + std::to_wstring(total) + t::kFilesFoundAfter);
  SendMessageW(window_.Unit(kProgressBarId), PBM_SETPOS, BarPosition(done, total), 0);
  window_.SetText(kProgressShareId, ShareText(done, total));
  window_.SetText(kProgressSpentId, t::kTimeSpent + DurationText((shownAt_ - start_) / 1000));
  taskbar_->Show(done, total);
}

// The name changes only with the file: a label set anew each turn would flicker.
void ProgressWindow::ShowFileOfBatch() {
  const std::size_t number = progress_.FileNumber();
  if (number == shownFileNumber_ || number == 0 || number > batchNames_->size()) return;
  shownFileNumber_ = number;
  const std::wstring lead = t::kFileNumberBefore + std::to_wstring(number) + t::kFileNumberOf +
                            std::to_wstring(batchNames_->size()) + t::kFileNumberAfter;
  window_.SetText(kProgressFileId,
                  FittedToLabel(window_.Unit(kProgressFileId), (*batchNames_)[number - 1], lead));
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
