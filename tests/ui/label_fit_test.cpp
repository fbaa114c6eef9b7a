// The word-wrapped labels of both windows, built from their unit tables and painted by the
// label's own code in the font the table gives, show their whole text on this desktop: a face
// whose glyphs or lines are larger than SimSun's pushes the last line out of the label.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "tests/ui/hosted_window.h"
#include "ui/help_window.h"
#include "ui/main_window_units.h"
#include "ui/unit_model.h"
#include "win32/handles.h"

namespace vossbar {
namespace {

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

// The height DrawText gives the label's text in its font, wrapped at the label's width.
int WrappedTextHeight(HWND label) {
  RECT client;
  GetClientRect(label, &client);
  std::wstring text(GetWindowTextLengthW(label) + 1, L'\0');
  text.resize(GetWindowTextW(label, text.data(), static_cast<int>(text.size())));
  ClientDC dc(label);
  SelectedObject font(dc.get(), reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
  RECT needed = {0, 0, client.right, 0};
  DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &needed,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  return needed.bottom;
}

TEST(WrappedLabels, ShowTheirWholeTextInTheirFont) {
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
    const int needed = WrappedTextHeight(label);
    ASSERT_GT(needed, 0);

    const Painted painted = PaintTaller(label, needed);
    ASSERT_EQ(painted.pixels.size(), static_cast<size_t>(painted.width * painted.height));
    int inkBelow = 0;  // rows of text below the label's bottom edge
    for (int y = client.bottom; y < painted.height; ++y) inkBelow += painted.RowHasInk(y, kWhite);
    EXPECT_EQ(inkBelow, 0) << "the text needs " << needed << " pixels at a width of "
                           << client.right << "; the label is " << client.bottom << " high";
    // The text is really there: a label that paints nothing fits trivially.
    EXPECT_TRUE(painted.RowHasInk(client.bottom / 2, kWhite));
  }
}

}  // namespace
}  // namespace vossbar
