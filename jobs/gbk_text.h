// The one place where program text (UTF-16) becomes the bytes of the GBK code page (936).
#pragma once

#include <optional>
#include <string_view>

#include "cipher/data_cipher.h"

namespace vossbar {

inline constexpr unsigned kGbkCodePage = 936;

// The GBK bytes of `text`, without a terminating zero; empty text gives empty bytes.
// Nothing when GBK cannot hold the text exactly (a character it lacks would become "?" or
// a look-alike, and different passwords would open each other's files) or when the
// system cannot convert at all (no code page 936): a caller must not then go on.
std::optional<ByteString> ToGbk(std::wstring_view text);

}  // namespace vossbar
