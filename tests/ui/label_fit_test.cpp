// Every text of every window fits its unit at this desktop's DPI: each label, button, radio
// box, check box, group caption, edit box and window caption, and the progress window's
// figures at their longest, measured in the font the unit answers WM_GETFONT with, in the
// room the skin leaves for text. The suite runs at 96, 120 and 144 DPI (VOSSBAR_DPI), each in
// a Wine prefix of that DPI; the program's manifest makes it DPI-aware as the program is.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "resources/texts.h"
#include "skin/skin.h"
#include "skin/skin_draw.h"
#include "tests/support/deadline.h"
#include "tests/ui/hosted_window.h"
#include "ui/help_window.h"
#include "ui/main_window_units.h"
#include "ui/password_prompt.h"
#include "ui/progress_window.h"
#include "ui/unit_model.h"
#include "win32/dpi.h"
#include "win32/handles.h"

namespace vossbar {
namespace {

namespace t = texts;

// The DPI the test's prefix was made with; 96 when none is named.
int WantedDpi() {
  const char* dpi = std::getenv("VOSSBAR_DPI");
  return dpi && *dpi ? std::atoi(dpi) : kDesignDpi;
}

// The program's look: the skin draws its buttons, check boxes and group boxes.
class SkinnedDesktop : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(AttachBuiltinSkin()); }
};
const auto* const kSkinned = ::testing::AddGlobalTestEnvironment(new SkinnedDesktop);

std::wstring TextOf(HWND window) {
  std::wstring text(GetWindowTextLengthW(window) + 1, L'\0');
  text.resize(GetWindowTextW(window, text.data(), static_cast<int>(text.size())));
  return text;
}

// Where a unit's text goes, in its client coordinates: the skin's room for a button's or a
// mark's text, an edit box within its margins, a label whole.
RECT TextRoom(HWND unit, UnitKind kind) {
  RECT client;
  GetClientRect(unit, &client);
  switch (kind) {
    case UnitKind::Button:
      return skin::PushButtonTextArea(client);
    case UnitKind::CheckBox:
    case UnitKind::RadioBox:
      return skin::LayOutMark(client, *AttachedPalette(), skin::ControlLook{}).text;
    case UnitKind::GroupBox:
      // The caption sits on the frame, indented and padded; its height is the font's.
      InflateRect(&client, -ScaleToDpi(10), 0);
      client.bottom = 0x7FFF;
      return client;
    case UnitKind::EditBox: {
      const LRESULT margins = SendMessageW(unit, EM_GETMARGINS, 0, 0);
      client.left += LOWORD(margins);
      client.right -= HIWORD(margins);
      return client;
    }
    default:
      return client;
  }
}

// A 32-bit top-down bitmap to draw into and read back.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    bitmap_ =
        GdiObject<HBITMAP>(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits_, nullptr, 0));
    selected_.emplace(dc_.get(), bitmap_.get());
    RECT all = {0, 0, width, height};
    FillRect(dc_.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  bool ok() const { return bitmap_.get() && dc_.get(); }
  HDC dc() const { return dc_.get(); }
  int width() const { return width_; }
  int height() const { return height_; }
  bool InkAt(int x, int y) const {
    return (static_cast<const DWORD*>(bits_)[y * width_ + x] & 0xFFFFFF) != 0xFFFFFF;
  }

 private:
  int width_, height_;
  void* bits_ = nullptr;
  GdiObject<HBITMAP> bitmap_;
  std::unique_ptr<HDC__, decltype(&DeleteDC)> dc_{CreateCompatibleDC(nullptr), DeleteDC};
  std::optional<SelectedObject> selected_;
};

