#include "jobs/gbk_text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace vossbar {
namespace {

TEST(ToGbk, GivesTheBytesOfCodePage936) {
  struct Case {
    std::wstring text;
    ByteString bytes;
  };
  const Case cases[] = {
      {L"", {}},
      {L"abc 123", {'a', 'b', 'c', ' ', '1', '2', '3'}},
      {L"密码", {0xC3, 0xDC, 0xC2, 0xEB}},
      {L"中文a", {0xD6, 0xD0, 0xCE, 0xC4, 'a'}},
      {L"，", {0xA3, 0xAC}},  // full-width comma
      {L"à€", {0xA8, 0xA4, 0x80}},  // a pinyin letter, the euro sign
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToGbk(c.text), c.bytes) << ::testing::PrintToString(c.text);
  }
}

// ASCII is taken as its own bytes, without the system's conversion: they must be the bytes
// that code page 936 gives, or every ASCII password would have changed its key.
TEST(ToGbk, TakesAsciiAsTheBytesCodePage936GivesIt) {
  std::wstring ascii;
  for (wchar_t c = 1; c < 0x80; ++c) ascii += c;
  std::string converted(ascii.size() * 2, '\0');
  converted.resize(WideCharToMultiByte(936, 0, ascii.data(), static_cast<int>(ascii.size()),
                                       converted.data(), static_cast<int>(converted.size()),
                                       nullptr, nullptr));
  EXPECT_EQ(ToGbk(ascii), ByteString(converted.begin(), converted.end()));
  EXPECT_EQ(ToGbk(ascii), ByteString(ascii.begin(), ascii.end()));
}

// Each of these would come out as "?" or as a look-alike GBK character: passwords that
// differ would then give the same key.
TEST(ToGbk, RefusesTextThatGbkCannotHoldExactly) {
  const std::wstring texts[] = {
      L"\U0001F600",  // an emoji (a surrogate pair)
      L"한글",          // Hangul
      L"ÿß",           // Latin letters GBK lacks
      L"密码ß",        // GBK text with one character GBK lacks at the end
      std::wstring(1, L'\xD800'),  // a lone surrogate
  };
  for (const std::wstring& text : texts) {
    EXPECT_EQ(ToGbk(text), std::nullopt) << ::testing::PrintToString(text);
  }
  // A question mark typed as such is a character like any other.
  EXPECT_EQ(ToGbk(L"??"), (ByteString{'?', '?'}));
}

}  // namespace
}  // namespace vossbar
