#include "jobs/gbk_text.h"

#include <windows.h>

#include <climits>

namespace vossbar {

std::optional<ByteString> ToGbk(std::wstring_view text) {
  if (text.empty()) return ByteString();
  if (text.size() > INT_MAX / 2) return std::nullopt;
  const int length = static_cast<int>(text.size());
  const int needed =
      WideCharToMultiByte(kGbkCodePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return std::nullopt;
  ByteString bytes(static_cast<size_t>(needed));
  const int written = WideCharToMultiByte(kGbkCodePage, 0, text.data(), length,
                                          reinterpret_cast<char*>(bytes.data()), needed, nullptr,
                                          nullptr);
  if (written != needed) {
    SecureZeroMemory(bytes.data(), bytes.size());
    return std::nullopt;
  }
  return bytes;
}

}  // namespace vossbar
