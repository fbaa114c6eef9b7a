#include "ui/output_path.h"

#include <string_view>

#include "jobs/paths.h"
#include "resources/texts.h"
#include "win32/ascii_case.h"

namespace vossbar {

std::wstring ProposeOutputPath(const std::wstring& input) {
  if (input.empty()) return {};
  constexpr std::wstring_view kExtension = texts::kEncryptedExtension;
  const std::wstring_view name = NameOf(input);
  if (HasEncryptedExtension(name)) return input.substr(0, input.size() - kExtension.size());
  // The extension alone would leave a file without a name.
  if (EqualsAsciiNoCase(name, kExtension)) return {};
  return input + std::wstring(kExtension);
}

}  // namespace vossbar