// How far the text's ink reaches, drawn in the unit's own font from the top left corner, on
// one line or wrapped at `width`: what the eye sees, so that the blank half of a full-width
// "：" at the end or the empty descent of a last line counts for nothing.
SIZE InkExtent(HWND unit, const std::wstring& text, bool wrapped, int width) {
  Canvas canvas(4 * width + 64, 64 * 24);  // far more room than any unit has
  if (!canvas.ok()) return {0x7FFF, 0x7FFF};
  SelectedObject font(canvas.dc(), reinterpret_cast<HFONT>(SendMessageW(unit, WM_GETFONT, 0, 0)));
  SetBkMode(canvas.dc(), TRANSPARENT);
  SetTextColor(canvas.dc(), RGB(0, 0, 0));
  RECT area = {0, 0, wrapped ? width : canvas.width(), canvas.height()};
  const UINT format = DT_NOPREFIX | DT_EXPANDTABS | (wrapped ? DT_WORDBREAK : DT_SINGLELINE);
  DrawTextW(canvas.dc(), text.c_str(), static_cast<int>(text.size()), &area, format);
  GdiFlush();
  SIZE ink = {0, 0};
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      if (!canvas.InkAt(x, y)) continue;
      ink.cx = std::max<LONG>(ink.cx, x + 1);
      ink.cy = y + 1;
    }
  }
  return ink;
}

// `what` names the unit in the failure.
// Every unit says which font it was given (the skin draws in it); one without a text has
// nothing more to fit.
void ExpectTextFits(HWND unit, UnitKind kind, bool wrapped, const std::string& what) {
  if (kind == UnitKind::ProgressBar) return;
  ASSERT_NE(SendMessageW(unit, WM_GETFONT, 0, 0), 0) << what << " answers WM_GETFONT";
  const std::wstring text = TextOf(unit);
  if (text.empty()) return;
  const RECT room = TextRoom(unit, kind);
  const int width = room.right - room.left;
  const int height = room.bottom - room.top;
  const SIZE needed = InkExtent(unit, text, wrapped, width);
  EXPECT_GT(needed.cx, 0) << what << ": no text drawn";
  EXPECT_LE(needed.cx, width) << what << ": the text is wider than its room";
  EXPECT_LE(needed.cy, height) << what << ": the text is higher than its room"
                               << (wrapped ? "" : " (or breaks over lines)");
}

