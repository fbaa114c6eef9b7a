// The password generator with scripted random bytes, and the length box's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <set>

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

TEST(PasswordLength, OnlyANumberInTheRangeGivesALength) {
  struct Case {
    const wchar_t* typed;
    std::optional<int> length;  // nothing: told with the range, nothing generated
  };
  const Case cases[] = {
      {L"8", 8},           {L"4", 4},          {L"64", 64},           {L"0064", 64},
      {L"3", {}},          {L"1", {}},         {L"0", {}},            {L"000", {}},
      {L"65", {}},         {L"256", {}},       {L"99999", {}},        {L"1000000000000000000000", {}},
      {L"", {}},           {L"-5", {}},        {L"+5", {}},           {L"abc", {}},
      {L"5 ", {}},         {L" 5", {}},        {L"0x10", {}},         {L"１６", {}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(ParsePasswordLength(cases[i].typed), cases[i].length)
        << "case #" << i << ": " << ::testing::PrintToString(std::wstring(cases[i].typed));
  }
}

// Groups of characters that a reader takes for one another; a generated password holds none.
constexpr std::wstring_view kLookAlikes = L"0OoQD" L"1lIij" L"2Zz" L"5Ss" L"8B" L"uvUV";

TEST(GeneratePassword, MapsBytesOntoTheAlphabetAndRedrawsTheTop) {
  // 240..255 would favour the first sixteen characters if taken modulo 40: they are skipped.
  auto password = GeneratePassword(
      5, Scripted({0, 255, 16, 240, 17, 34, 250, 39, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(password.has_value());
  EXPECT_EQ(*password, L"AYay9");
}

TEST(GeneratePassword, EveryCharacterIsEquallyLikelyFromEvenBytes) {
  // Each byte value once: the accepted 240 map onto the 40 characters six times each.
  std::deque<std::uint8_t> everyByte;
  for (int b = 0; b < 256; ++b) everyByte.push_back(static_cast<std::uint8_t>(b));
  for (int pad = 0; pad < 16; ++pad) everyByte.push_back(255);  // rejected, so harmless
  auto password = GeneratePassword(240, Scripted(everyByte));
  ASSERT_TRUE(password.has_value());
  std::map<wchar_t, int> counts;
  for (wchar_t c : *password) ++counts[c];
  EXPECT_EQ(counts.size(), kPasswordAlphabet.size());
  for (const auto& [c, n] : counts) EXPECT_EQ(n, 6) << static_cast<char>(c);
}

TEST(GeneratePassword, TheAlphabetIsLettersAndDigitsWithoutLookAlikes) {
  EXPECT_EQ(kPasswordAlphabet.size(), 40u);
  for (wchar_t c : kPasswordAlphabet) {
    EXPECT_TRUE(c < 128 && iswalnum(c)) << static_cast<int>(c);
    EXPECT_EQ(kLookAlikes.find(c), std::wstring_view::npos) << static_cast<char>(c);
    EXPECT_EQ(std::count(kPasswordAlphabet.begin(), kPasswordAlphabet.end(), c), 1)
        << static_cast<char>(c);
  }
  for (wchar_t kind : {L'A', L'a', L'3'}) {  // upper case, lower case and digits all there
    EXPECT_TRUE(std::any_of(kPasswordAlphabet.begin(), kPasswordAlphabet.end(), [&](wchar_t c) {
      return iswupper(c) == iswupper(kind) && iswdigit(c) == iswdigit(kind);
    })) << static_cast<char>(kind);
  }
}

TEST(GeneratePassword, FailingSourceGivesNoPassword) {
  EXPECT_FALSE(GeneratePassword(8, Scripted({1, 2, 3})).has_value());
}

TEST(GeneratePassword, SystemSourceNeverDrawsALookAlike) {
  std::set<wchar_t> seen;
  for (int round = 0; round < 200; ++round) {
    for (int length : {kMinPasswordLength, 8, kMaxPasswordLength}) {
      auto password = GeneratePassword(length);
      ASSERT_TRUE(password.has_value());
      ASSERT_EQ(password->size(), static_cast<size_t>(length));
      for (wchar_t c : *password) {
        ASSERT_NE(kPasswordAlphabet.find(c), std::wstring_view::npos) << static_cast<int>(c);
        seen.insert(c);
      }
    }
  }
  EXPECT_EQ(seen.size(), kPasswordAlphabet.size()) << "over 15200 draws every character comes";
  EXPECT_NE(GeneratePassword(32), GeneratePassword(32));
}

}  // namespace
}  // namespace vossbar
