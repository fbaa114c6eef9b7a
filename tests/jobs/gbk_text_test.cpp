#include "jobs/gbk_text.h"

#include <gtest/gtest.h>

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
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToGbk(c.text), c.bytes) << ::testing::PrintToString(c.text);
  }
}

}  // namespace
}  // namespace vossbar
