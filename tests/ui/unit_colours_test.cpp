// A unit's colours come from its table row where the row names them, else from the attached
// skin's palette, whatever colour that is: a unit the table makes black stays black.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "skin/skin.h"
#include "tests/ui/hosted_window.h"
#include "ui/unit_model.h"
#include "win32/handles.h"

namespace vossbar {
namespace {

enum : int { kOwnCheck = 401, kPlainCheck, kPlainEdit, kOwnEdit, kPlainLabel, kPlainGroup };

const WindowSpec kWindow{L"VossbarColourTestWindow", L"colours", 300, 200, WS_POPUP, 0, nullptr};

const UnitSpec kUnits[] = {
  {kOwnCheck,   UnitKind::CheckBox, kWindowParent, 8,   8,  120, 20, L"可视", kPlain, kTab,   nullptr, kBlack,         kDefaultColour, kNoBorder},
  {kPlainCheck, UnitKind::CheckBox, kWindowParent, 8,   32, 120, 20, L"可视", kPlain, kTab,   nullptr, kDefaultColour, kDefaultColour, kNoBorder},
  {kPlainEdit,  UnitKind::EditBox,  kWindowParent, 8,   56, 120, 24, L"",     kPlain, kTab,   nullptr, kDefaultColour, kDefaultColour, kNoBorder},
  {kOwnEdit,    UnitKind::EditBox,  kWindowParent, 8,   84, 120, 24, L"",     kPlain, kTab,   nullptr, kRed,           kWhite,         kNoBorder},
  {kPlainLabel, UnitKind::Label,    kWindowParent, 140, 8,  120, 20, L"标签", kPlain, kNoTab, nullptr, kDefaultColour, kDefaultColour, kNoBorder},
  {kPlainGroup, UnitKind::GroupBox, kWindowParent, 140, 40, 150, 80, L"分组", kPlain, kNoTab, nullptr, kDefaultColour, kDefaultColour, kNoBorder},
};

struct Answer {
  COLORREF text, background, brush;
};

Answer AskWindow(HWND window, UINT message, HWND control) {
  HDC dc = CreateCompatibleDC(nullptr);
  const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(
      window, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
  Answer answer{GetTextColor(dc), GetBkColor(dc), CLR_INVALID};
  DeleteDC(dc);
  LOGBRUSH lb{};
  if (brush && GetObjectW(brush, sizeof lb, &lb)) answer.brush = lb.lbColor;
  return answer;
}

// The control as its own painting (WM_PRINTCLIENT) draws it.
std::vector<COLORREF> Printed(HWND control) {
  RECT r;
  GetClientRect(control, &r);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  GdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(screen, r.right, r.bottom));
  ReleaseDC(nullptr, screen);
  std::vector<COLORREF> pixels;
  {
    SelectedObject selected(dc, bitmap.get());
    SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    for (int y = 0; y < r.bottom; ++y) {
      for (int x = 0; x < r.right; ++x) pixels.push_back(GetPixel(dc, x, y));
    }
  }
  DeleteDC(dc);
  return pixels;
}

std::string Hex(COLORREF c) {
  char buffer[16];
  wsprintfA(buffer, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
  return buffer;
}

TEST(UnitColours, AreTheTablesElseTheAttachedPalettes) {
  ASSERT_TRUE(AttachBuiltinSkin());
  const skin::SkinPalette palette = *AttachedPalette();
  ASSERT_NE(palette.windowText, kBlack) << "the case needs a skin whose text is not black";
  HostedWindow window(kWindow, {std::begin(kUnits), std::end(kUnits)});
  ASSERT_NE(window.hwnd(), nullptr);

  const struct {
    const char* what;
    UINT message;
    int unit;
    COLORREF text, background;
  } cases[] = {
      {"check box the table makes black", WM_CTLCOLORSTATIC, kOwnCheck, kBlack, palette.window},
      {"check box of no colours", WM_CTLCOLORSTATIC, kPlainCheck, palette.windowText, palette.window},
      {"group box of no colours", WM_CTLCOLORSTATIC, kPlainGroup, palette.groupText, palette.window},
      {"edit box of no colours", WM_CTLCOLOREDIT, kPlainEdit, palette.editText, palette.edit},
      {"greyed edit box of no colours", WM_CTLCOLORSTATIC, kPlainEdit, palette.editText,
       palette.editDisabled},
      {"edit box of its own colours", WM_CTLCOLOREDIT, kOwnEdit, kRed, kWhite},
  };
  for (const auto& c : cases) {
    const Answer answer = AskWindow(window.hwnd(), c.message, window.Unit(c.unit));
    EXPECT_EQ(Hex(answer.text), Hex(c.text)) << c.what;
    EXPECT_EQ(Hex(answer.background), Hex(c.background)) << c.what;
    EXPECT_EQ(Hex(answer.brush), Hex(c.background)) << c.what;
  }

  // The skin draws the check box in the colour its window answers, black included.
  const std::vector<COLORREF> own = Printed(window.Unit(kOwnCheck));
  EXPECT_GT(std::count(own.begin(), own.end(), kBlack), 0);
  EXPECT_EQ(std::count(own.begin(), own.end(), palette.windowText), 0);
  const std::vector<COLORREF> plain = Printed(window.Unit(kPlainCheck));
  EXPECT_GT(std::count(plain.begin(), plain.end(), palette.windowText), 0);
  // A label paints itself on the palette's window colour.
  const std::vector<COLORREF> label = Printed(window.Unit(kPlainLabel));
  EXPECT_EQ(Hex(label.back()), Hex(palette.window));
}

}  // namespace
}  // namespace vossbar
