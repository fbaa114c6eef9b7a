// The shipped program wears the built-in skin: its main window, its help window and its
// message boxes, read back from the screen while they are up.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/builtin_skin.h"
#include "resources/texts.h"
#include "skin/skin_palette.h"
#include "tests/skin/pixels.h"
#include "tests/support/app_driver.h"
#include "ui/help_window.h"
#include "ui/main_window_units.h"

namespace vossbar {
namespace {

namespace t = texts;
using namespace vossbar::testing;
using skin::SkinPalette;

std::string Hex(COLORREF c) {
  char buffer[16];
  wsprintfA(buffer, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
  return buffer;
}

// A window's client area as it is on the screen.
class ScreenShot {
 public:
  explicit ScreenShot(HWND hwnd) : hwnd_(hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    POINT origin = {0, 0};
    ClientToScreen(hwnd, &origin);
    width_ = r.right;
    height_ = r.bottom;
    HDC screen = GetDC(nullptr);
    pixels_ = CopyPixels(screen, origin.x, origin.y, width_, height_);
    ReleaseDC(nullptr, screen);
  }
  int width() const { return width_; }
  int height() const { return height_; }
  COLORREF at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
    return pixels_[y * width_ + x];
  }
  // A pixel of a child window, in the child's client coordinates.
  COLORREF at(HWND child, int x, int y) const {
    POINT p = {x, y};
    MapWindowPoints(child, hwnd_, &p, 1);
    return at(p.x, p.y);
  }
  int ChildHeight(HWND child) const {
    RECT r;
    GetClientRect(child, &r);
    return r.bottom;
  }
  int ChildWidth(HWND child) const {
    RECT r;
    GetClientRect(child, &r);
    return r.right;
  }
  // The pixels of the window's own background: those no child window covers.
  std::vector<COLORREF> Uncovered() const {
    std::vector<RECT> children;
    for (HWND c = GetWindow(hwnd_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      if (!IsWindowVisible(c)) continue;
      RECT r;
      GetWindowRect(c, &r);
      MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
      InflateRect(&r, 1, 1);
      children.push_back(r);
    }
    std::vector<COLORREF> out;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        bool covered = false;
        for (const RECT& r : children) covered = covered || PtInRect(&r, POINT{x, y});
        if (!covered) out.push_back(at(x, y));
      }
    }
    return out;
  }

 private:
  HWND hwnd_;
  int width_ = 0, height_ = 0;
  std::vector<COLORREF> pixels_;
};

// A pixel of a child window, in its client coordinates, and the colour it should have.
struct Probe {
  HWND child;
  int x, y;
  COLORREF expected;
};

// The window once the program has painted it: what it has still to paint it paints now
// (RDW_UPDATENOW: its thread paints before the call returns), and shots are taken until every
// probe shows the paint on the screen, until the deadline at most; the last one is returned
// either way, for the checks to tell what is wrong. A check that no pixel has another colour
// is made on it, after the paint that would have put one there. Controls are painted one after
// another, so one probe per control that the checks read.
ScreenShot Settled(HWND window, std::initializer_list<Probe> probes) {
  ScreenShot shot(window);
  PollUntil(kWaitMs, [&] {
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    shot = ScreenShot(window);
    bool painted = true;
    for (const Probe& p : probes) painted = painted && shot.at(p.child, p.x, p.y) == p.expected;
    return painted;
  });
  return shot;
}

ScreenShot Settled(HWND window, HWND probe, int x, int y, COLORREF expected) {
  return Settled(window, {{probe, x, y, expected}});
}

void ExpectAllOf(const std::vector<COLORREF>& pixels, COLORREF colour, const char* where) {
  ASSERT_FALSE(pixels.empty()) << where;
  size_t other = 0;
  COLORREF first = colour;
  for (COLORREF p : pixels) {
    if (p != colour && other++ == 0) first = p;
  }
  EXPECT_EQ(other, 0u) << where << ": " << other << " of " << pixels.size()
                       << " background pixels are not " << Hex(colour) << ", e.g. " << Hex(first);
}

// A column near the right edge of a child's client area, clear of text that starts on the left.
int RightInside(HWND child) {
  RECT r;
  GetClientRect(child, &r);
  return r.right - 2;
}

int CountOf(const ScreenShot& shot, HWND child, COLORREF colour) {
  int n = 0;
  for (int y = 0; y < shot.ChildHeight(child); ++y) {
    for (int x = 0; x < shot.ChildWidth(child); ++x) n += shot.at(child, x, y) == colour;
  }
  return n;
}

class ShippedProgramSkin : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(skin::ParseSkin(kBuiltinSkin, kBuiltinSkinSize, &palette_));
    app_ = StartApp(VOSSBAR_EXE, L"");
    ASSERT_TRUE(app_.started());
    main_ = WaitForTopWindow(app_.pid(), nullptr, t::kMainWindowCaption);
    ASSERT_NE(main_, nullptr) << "no main window";
  }
  void TearDown() override { app_.Kill(); }

  SkinPalette palette_{};
  AppProcess app_;
  HWND main_ = nullptr;
};

