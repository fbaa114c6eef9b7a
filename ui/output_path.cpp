#include "ui/output_path.h"

#include "resources/texts.h"

namespace vossbar {
namespace {

wchar_t AsciiLower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? c - L'A' + L'a' : c; }

bool EndsWithNoCase(const std::wstring& text, const std::wstring& end) {
  if (text.size() < end.size()) return false;
  for (size_t i = 0; i < end.size(); ++i) {
    if (AsciiLower(text[text.size() - end.size() + i]) != AsciiLower(end[i])) return false;
  }
  return true;
}

}  // namespace

std::wstring ProposeOutputPath(const std::wstring& input) {
  if (input.empty()) return {};
  const std::wstring extension = texts::kEncryptedExtension;
  if (!EndsWithNoCase(input, extension)) return input + extension;
  std::wstring stem = input.substr(0, input.size() - extension.size());
  if (stem.empty() || stem.back() == L'\\' || stem.back() == L'/' || stem.back() == L':') {
    return {};
  }
  return stem;
}

}  // namespace vossbar
