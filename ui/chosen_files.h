// How the main window shows several chosen files and folders: the line in 文件名 and its
// tooltip.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vossbar {

// "3 个文件：报告.doc、预算.xls、照片.jpg", or "2 项：文档、报告.doc" when `folderAmong`: as many
// names as `fits` allows, "…" after them when some are left out; the count is always there.
std::wstring ChosenFilesText(const std::vector<std::wstring>& paths, bool folderAmong,
                             const std::function<bool(const std::wstring&)>& fits);

// The tooltip: the full paths, one a line, the first of them and "…另有 N 个".
std::wstring ChosenFilesTip(const std::vector<std::wstring>& paths);

}  // namespace vossbar
