// The one place where program text (UTF-16) becomes the bytes of the GBK code page (936).
#pragma once

#include <optional>
#include <string_view>

#include "cipher/data_cipher.h"

namespace vossbar {

inline constexpr unsigned kGbkCodePage = 936;

// The GBK bytes of `text`, without a terminating zero; empty text gives empty bytes. GBK
// keeps ASCII as it is: ASCII text is its own bytes, on a system with code page 936 or
// without it. Nothing when GBK cannot hold the text exactly (a character it lacks would
// become "?" or a look-alike, and different passwords would open each other's files) or
// when the text is not ASCII and the system cannot convert it (HasGbkCodePage() false): a
// caller must not then go on.
std::optional<ByteString> ToGbk(std::wstring_view text);

// Whether the system has code page 936, which text beyond ASCII needs on its way into GBK:
// a Windows XP without East Asian language support lacks it.
bool HasGbkCodePage();

}  // namespace vossbar