TEST_F(ShippedProgramSkin, MainWindowButtonsAndGroupBoxWearTheSkin) {
  HWND encrypt = FindChild(main_, L"Button", t::kEncrypt);
  HWND group = FindChild(main_, L"Button", t::kGroupCaption);
  HWND help = FindChild(main_, L"Button", t::kCommandLineHelpButton);
  ASSERT_TRUE(encrypt && group && help);
  RECT r;
  GetClientRect(encrypt, &r);
  RECT g;
  GetClientRect(group, &g);
  const ScreenShot shot = Settled(main_, {{encrypt, 2, r.bottom / 2, palette_.buttonNormal},
                                          {group, 0, g.bottom / 2, palette_.groupFrame},
                                          {group, g.right - 1, g.bottom / 2, palette_.groupFrame}});
  for (HWND button : {encrypt, help}) {
    const COLORREF face = shot.at(button, 2, shot.ChildHeight(button) / 2);
    EXPECT_EQ(Hex(face), Hex(palette_.buttonNormal));
    EXPECT_NE(face, GetSysColor(COLOR_BTNFACE));
  }
  const COLORREF frame = shot.at(group, 0, shot.ChildHeight(group) / 2);
  EXPECT_EQ(Hex(frame), Hex(palette_.groupFrame));
  EXPECT_EQ(Hex(shot.at(group, shot.ChildWidth(group) - 1, shot.ChildHeight(group) / 2)),
            Hex(palette_.groupFrame));
  ExpectAllOf(shot.Uncovered(), palette_.window, "main window");

  // The warning paints itself, red: the skin leaves labels alone.
  HWND warning = FindChild(main_, nullptr, t::kWarning);
  ASSERT_NE(warning, nullptr);
  EXPECT_GT(CountOf(shot, warning, RGB(255, 0, 0)), 500) << "the warning is no longer red";
}

// A unit whose table row names no colours wears the palette's; one that names them keeps them.
TEST_F(ShippedProgramSkin, UnitColoursAreTheTablesOrElseThePalettes) {
  HWND password = GetDlgItem(main_, kPasswordId);
  HWND fileName = GetDlgItem(main_, kFileNameId);  // read-only
  HWND showPassword = GetDlgItem(main_, kShowPasswordId);
  ASSERT_TRUE(password && fileName && showPassword);
  const int right = RightInside(password);
  const ScreenShot shot =
      Settled(main_, {{password, right, 4, palette_.edit},
                      {fileName, RightInside(fileName), 4, palette_.editDisabled}});
  EXPECT_EQ(Hex(shot.at(password, right, 4)), Hex(palette_.edit));
  EXPECT_EQ(Hex(shot.at(fileName, RightInside(fileName), 4)), Hex(palette_.editDisabled));
  EXPECT_GT(CountOf(shot, showPassword, palette_.windowText), 0) << "check box text";

  ASSERT_TRUE(PressButton(main_, t::kCommandLineHelpButton));
  HWND help = WaitForTopWindow(app_.pid(), nullptr, t::kHelpWindowCaption);
  ASSERT_NE(help, nullptr);
  // White in the table; disabled, so its text is the system's grey whatever the table says.
  HWND format = GetDlgItem(help, kHelpFormatId);
  ASSERT_NE(format, nullptr);
  const ScreenShot helpShot = Settled(help, format, RightInside(format), 1, RGB(255, 255, 255));
  EXPECT_EQ(Hex(helpShot.at(format, RightInside(format), 1)), Hex(RGB(255, 255, 255)));
}

