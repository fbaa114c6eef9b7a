// The password generator with scripted random bytes, and the length box's rules.
#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "ui/password_generator.h"

namespace vossbar {
namespace {

// Hands out the given bytes in order, then fails.
RandomSource Scripted(std::deque<std::uint8_t> bytes) {
  auto left = std::make_shared<std::deque<std::uint8_t>>(std::move(bytes));
  return [left](std::uint8_t* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      if (left->empty()) return false;
      out[i] = left->front();
      left->pop_front();
    }
    return true;
  };
}

TEST(PasswordLength, TypedTextGivesTheLengthOrIsPutRight) {
  struct Case {
    const wchar_t* typed;
    int length;
    const wchar_t* corrected;  // empty: the box keeps what was typed
  };
  const Case cases[] = {
      {L"8", 8, L""},          {L"1", 1, L""},         {L"256", 256, L""},
      {L"0256", 256, L""},     {L"257", 256, L"256"},  {L"1000000000000000000000", 256, L"256"},
      {L"", 8, L"8"},          {L"0", 8, L"8"},        {L"000", 8, L"8"},
      {L"-1", 8, L"8"},        {L"+5", 8, L"8"},       {L"abc", 8, L"8"},
      {L"5 ", 8, L"8"},        {L"0x10", 8, L"8"},     {L"１６", 8, L"8"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const PasswordLength got = ParsePasswordLength(cases[i].typed);
    EXPECT_EQ(got.length, cases[i].length) << "case #" << i;
    EXPECT_EQ(got.correctedText, cases[i].corrected) << "case #" << i;
  }
}

TEST(GeneratePassword, MapsBytesToLettersAndDigitsAndRedrawsTheTopEight) {
  // 248..255 would favour the first eight characters if taken modulo 62: they are skipped.
  auto password = GeneratePassword(
      5, Scripted({0, 255, 25, 248, 26, 51, 252, 52, 61, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(password.has_value());
  EXPECT_EQ(*password, L"AZaz0");
}

TEST(GeneratePassword, EveryCharacterIsEquallyLikelyFromEvenBytes) {
  // Each byte value once: the accepted 248 map onto the 62 characters four times each.
  std::deque<std::uint8_t> everyByte;
  for (int b = 0; b < 256; ++b) everyByte.push_back(static_cast<std::uint8_t>(b));
  for (int pad = 0; pad < 16; ++pad) everyByte.push_back(255);  // rejected, so harmless
  auto password = GeneratePassword(248, Scripted(everyByte));
  ASSERT_TRUE(password.has_value());
  std::map<wchar_t, int> counts;
  for (wchar_t c : *password) ++counts[c];
  EXPECT_EQ(counts.size(), 62u);
  for (const auto& [c, n] : counts) EXPECT_EQ(n, 4) << static_cast<char>(c);
}

TEST(GeneratePassword, FailingSourceGivesNoPassword) {
  EXPECT_FALSE(GeneratePassword(8, Scripted({1, 2, 3})).has_value());
}

TEST(GeneratePassword, SystemSourceGivesTheWantedLengthOfAllowedCharacters) {
  for (int length : {1, 8, 256}) {
    auto password = GeneratePassword(length);
    ASSERT_TRUE(password.has_value());
    EXPECT_EQ(password->size(), static_cast<size_t>(length));
    for (wchar_t c : *password) EXPECT_TRUE(iswalnum(c) && c < 128) << static_cast<int>(c);
  }
  EXPECT_NE(GeneratePassword(32), GeneratePassword(32));
}

}  // namespace
}  // namespace vossbar
