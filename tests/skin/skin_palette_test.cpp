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

}  // namespace
}  // namespace vossbar::skin
