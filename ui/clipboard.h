// Putting text on the clipboard.
#pragma once

#include <string>

namespace vossbar {

// Opens the clipboard with no owner window, empties it, places the text as Unicode text
// (CF_UNICODETEXT; the system gives it to programs that ask for ANSI text, CF_TEXT, in the
// system's code page) and closes it. Also marks the content as one that clipboard
// history, cloud clipboard and clipboard monitors should leave alone, where the system knows
// those formats. False when the clipboard cannot be opened (it is then unchanged) or the text
// cannot be placed (it is then left empty).
bool SetClipboardText(const std::wstring& text);

}  // namespace vossbar