// The caption bar's text between the icon and the caption buttons, in the system's caption font.
void ExpectCaptionFits(HWND window, const char* windowName) {
  const bool tool = (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  GdiObject<HFONT> font(
      CreateFontIndirectW(tool ? &metrics.lfSmCaptionFont : &metrics.lfCaptionFont));
  ClientDC dc(window);
  SelectedObject selected(dc.get(), font.get());
  const std::wstring caption = TextOf(window);
  RECT needed = {};
  DrawTextW(dc.get(), caption.c_str(), -1, &needed, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  RECT frame;
  GetWindowRect(window, &frame);
  // Tool windows: a close box; the others an icon and three boxes (minimize, maximize, close).
  const int boxes = tool ? GetSystemMetrics(SM_CXSMSIZE) : 3 * GetSystemMetrics(SM_CXSIZE);
  const int icon = tool ? 0 : GetSystemMetrics(SM_CXSMICON);
  const int room = frame.right - frame.left - 2 * GetSystemMetrics(SM_CXFIXEDFRAME) - boxes -
                   icon - ScaleToDpi(8);
  EXPECT_LE(needed.right, room) << windowName << ": the caption is cut";
}

void ExpectUnitTextsFit(const WindowSpec& windowSpec, std::span<const UnitSpec> units,
                        const char* windowName) {
  HostedWindow window(windowSpec, units);
  ASSERT_NE(window.hwnd(), nullptr) << windowName;
  ExpectCaptionFits(window.hwnd(), windowName);
  for (const UnitSpec& spec : units) {
    HWND unit = window.Unit(spec.id);
    ASSERT_NE(unit, nullptr) << windowName << " unit " << spec.id;
    const bool wrapped = (spec.state & (kWordWrap | kMultiLine)) != 0;
    ExpectTextFits(unit, spec.kind, wrapped,
                   std::string(windowName) + " unit " + std::to_string(spec.id));
  }
}

TEST(TextFit, TheDesktopHasTheDpiOfTheRun) {
  EXPECT_EQ(SystemDpi(), WantedDpi()) << "the prefix's LogPixels did not take";
}

TEST(TextFit, MainAndHelpWindowTextsFit) {
  ExpectUnitTextsFit(MainWindowSpec(), MainWindowUnits(), "main window");
  ExpectUnitTextsFit(HelpWindowSpec(), HelpWindowUnits(), "help window");
}

TEST(TextFit, ProgressTextsFitAtTheirLongest) {
  FileJob job;
  job.action = JobAction::Decrypt;
  const std::wstring name = L"资料 2024 年度的很长很长很长很长很长很长很长很长很长很长的报告.doc";
  job.inputPath = L"C:\\资料\\" + name;
  JobProgress running;
  ProgressWindow window(job, running, nullptr);
  // The window comes when the job has run for kProgressDelayMs, at a turn the runner gives it.
  for (const DWORD start = GetTickCount(); !window.hwnd() && GetTickCount() - start < testing::kWaitMs;) {
    Sleep(window.NextTurnMs() == INFINITE ? 10 : window.NextTurnMs());
    window.TakeTurn();
  }
  ASSERT_NE(window.hwnd(), nullptr);
  auto unit = [&](int id) { return GetDlgItem(window.hwnd(), id); };

  // The name is shortened in the middle: its start and its extension stay.
  const std::wstring shown = TextOf(unit(kProgressFileId));
  EXPECT_LT(shown.size(), name.size()) << "the long name is not shortened";
  EXPECT_EQ(shown.substr(0, 4), name.substr(0, 4));
  EXPECT_EQ(shown.substr(shown.size() - 4), L".doc");

  constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
  const struct {
    int unit;
    std::wstring text;
  } longest[] = {
      {kProgressActionId, t::kDecrypting},
      {kProgressActionId, t::kEncrypting},
      {kProgressShareId, ShareText(kGiB, kGiB)},
      {kProgressBytesId, BytesDoneText(kGiB - 1, kGiB - 1)},
      {kProgressBytesId, BytesDoneText(1000 * kGiB - 1, 1000 * kGiB - 1)},
      {kProgressSpeedId, SpeedText(999 * (kGiB >> 10), 1000)},
      {kProgressSpentId, t::kTimeSpent + DurationText(10 * 3600 - 1)},
      {kProgressLeftId, t::kTimeLeft + DurationText(10 * 3600 - 1)},
      {kProgressLeftId, std::wstring(t::kTimeLeft) + t::kTimeLeftUnknown},
  };
  // Some units take several texts: each is checked while it stands.
  for (const auto& figure : longest) {
    SetWindowTextW(unit(figure.unit), figure.text.c_str());
    ExpectTextFits(unit(figure.unit), UnitKind::Label, false,
                   "progress unit " + std::to_string(figure.unit));
  }
  for (const UnitSpec& spec : ProgressWindowUnits()) {
    ExpectTextFits(unit(spec.id), spec.kind, false, "progress unit " + std::to_string(spec.id));
  }
  ExpectCaptionFits(window.hwnd(), "progress window");
  window.Close();
}

BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  if (wcscmp(name, L"#32770") != 0 || !IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// The password prompt is a dialog template: the dialog manager scales it by its font. It is
// found among this thread's windows: other programs on the test desktop may be in front.
bool promptChecked = false;

void CALLBACK CheckPromptAndCancel(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND prompt = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&prompt));
  if (!prompt) return;
  KillTimer(nullptr, timer);
  for (HWND child = GetWindow(prompt, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t name[16] = {};
    GetClassNameW(child, name, 16);
    const UnitKind unitKind = _wcsicmp(name, L"Button") == 0 ? UnitKind::Button
                              : _wcsicmp(name, L"Edit") == 0 ? UnitKind::EditBox
                                                              : UnitKind::Label;
    ExpectTextFits(child, unitKind, false, "password prompt control " +
                                               std::to_string(GetDlgCtrlID(child)));
  }
  promptChecked = true;
  PostMessageW(prompt, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

TEST(TextFit, PasswordPromptTextsFit) {
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, CheckPromptAndCancel);
  ASSERT_NE(timer, 0u);
  std::wstring password;
  EXPECT_FALSE(PromptForPassword(t::kEncrypt, password));
  KillTimer(nullptr, timer);
  EXPECT_TRUE(promptChecked) << "the prompt did not come up";
}

// The sizes follow the DPI; at 96 DPI they are the tables' own (the window tests check them
// pixel by pixel there).
TEST(TextFit, WindowsAndTheirFontsScaleWithTheDpi) {
  HostedWindow main(MainWindowSpec(), MainWindowUnits());
  ASSERT_NE(main.hwnd(), nullptr);
  RECT frame;
  GetWindowRect(main.hwnd(), &frame);
  EXPECT_EQ(frame.right - frame.left, MulDiv(396, WantedDpi(), 96));
  EXPECT_EQ(frame.bottom - frame.top, MulDiv(396, WantedDpi(), 96));
  LOGFONTW warning = {};
  ASSERT_TRUE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(main.Unit(kWarningId), WM_GETFONT,
                                                               0, 0)),
                         sizeof warning, &warning));
  EXPECT_EQ(warning.lfHeight, -MulDiv(24, WantedDpi(), 96)) << "the warning's font";
}

