#include "jobs/paths.h"

#include <vector>

#include "resources/texts.h"
#include "win32/ascii_case.h"

namespace vossbar {
namespace {

constexpr std::wstring_view kExtendedPrefix = L"\\\\?\\";
constexpr std::wstring_view kExtendedSharePrefix = L"\\\\?\\UNC\\";
constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

bool StartsWith(std::wstring_view text, std::wstring_view start) {
  return text.substr(0, start.size()) == start;
}

// "X:\" or "X:/" at the start.
bool HasDriveRoot(std::wstring_view path) {
  return path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == L':' && IsSeparator(path[2]);
}

bool IsExtendedOrDevice(std::wstring_view path) {
  return StartsWith(path, kExtendedPrefix) || StartsWith(path, kDevicePrefix);
}

// The length of "\\server\share" at the start of `path`; 0 when it does not start so.
std::size_t ShareRootLength(std::wstring_view path) {
  if (path.size() < 2 || !IsSeparator(path[0]) || !IsSeparator(path[1])) return 0;
  std::size_t at = 2;
  for (int part = 0; part < 2; ++part) {
    const std::size_t start = at;
    while (at < path.size() && !IsSeparator(path[at])) ++at;
    if (at == start) return 0;
    if (part == 0) ++at;  // the separator between server and share
  }
  return at;
}

}  // namespace

std::wstring_view NameOf(std::wstring_view path) {
  const std::size_t separator = path.find_last_of(L"\\/:");
  return separator == std::wstring_view::npos ? path : path.substr(separator + 1);
}

std::wstring JoinPath(std::wstring_view folder, std::wstring_view name) {
  std::wstring joined(folder);
  if (!joined.empty() && !IsSeparator(joined.back())) joined += L'\\';
  joined += name;
  return joined;
}

bool HasEncryptedExtension(std::wstring_view name) {
  constexpr std::wstring_view kExtension = texts::kEncryptedExtension;
  return name.size() > kExtension.size() && EndsWithAsciiNoCase(name, kExtension);
}

bool IsRootedPath(std::wstring_view path) {
  return IsExtendedOrDevice(path) || HasDriveRoot(path) || ShareRootLength(path) > 0;
}

std::wstring FoldedPath(std::wstring_view path) {
  if (IsExtendedOrDevice(path) || !IsRootedPath(path)) return std::wstring(path);
  std::wstring root;
  std::wstring_view rest;
  if (HasDriveRoot(path)) {
    root = std::wstring(path.substr(0, 2)) + L'\\';
    rest = path.substr(3);
  } else {
    const std::size_t length = ShareRootLength(path);
    root = L"\\\\" + std::wstring(path.substr(2, length - 2));
    for (wchar_t& c : root) {
      if (c == L'/') c = L'\\';
    }
    rest = path.substr(length);
  }
  const bool closed = !rest.empty() && IsSeparator(rest.back());
  std::vector<std::wstring_view> steps;
  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::wstring_view step = rest.substr(0, end);
    rest.remove_prefix(end < rest.size() ? end + 1 : end);
    if (step.empty() || step == L".") continue;
    if (step == L"..") {
      if (!steps.empty()) steps.pop_back();
      continue;
    }
    steps.push_back(step);
  }
  std::wstring folded = root;
  for (const std::wstring_view step : steps) folded = JoinPath(folded, step);
  if (closed && !IsSeparator(folded.back())) folded += L'\\';
  return folded;
}

std::wstring ExtendedForm(std::wstring_view path) {
  if (IsExtendedOrDevice(path)) return std::wstring(path);
  if (HasDriveRoot(path)) return std::wstring(kExtendedPrefix) + std::wstring(path);
  if (ShareRootLength(path) > 0) return std::wstring(kExtendedSharePrefix) + std::wstring(path.substr(2));
  return std::wstring(path);
}

std::wstring PlainForm(std::wstring_view path) {
  if (StartsWith(path, kExtendedSharePrefix)) {
    return L"\\\\" + std::wstring(path.substr(kExtendedSharePrefix.size()));
  }
  if (StartsWith(path, kExtendedPrefix) && HasDriveRoot(path.substr(kExtendedPrefix.size()))) {
    return std::wstring(path.substr(kExtendedPrefix.size()));
  }
  return std::wstring(path);
}

std::size_t RootLength(std::wstring_view path) {
  if (HasDriveRoot(path)) return 3;
  const std::size_t share = ShareRootLength(path);
  if (share == 0) return 0;
  return share < path.size() ? share + 1 : share;
}

std::wstring_view FolderPartOf(std::wstring_view path) {
  const std::size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring_view::npos ? std::wstring_view() : path.substr(0, separator + 1);
}

}  // namespace vossbar
