// The one place where program text (UTF-16) becomes the bytes of the GBK code page (936).
#pragma once

#include <optional>
#include <string_view>

#include "cipher/data_cipher.h"

namespace vossbar {

inline constexpr unsigned kGbkCodePage = 936;

// The GBK bytes of `text`, without a terminating zero; empty text gives empty bytes.
// A character that GBK lacks becomes "?", the system's default character, so the same
// text gives the same bytes whichever way it was typed in (window or command line).
// Nothing when the system cannot convert at all (no code page 936): a caller must not
// then go on with an empty password.
std::optional<ByteString> ToGbk(std::wstring_view text);

}  // namespace vossbar
