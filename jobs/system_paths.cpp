// The path rules that ask the system: the current directory, the long names of steps that
// exist, and the system's case folding.
#include <windows.h>

#include "jobs/paths.h"
#include "win32/handles.h"

namespace vossbar {
namespace {

// What GetFullPathNameW makes of `path`: used only for the roots of relative paths, which
// hold no name it could rewrite.
std::wstring SystemFullPath(const std::wstring& path) {
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return {};
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return {};
  full.resize(length);
  return full;
}

// The root a relative path is taken against, and the rest of it: "X:rest" against the drive's
// current folder, "\rest" against the current drive's root, anything else against the
// current directory.
std::wstring AbsoluteOf(const std::wstring& path) {
  if (path.size() >= 2 && path[1] == L':') {
    return JoinPath(SystemFullPath(path.substr(0, 2)), std::wstring_view(path).substr(2));
  }
  if (path[0] == L'\\' || path[0] == L'/') return JoinPath(SystemFullPath(L"\\"), std::wstring_view(path).substr(1));
  const std::wstring current = SystemFullPath(L".");
  return current.empty() ? std::wstring() : JoinPath(current, path);
}

// The long name of the last step of `path` (extended form), or nothing when it does not exist.
// A name holds no wildcard, so a step with one is no name to look up.
std::wstring LongNameOf(const std::wstring& path) {
  const std::wstring_view name = NameOf(path);
  if (name.find_first_of(L"*?") != std::wstring_view::npos) return {};
  WIN32_FIND_DATAW found;
  UniqueFindHandle search(FindFirstFileW(path.c_str(), &found));
  if (!search) return {};
  return found.cFileName;
}

bool IsExtended(const std::wstring& path) { return path.rfind(L"\\\\?\\", 0) == 0; }

}  // namespace

std::wstring FullPath(const std::wstring& path) {
  if (path.empty()) return {};
  if (IsRootedPath(path)) return PlainForm(FoldedPath(path));
  const std::wstring absolute = AbsoluteOf(path);
  return IsRootedPath(absolute) ? FoldedPath(absolute) : std::wstring();
}

// Short names have a "~" in them: only such steps are looked up, each by its own listing, as
// the system itself finds a long name (GetLongPathNameW under Wine leaves extended forms as
// they are, and the plain form would lose trailing dots).
std::wstring LongPath(const std::wstring& path) {
  const std::wstring full = FullPath(path);
  if (full.find(L'~') == std::wstring::npos) return full;
  std::size_t start = RootLength(full);
  if (start == 0) return full;
  std::wstring longer = full.substr(0, start);
  while (start < full.size()) {
    std::size_t end = full.find(L'\\', start);
    if (end == std::wstring::npos) end = full.size();
    const std::wstring step = full.substr(start, end - start);
    std::wstring joined = JoinPath(longer, step);
    if (step.find(L'~') != std::wstring::npos) {
      const std::wstring name = LongNameOf(ExtendedForm(joined));
      if (!name.empty()) joined = JoinPath(longer, name);
    }
    longer = std::move(joined);
    if (end < full.size()) longer += L'\\';
    start = end + 1;
  }
  return longer;
}

std::wstring ExtendedPath(const std::wstring& path) {
  const std::wstring full = FullPath(path);
  return full.empty() ? path : ExtendedForm(full);
}

std::wstring FolderOf(const std::wstring& path) {
  const std::wstring full = FullPath(path);
  if (full.empty() || full.back() == L'\\') return {};
  const std::wstring folder(FolderPartOf(full));
  return IsExtended(path) ? ExtendedForm(folder) : folder;
}

std::wstring PathKey(const std::wstring& path) {
  std::wstring key = PlainForm(path);
  if (!key.empty()) CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
  return key;
}

}  // namespace vossbar