// The word-wrapped labels painted by the label's own code: a face whose glyphs or lines are
// larger than SimSun's pushes the last line out of the label.
struct Painted {
  int width = 0, height = 0;
  std::vector<DWORD> pixels;  // top-down rows, 0x00RRGGBB
  bool RowHasInk(int y, COLORREF background) const {
    const DWORD back = GetRValue(background) << 16 | GetGValue(background) << 8 | GetBValue(background);
    for (int x = 0; x < width; ++x) {
      if ((pixels[y * width + x] & 0xFFFFFF) != back) return true;
    }
    return false;
  }
};

// The label painted into a bitmap `extra` rows taller than the label: the label does not clip
// its text, so whatever would be cut off lands in the rows below its own.
Painted PaintTaller(HWND label, int extra) {
  RECT client;
  GetClientRect(label, &client);
  Painted painted;
  painted.width = client.right;
  painted.height = client.bottom + extra;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = painted.width;
  info.bmiHeader.biHeight = -painted.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  GdiObject<HBITMAP> bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap.get()) return painted;
  std::unique_ptr<HDC__, decltype(&DeleteDC)> dc(CreateCompatibleDC(nullptr), DeleteDC);
  SelectedObject selected(dc.get(), bitmap.get());
  RECT all = {0, 0, painted.width, painted.height};
  FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SendMessageW(label, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.get()), PRF_CLIENT);
  GdiFlush();
  const auto* first = static_cast<const DWORD*>(bits);
  painted.pixels.assign(first, first + painted.width * painted.height);
  return painted;
}

TEST(TextFit, WrappedLabelsPaintTheirWholeTextInsideThemselves) {
  struct Case {
    const char* what;
    const WindowSpec& spec;
    std::span<const UnitSpec> units;
    int label;
  };
  const Case cases[] = {
      {"main window, warning 标签4", MainWindowSpec(), MainWindowUnits(), kWarningId},
      {"help window, notes 标签2", HelpWindowSpec(), HelpWindowUnits(), kHelpNotesId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostedWindow window(c.spec, c.units);
    HWND label = window.Unit(c.label);
    ASSERT_NE(label, nullptr);
    RECT client;
    GetClientRect(label, &client);
    const int needed = InkExtent(label, TextOf(label), true, client.right).cy;
    ASSERT_GT(needed, 0);

    const Painted painted = PaintTaller(label, needed);
    ASSERT_EQ(painted.pixels.size(), static_cast<size_t>(painted.width * painted.height));
    int inkBelow = 0;  // rows of text below the label's bottom edge
    for (int y = client.bottom; y < painted.height; ++y) inkBelow += painted.RowHasInk(y, kWhite);
    EXPECT_EQ(inkBelow, 0) << "the text needs " << needed << " pixels at a width of "
                           << client.right << "; the label is " << client.bottom << " high";
    // The text is really there: a label that paints nothing fits trivially.
    int inkInside = 0;
    for (int y = 0; y < client.bottom; ++y) inkInside += painted.RowHasInk(y, kWhite);
    EXPECT_GT(inkInside, client.bottom / 3);
  }
}

}  // namespace
}  // namespace vossbar
