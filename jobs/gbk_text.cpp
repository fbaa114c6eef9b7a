#include "jobs/gbk_text.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <string>

#include "cipher/wipe.h"

namespace vossbar {
namespace {

// True when `bytes` turn back into exactly `text`: no character was replaced by a
// look-alike or the default character on its way into GBK.
bool RoundTrips(std::wstring_view text, const ByteString& bytes) {
  const int length = static_cast<int>(bytes.size());
  const char* data = reinterpret_cast<const char*>(bytes.data());
  const int needed = MultiByteToWideChar(kGbkCodePage, MB_ERR_INVALID_CHARS, data, length, nullptr, 0);
  if (needed != static_cast<int>(text.size())) return false;
  std::wstring back(static_cast<std::size_t>(needed), L'\0');
  const bool same = MultiByteToWideChar(kGbkCodePage, MB_ERR_INVALID_CHARS, data, length,
                                        back.data(), needed) == needed &&
                    back == text;
  Wipe(back.data(), back.size() * sizeof(wchar_t));
  return same;
}

bool IsAscii(std::wstring_view text) {
  return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x80; });
}

}  // namespace

bool HasGbkCodePage() { return IsValidCodePage(kGbkCodePage) != FALSE; }

std::optional<ByteString> ToGbk(std::wstring_view text) {
  if (IsAscii(text)) return ByteString(text.begin(), text.end());
  if (text.size() > INT_MAX / 2) return std::nullopt;
  const int length = static_cast<int>(text.size());
  BOOL usedDefault = FALSE;
  const int needed = WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, text.data(), length,
                                         nullptr, 0, nullptr, &usedDefault);
  if (needed <= 0 || usedDefault) return std::nullopt;
  ByteString bytes(static_cast<size_t>(needed));
  const int written = WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, text.data(), length,
                                          reinterpret_cast<char*>(bytes.data()), needed, nullptr,
                                          &usedDefault);
  if (written != needed || usedDefault || !RoundTrips(text, bytes)) {
    Wipe(bytes.data(), bytes.size());
    return std::nullopt;
  }
  return bytes;
}

}  // namespace vossbar
