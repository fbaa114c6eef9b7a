#include "jobs/batch_names.h"

#include <unordered_map>
#include <unordered_set>

#include "jobs/file_job.h"
#include "resources/texts.h"
#include "win32/ascii_case.h"

namespace vossbar {
namespace {

constexpr std::wstring_view kExtension = texts::kEncryptedExtension;

bool HasEncryptedExtension(std::wstring_view name) {
  return name.size() > kExtension.size() && EndsWithAsciiNoCase(name, kExtension);
}

std::size_t NameStart(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"\\/:");
  return separator == std::wstring::npos ? 0 : separator + 1;
}

}  // namespace

FolderFile ClassifyFolderFile(std::wstring_view name, JobAction action) {
  const bool encrypted = HasEncryptedExtension(name);
  if (action == JobAction::Encrypt) return encrypted ? FolderFile::SkippedEncrypted : FolderFile::Taken;
  return encrypted ? FolderFile::Taken : FolderFile::Ignored;
}

std::wstring BatchOutputName(std::wstring_view inputName, JobAction action) {
  if (action == JobAction::Encrypt) return std::wstring(inputName) + std::wstring(kExtension);
  if (HasEncryptedExtension(inputName)) {
    return std::wstring(inputName.substr(0, inputName.size() - kExtension.size()));
  }
  // A dot that begins the name (".profile") starts no extension.
  const std::size_t dot = inputName.find_last_of(L'.');
  const std::size_t at = dot == std::wstring_view::npos || dot == 0 ? inputName.size() : dot;
  return std::wstring(inputName.substr(0, at)) + texts::kDecryptedNameMark +
         std::wstring(inputName.substr(at));
}

std::wstring BatchOutputPath(const std::wstring& input, JobAction action,
                             const std::wstring& outputFolder) {
  const std::size_t start = NameStart(input);
  const std::wstring name = BatchOutputName(std::wstring_view(input).substr(start), action);
  if (outputFolder.empty()) return input.substr(0, start) + name;
  const wchar_t last = outputFolder.back();
  const bool closed = last == L'\\' || last == L'/';
  return outputFolder + (closed ? L"" : L"\\") + name;
}

std::vector<bool> ClashingOutputs(const std::vector<std::wstring>& inputKeys,
                                  const std::vector<std::wstring>& outputKeys) {
  const std::unordered_set<std::wstring> inputs(inputKeys.begin(), inputKeys.end());
  std::unordered_map<std::wstring, std::size_t> writers;
  for (const std::wstring& output : outputKeys) ++writers[output];
  std::vector<bool> refused(outputKeys.size(), false);
  for (std::size_t i = 0; i < outputKeys.size(); ++i) {
    refused[i] = inputs.count(outputKeys[i]) > 0 || writers[outputKeys[i]] > 1;
  }
  return refused;
}

}  // namespace vossbar
