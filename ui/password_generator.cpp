#include "ui/password_generator.h"

#include <windows.h>
#include <ntsecapi.h>  // RtlGenRandom

#include <vector>

#include "win32/secure_wipe.h"

namespace vossbar {
namespace {

constexpr wchar_t kAlphabet[] = L"ACEFGHJKLMNPRTWXY" L"abcdefghkmnpqrtwxy" L"34679";
constexpr unsigned kAlphabetSize = sizeof kAlphabet / sizeof kAlphabet[0] - 1;  // 40
// The largest multiple of the alphabet's size that a byte can reach: bytes from here up are
// drawn again.
constexpr unsigned kAcceptBelow = 256 / kAlphabetSize * kAlphabetSize;  // 240

}  // namespace

const std::wstring_view kPasswordAlphabet(kAlphabet, kAlphabetSize);

std::optional<int> ParsePasswordLength(const std::wstring& text) {
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return std::nullopt;
    value = value * 10 + (c - L'0');
    if (value > kMaxPasswordLength) return std::nullopt;  // before it could overflow
  }
  if (value < kMinPasswordLength) return std::nullopt;
  return value;
}

bool SystemRandomBytes(std::uint8_t* bytes, std::size_t count) {
  return RtlGenRandom(bytes, static_cast<ULONG>(count)) != FALSE;
}

std::optional<std::wstring> GeneratePassword(int length, const RandomSource& random) {
  std::wstring password;
  password.reserve(length);
  std::vector<std::uint8_t> pool;
  // A later round's pool is shorter: the bytes of an earlier one stay behind its end.
  WipeOnExit<std::vector<std::uint8_t>> wipePool(pool);
  while (static_cast<int>(password.size()) < length) {
    pool.assign(length - password.size() + 8, 0);
    if (!random(pool.data(), pool.size())) {
      SecureWipe(password);
      return std::nullopt;
    }
    for (std::uint8_t b : pool) {
      if (b >= kAcceptBelow) continue;
      password.push_back(kAlphabet[b % kAlphabetSize]);
      if (static_cast<int>(password.size()) == length) break;
    }
  }
  return password;
}

}  // namespace vossbar