TEST_F(ShippedProgramSkin, HelpWindowWearsTheSkin) {
  ASSERT_TRUE(PressButton(main_, t::kCommandLineHelpButton));
  HWND help = WaitForTopWindow(app_.pid(), nullptr, t::kHelpWindowCaption);
  ASSERT_NE(help, nullptr);
  const ScreenShot shot = Settled(help, help, 1, 1, palette_.window);
  ExpectAllOf(shot.Uncovered(), palette_.window, "help window");
}

TEST_F(ShippedProgramSkin, MessageBoxWearsTheSkin) {
  // Encrypting with no file chosen tells so in a message box.
  ASSERT_TRUE(PressButton(main_, t::kEncrypt));
  const MessageBoxInfo box = WaitForMessageBox(app_.pid());
  ASSERT_NE(box.window, nullptr);
  HWND ok = GetDlgItem(box.window, IDOK);
  ASSERT_NE(ok, nullptr);
  RECT r;
  GetClientRect(ok, &r);
  const ScreenShot shot = Settled(box.window, ok, 2, r.bottom / 2, palette_.buttonNormal);
  EXPECT_EQ(Hex(shot.at(ok, 2, shot.ChildHeight(ok) / 2)), Hex(palette_.buttonNormal));
  ExpectAllOf(shot.Uncovered(), palette_.window, "message box");
  AnswerMessageBox(box.window);
}

TEST(ShippedProgramPrompt, PasswordPromptOfCommandLineModeWearsTheSkin) {
  SkinPalette palette{};
  ASSERT_TRUE(skin::ParseSkin(kBuiltinSkin, kBuiltinSkinSize, &palette));
  TempFolder folder;
  ASSERT_TRUE(WriteFileBytes(folder / L"in.txt", "hello"));
  AppProcess app = StartApp(VOSSBAR_EXE, L"enc \"" + (folder / L"in.txt") + L"\" \"" +
                                             (folder / L"out.vsb") + L"\" des",
                            {{L"VOSSBAR_PASSWORD", L""}});
  ASSERT_TRUE(app.started());
  HWND prompt = WaitForTopWindow(app.pid(), L"#32770", t::kEncrypt);
  ASSERT_NE(prompt, nullptr) << "no password prompt";
  HWND cancel = FindChild(prompt, L"Button", t::kCancel);
  HWND edit = FindChild(prompt, L"Edit", nullptr);
  ASSERT_TRUE(cancel && edit);
  RECT r;
  GetClientRect(cancel, &r);
  const ScreenShot shot = Settled(prompt, cancel, 2, r.bottom / 2, palette.buttonNormal);
  EXPECT_EQ(Hex(shot.at(cancel, 2, shot.ChildHeight(cancel) / 2)), Hex(palette.buttonNormal));
  EXPECT_EQ(Hex(shot.at(edit, shot.ChildWidth(edit) - 2, shot.ChildHeight(edit) / 2)),
            Hex(palette.edit));
  ExpectAllOf(shot.Uncovered(), palette.window, "password prompt");
  app.Kill();
}

}  // namespace
}  // namespace vossbar
