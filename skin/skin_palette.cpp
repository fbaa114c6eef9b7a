#include "skin/skin_palette.h"

#include <cstring>
#include <string_view>

namespace vossbar::skin {
namespace {

struct ColourField {
  const char* name;
  COLORREF SkinPalette::*member;
};

struct SizeField {
  const char* name;
  int SkinPalette::*member;
  int min;
  int max;
};

constexpr ColourField kColourFields[] = {
    {"window", &SkinPalette::window},
    {"window_text", &SkinPalette::windowText},
    {"button_normal", &SkinPalette::buttonNormal},
    {"button_hot", &SkinPalette::buttonHot},
    {"button_pressed", &SkinPalette::buttonPressed},
    {"button_disabled", &SkinPalette::buttonDisabled},
    {"button_border", &SkinPalette::buttonBorder},
    {"button_default_border", &SkinPalette::buttonDefaultBorder},
    {"button_text", &SkinPalette::buttonText},
    {"button_disabled_text", &SkinPalette::buttonDisabledText},
    {"edit", &SkinPalette::edit},
    {"edit_text", &SkinPalette::editText},
    {"edit_disabled", &SkinPalette::editDisabled},
    {"edit_border", &SkinPalette::editBorder},
    {"group_frame", &SkinPalette::groupFrame},
    {"group_text", &SkinPalette::groupText},
    {"check_box", &SkinPalette::checkBox},
    {"check_hot", &SkinPalette::checkHot},
    {"check_pressed", &SkinPalette::checkPressed},
    {"check_disabled", &SkinPalette::checkDisabled},
    {"check_border", &SkinPalette::checkBorder},
    {"check_mark", &SkinPalette::checkMark},
    {"disabled_text", &SkinPalette::disabledText},
};

constexpr SizeField kSizeFields[] = {
    {"button_corner", &SkinPalette::buttonCorner, 0, 16},
    {"group_corner", &SkinPalette::groupCorner, 0, 16},
    {"check_size", &SkinPalette::checkSize, 7, 32},
};

constexpr std::size_t kFieldCount = std::size(kColourFields) + std::size(kSizeFields);

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseColour(std::string_view s, COLORREF* colour) {
  if (s.size() != 7 || s[0] != '#') return false;
  int v[6];
  for (int i = 0; i < 6; ++i) {
    v[i] = HexDigit(s[1 + i]);
    if (v[i] < 0) return false;
  }
  *colour = RGB(v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5]);
  return true;
}

bool ParseNumber(std::string_view s, int min, int max, int* number) {
  if (s.empty() || s.size() > 3) return false;
  int n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n < min || n > max) return false;
  *number = n;
  return true;
}

// The first line: the magic word, one space, the format number.
bool ParseHeader(std::string_view line) {
  const std::string_view magic = kSkinMagic;
  if (line.substr(0, magic.size()) != magic) return false;
  line.remove_prefix(magic.size());
  if (line.empty() || line.front() != ' ') return false;
  int format = 0;
  return ParseNumber(Trim(line), 1, 999, &format) && format == kSkinFormat;
}

// One "name = value" line; `seen` marks the fields already read.
bool ParseEntry(std::string_view line, SkinPalette* palette, bool* seen) {
  const auto eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  const auto name = Trim(line.substr(0, eq));
  const auto value = Trim(line.substr(eq + 1));
  std::size_t index = 0;
  for (const auto& f : kColourFields) {
    if (name == f.name) {
      if (seen[index]) return false;
      seen[index] = true;
      return ParseColour(value, &(palette->*f.member));
    }
    ++index;
  }
  for (const auto& f : kSizeFields) {
    if (name == f.name) {
      if (seen[index]) return false;
      seen[index] = true;
      return ParseNumber(value, f.min, f.max, &(palette->*f.member));
    }
    ++index;
  }
  return false;
}

}  // namespace

bool ParseSkin(const void* data, std::size_t length, SkinPalette* palette) {
  if (!data || length == 0 || length > kMaxSkinBytes) return false;
  const std::string_view text(static_cast<const char*>(data), length);
  for (unsigned char c : text) {
    if (c >= 0x80 || (c < 0x20 && c != '\n' && c != '\r' && c != '\t')) return false;
  }
  SkinPalette result{};
  bool seen[kFieldCount] = {};
  std::size_t pos = 0;
  bool header = true;
  while (pos < text.size()) {
    auto end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const auto line = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    if (header) {
      if (!ParseHeader(line)) return false;
      header = false;
    } else if (!line.empty() && line.front() != ';') {
      if (!ParseEntry(line, &result, seen)) return false;
    }
  }
  if (header) return false;
  for (bool s : seen) {
    if (!s) return false;
  }
  *palette = result;
  return true;
}

PartColours ColoursOf(const SkinPalette& palette, ColouredPart part) {
  switch (part) {
    case ColouredPart::GroupCaption: return {palette.groupText, palette.window};
    case ColouredPart::Edit: return {palette.editText, palette.edit};
    case ColouredPart::GreyedEdit: return {palette.editText, palette.editDisabled};
    case ColouredPart::Window: break;
  }
  return {palette.windowText, palette.window};
}

}  // namespace vossbar::skin
