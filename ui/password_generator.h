// Making a random password for the password row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vossbar {

inline constexpr int kDefaultPasswordLength = 8;
inline constexpr int kMaxPasswordLength = 256;

struct PasswordLength {
  int length;
  // The text the number box should show instead of what was typed; empty when it stays.
  std::wstring correctedText;
};

// The length wanted by the text of the number box: digits only, 1 to 256. Anything else
// (empty, zero, a sign, other characters) gives 8 and puts "8" back into the box; more than
// 256 gives 256 and puts "256" there.
PasswordLength ParsePasswordLength(const std::wstring& text);

// Fills `bytes` with random bytes; false when the source failed.
using RandomSource = std::function<bool(std::uint8_t* bytes, std::size_t count)>;

// The system's cryptographic random source.
bool SystemRandomBytes(std::uint8_t* bytes, std::size_t count);

// A password of `length` letters (upper and lower case) and digits, each drawn evenly from
// the 62 by rejecting the random bytes that would favour some of them. Nothing when the
// source fails.
std::optional<std::wstring> GeneratePassword(int length,
                                             const RandomSource& random = SystemRandomBytes);

}  // namespace vossbar
