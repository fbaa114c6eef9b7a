// Making a random password for the password row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vossbar {

// The lengths the generator makes; the message kPasswordLengthRange names them.
inline constexpr int kMinPasswordLength = 4;
inline constexpr int kMaxPasswordLength = 64;

// The length wanted by the text of the number box: ASCII digits only, kMinPasswordLength to
// kMaxPasswordLength. Nothing for anything else (empty, a sign, blanks, other characters, a
// number outside the range): nothing is generated then.
std::optional<int> ParsePasswordLength(const std::wstring& text);

// Fills `bytes` with random bytes; false when the source failed.
using RandomSource = std::function<bool(std::uint8_t* bytes, std::size_t count)>;

// The system's cryptographic random source.
bool SystemRandomBytes(std::uint8_t* bytes, std::size_t count);

// The characters of a generated password: letters and digits without those that are easily
// read as one another (0 O o Q D, 1 l I i j, 2 Z z, 5 S s, 8 B, u v U V), so that a password
// copied by hand from the screen is the password.
extern const std::wstring_view kPasswordAlphabet;

// A password of `length` characters of kPasswordAlphabet, each drawn evenly by rejecting the
// random bytes that would favour some of them. Nothing when the source fails.
std::optional<std::wstring> GeneratePassword(int length,
                                             const RandomSource& random = SystemRandomBytes);

}  // namespace vossbar
