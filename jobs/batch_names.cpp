#include "jobs/batch_names.h"

#include <unordered_map>
#include <unordered_set>

#include "jobs/job_end.h"
#include "jobs/paths.h"
#include "resources/texts.h"

namespace vossbar {

FolderFile ClassifyFolderFile(std::wstring_view name, JobAction action) {
  const bool encrypted = HasEncryptedExtension(name);
  if (action == JobAction::Encrypt) return encrypted ? FolderFile::SkippedEncrypted : FolderFile::Taken;
  return encrypted ? FolderFile::Taken : FolderFile::Ignored;
}

std::wstring BatchOutputName(std::wstring_view inputName, JobAction action) {
  constexpr std::wstring_view kExtension = texts::kEncryptedExtension;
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

std::wstring BatchOutputPath(std::wstring_view input, std::wstring_view tree, JobAction action,
                             std::wstring_view outputFolder) {
  const std::wstring name = BatchOutputName(NameOf(input), action);
  if (outputFolder.empty()) return std::wstring(FolderPartOf(input)) + name;
  return JoinPath(tree.empty() ? std::wstring(outputFolder) : JoinPath(outputFolder, tree), name);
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
