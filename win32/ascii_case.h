// ASCII case folding, as Windows matches the words and extensions the program knows
// (enc, des, .vsb): the ASCII letters alone, whatever the locale. Portable, so that the
// rules of paths on text (jobs/paths.cpp) can use it in their native tests too.
#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>

namespace vossbar {

template <typename Char>
constexpr Char FoldAsciiCase(Char c) {
  return (c >= Char('A') && c <= Char('Z')) ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

// True when `text` ends with `end`, ASCII letters compared without regard to case.
template <typename Char>
bool EndsWithAsciiNoCase(std::basic_string_view<Char> text,
                         std::type_identity_t<std::basic_string_view<Char>> end) {
  if (text.size() < end.size()) return false;
  const std::size_t from = text.size() - end.size();
  for (std::size_t i = 0; i < end.size(); ++i) {
    if (FoldAsciiCase(text[from + i]) != FoldAsciiCase(end[i])) return false;
  }
  return true;
}

// True when `a` and `b` are the same text, ASCII letters compared without regard to case.
template <typename Char>
bool EqualsAsciiNoCase(std::basic_string_view<Char> a,
                       std::type_identity_t<std::basic_string_view<Char>> b) {
  return a.size() == b.size() && EndsWithAsciiNoCase(a, b);
}

}  // namespace vossbar
