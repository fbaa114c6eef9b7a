#include "ui/output_path.h"

#include <string_view>

#include "resources/texts.h"
#include "win32/ascii_case.h"

namespace vossbar {

bool IsEncryptedFileName(const std::wstring& path) {
  return EndsWithAsciiNoCase<wchar_t>(path, texts::kEncryptedExtension);
}

std::wstring ProposeOutputPath(const std::wstring& input) {
  if (input.empty()) return {};
  const std::wstring extension = texts::kEncryptedExtension;
  if (!IsEncryptedFileName(input)) return input + extension;
  std::wstring stem = input.substr(0, input.size() - extension.size());
  if (stem.empty() || stem.back() == L'\\' || stem.back() == L'/' || stem.back() == L':') {
    return {};
  }
  return stem;
}

std::wstring FileNameOf(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"\\/:");
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

}  // namespace vossbar
