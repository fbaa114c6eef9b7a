#include "skin/skin_palette.h"

#include <gtest/gtest.h>

#include <string>

#include "resources/builtin_skin.h"

namespace vossbar::skin {
namespace {

std::string BuiltinSkin() {
  return std::string(reinterpret_cast<const char*>(kBuiltinSkin), kBuiltinSkinSize);
}

// The built-in skin with one line replaced (`from` must occur in it).
std::string WithReplaced(const std::string& from, const std::string& to) {
  std::string s = BuiltinSkin();
  const auto at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

TEST(SkinFile, BuiltinSkinReadsWithItsColours) {
  const std::string s = BuiltinSkin();
  ASSERT_EQ(s.substr(0, 8), "VSKIN 1\n");
  SkinPalette p{};
  ASSERT_TRUE(ParseSkin(s.data(), s.size(), &p));
  EXPECT_EQ(p.window, RGB(0xE6, 0xEC, 0xF2));
  EXPECT_EQ(p.buttonNormal, RGB(0x3C, 0x6C, 0x9C));
  EXPECT_EQ(p.disabledText, RGB(0x8A, 0x97, 0xA5));  // the last entry
  EXPECT_EQ(p.checkSize, 13);
  EXPECT_EQ(p.buttonCorner, 4);
}

TEST(SkinFile, AcceptsWindowsLineEndsAndCommentsAnywhere) {
  std::string s;
  for (char c : BuiltinSkin()) {
    if (c == '\n') s += "\r\n; a comment\r\n";
    else s += c;
  }
  SkinPalette p{};
  EXPECT_TRUE(ParseSkin(s.data(), s.size(), &p));
  EXPECT_EQ(p.buttonHot, RGB(0x4E, 0x84, 0xB8));
}

TEST(SkinFile, RefusesDamagedFiles) {
  const std::string whole = BuiltinSkin();
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"other magic", WithReplaced("VSKIN 1", "VSKIM 1")},
      {"magic not first", "\n" + whole},
      {"format 2", WithReplaced("VSKIN 1", "VSKIN 2")},
      {"no format", WithReplaced("VSKIN 1", "VSKIN")},
      {"truncated", whole.substr(0, whole.size() / 2)},
      {"header only", "VSKIN 1\n"},
      {"short colour", WithReplaced("#E6ECF2", "#E6ECF")},
      {"colour without #", WithReplaced("#E6ECF2", "E6ECF2")},
      {"not hex", WithReplaced("#E6ECF2", "#E6ECG2")},
      {"size out of range", WithReplaced("check_size            = 13", "check_size = 99")},
      {"negative size", WithReplaced("button_corner         = 4", "button_corner = -4")},
      {"size as colour", WithReplaced("button_corner         = 4", "button_corner = #000004")},
      {"missing entry", WithReplaced("button_hot            = #4E84B8\n", "")},
      {"duplicate entry", whole + "window = #000000\n"},
      {"unknown entry", whole + "windows = #000000\n"},
      {"line without =", whole + "window #000000\n"},
      {"binary bytes", WithReplaced("; Push buttons", std::string("\x00\x01\xff", 3))},
      {"too long", whole + std::string(kMaxSkinBytes, '\n')},
  };
  for (const auto& c : cases) {
    SkinPalette p{};
    p.window = RGB(9, 9, 9);
    EXPECT_FALSE(ParseSkin(c.file.data(), c.file.size(), &p)) << c.what;
    EXPECT_EQ(p.window, RGB(9, 9, 9)) << c.what << ": palette touched by a failed read";
  }
  EXPECT_FALSE(ParseSkin(nullptr, 10, nullptr));
}

TEST(ColourShift, RangesAreInclusive) {
  EXPECT_TRUE(IsValidColourShift(0, 0, 0));
  EXPECT_TRUE(IsValidColourShift(-180, -100, -100));
  EXPECT_TRUE(IsValidColourShift(180, 100, 100));
  EXPECT_FALSE(IsValidColourShift(181, 0, 0));
  EXPECT_FALSE(IsValidColourShift(-181, 0, 0));
  EXPECT_FALSE(IsValidColourShift(0, 101, 0));
  EXPECT_FALSE(IsValidColourShift(0, -101, 0));
  EXPECT_FALSE(IsValidColourShift(0, 0, 101));
  EXPECT_FALSE(IsValidColourShift(0, 0, -101));
}

TEST(ColourShift, MovesHueSaturationAndValue) {
  const struct {
    COLORREF in;
    int hue, saturation, value;
    COLORREF out;
  } cases[] = {
      {RGB(60, 108, 156), 0, 0, 0, RGB(60, 108, 156)},
      {RGB(255, 0, 0), 120, 0, 0, RGB(0, 255, 0)},
      {RGB(255, 0, 0), -120, 0, 0, RGB(0, 0, 255)},
      {RGB(0, 0, 255), 180, 0, 0, RGB(255, 255, 0)},
      {RGB(0, 0, 255), -180, 0, 0, RGB(255, 255, 0)},
      {RGB(255, 0, 0), 0, -100, 0, RGB(255, 255, 255)},   // no saturation: grey of its value
      {RGB(255, 128, 128), 0, 100, 0, RGB(255, 1, 1)},     // saturation doubled
      {RGB(128, 128, 128), 90, 100, 0, RGB(128, 128, 128)},  // greys stay grey
      {RGB(200, 100, 50), 0, 0, -100, RGB(0, 0, 0)},
      {RGB(200, 100, 50), 0, 0, 100, RGB(255, 128, 64)},   // value to the top, hue and saturation kept
      {RGB(100, 100, 100), 0, 0, -50, RGB(50, 50, 50)},
  };
  for (const auto& c : cases) {
    const COLORREF got = ShiftColour(c.in, c.hue, c.saturation, c.value);
    EXPECT_EQ(got, c.out) << std::hex << "in " << c.in << " shift " << std::dec << c.hue << ","
                          << c.saturation << "," << c.value << " got " << std::hex << got;
  }
}

TEST(ColourShift, ShiftsEveryColourOfThePaletteButNoSize) {
  const std::string s = BuiltinSkin();
  SkinPalette p{};
  ASSERT_TRUE(ParseSkin(s.data(), s.size(), &p));
  SkinPalette shifted = p;
  ShiftPalette(&shifted, 0, 0, -100);
  EXPECT_EQ(shifted.window, RGB(0, 0, 0));
  EXPECT_EQ(shifted.buttonText, RGB(0, 0, 0));
  EXPECT_EQ(shifted.disabledText, RGB(0, 0, 0));
  EXPECT_EQ(shifted.checkMark, RGB(0, 0, 0));
  EXPECT_EQ(shifted.checkSize, p.checkSize);
  EXPECT_EQ(shifted.groupCorner, p.groupCorner);
}

}  // namespace
}  // namespace vossbar::skin
