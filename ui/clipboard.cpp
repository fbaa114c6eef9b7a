#include "ui/clipboard.h"

#include <windows.h>

#include <cstring>

#include "win32/handles.h"

namespace vossbar {
namespace {

bool PlaceBytes(UINT format, const void* bytes, size_t size) {
  GlobalMemory memory(GlobalAlloc(GMEM_MOVEABLE, size));
  if (!memory) return false;
  void* target = GlobalLock(memory.get());
  if (!target) return false;
  std::memcpy(target, bytes, size);
  GlobalUnlock(memory.get());
  if (!SetClipboardData(format, memory.get())) return false;
  memory.release();  // the clipboard owns it now
  return true;
}

// Formats that ask clipboard history, cloud clipboard and monitoring programs to skip the
// content. Systems that do not know them just carry them along.
void PlaceKeepLocalMarks() {
  const DWORD no = 0;
  if (UINT format = RegisterClipboardFormatW(L"ExcludeClipboardContentFromMonitorProcessing")) {
    PlaceBytes(format, &no, sizeof no);
  }
  if (UINT format = RegisterClipboardFormatW(L"CanIncludeInClipboardHistory")) {
    PlaceBytes(format, &no, sizeof no);
  }
  if (UINT format = RegisterClipboardFormatW(L"CanUploadToCloudClipboard")) {
    PlaceBytes(format, &no, sizeof no);
  }
}

}  // namespace

// Only the Unicode text is placed: the system makes the ANSI text (CF_TEXT) from it for a
// program that asks for that. A copy converted here would be one more copy of a password to
// wipe, and the conversion is the system's anyway.
bool SetClipboardText(const std::wstring& text) {
  OpenedClipboard clipboard(nullptr);
  if (!clipboard) return false;
  EmptyClipboard();
  if (!PlaceBytes(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t))) {
    EmptyClipboard();
    return false;
  }
  PlaceKeepLocalMarks();
  return true;
}

}  // namespace vossbar
