#include "ui/chosen_files.h"

#include "resources/texts.h"
#include "ui/job_messages.h"
#include "jobs/paths.h"

namespace vossbar {

std::wstring ChosenFilesText(const std::vector<std::wstring>& paths, bool folderAmong,
                             const std::function<bool(const std::wstring&)>& fits) {
  const std::wstring lead =
      std::to_wstring(paths.size()) +
      (folderAmong ? texts::kChosenItemsAfterCount : texts::kChosenFilesAfterCount);
  std::wstring shown = lead;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    std::wstring longer = shown + (i > 0 ? texts::kNameSeparator : L"") + std::wstring(NameOf(paths[i]));
    const bool last = i + 1 == paths.size();
    if (!fits(last ? longer : longer + texts::kShortened)) return shown + texts::kShortened;
    shown = std::move(longer);
  }
  return shown;
}

std::wstring ChosenFilesTip(const std::vector<std::wstring>& paths) {
  std::wstring tip = ListedNames(paths);
  // The tooltip breaks its lines at CR LF.
  for (std::size_t at = tip.find(L'\n'); at != std::wstring::npos; at = tip.find(L'\n', at + 2)) {
    tip.insert(at, 1, L'\r');
  }
  return tip;
}

}  // namespace vossbar
