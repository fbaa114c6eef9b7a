#include "win32/shell_entries.h"

#include <shlobj.h>

#include <cwchar>
#include <iterator>
#include <optional>

#include "win32/com_session.h"
#include "win32/handles.h"
#include "win32/late_bound_calls.h"

namespace vossbar {
namespace {

constexpr wchar_t kClasses[] = L"Software\\Classes";
constexpr wchar_t kFileVerb[] = L"*\\shell\\vossbar";
constexpr wchar_t kFolderVerb[] = L"Directory\\shell\\vossbar";
constexpr wchar_t kVsb[] = L".vsb";
constexpr wchar_t kOpenWith[] = L".vsb\\OpenWithProgids";
constexpr wchar_t kPreviousValue[] = L"vossbar.previous";
// Keys that the entries may have been the first to need, removed again once empty.
constexpr const wchar_t* kParents[] = {L"*\\shell", L"*", L"Directory\\shell", L"Directory"};

std::wstring Under(const wchar_t* key) { return std::wstring(kClasses) + L"\\" + key; }

UniqueRegKey OpenKey(HKEY root, const std::wstring& name, REGSAM access) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, name.c_str(), 0, access, &key) != ERROR_SUCCESS) return UniqueRegKey();
  return UniqueRegKey(key);
}

// A string value, or nothing when it is missing or no string.
std::optional<std::wstring> StringValue(HKEY root, const std::wstring& keyName,
                                        const wchar_t* valueName) {
  const UniqueRegKey key = OpenKey(root, keyName, KEY_QUERY_VALUE);
  if (!key) return std::nullopt;
  DWORD type = 0, bytes = 0;
  if (RegQueryValueExW(key.get(), valueName, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return std::nullopt;
  }
  std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (RegQueryValueExW(key.get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                       &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  text.resize(wcsnlen(text.c_str(), bytes / sizeof(wchar_t)));
  return text;
}

std::optional<std::wstring> UserValue(const wchar_t* key, const wchar_t* value = nullptr) {
  return StringValue(HKEY_CURRENT_USER, Under(key), value);
}

LONG SetValue(HKEY key, const wchar_t* name, DWORD type, const std::wstring& text) {
  const DWORD bytes = type == REG_NONE ? 0 : static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
  return RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()), bytes);
}

// Creates `key` (and what leads to it) and sets one value in it.
ShellEntriesFailure Write(const std::wstring& key, const wchar_t* name, const std::wstring& text,
                          DWORD type = REG_SZ) {
  HKEY made = nullptr;
  LONG error = RegCreateKeyExW(HKEY_CURRENT_USER, Under(key.c_str()).c_str(), 0, nullptr, 0,
                               KEY_SET_VALUE, nullptr, &made, nullptr);
  if (error == ERROR_SUCCESS) {
    const UniqueRegKey owned(made);
    error = SetValue(made, name, type, text);
  }
  return {error, L"HKEY_CURRENT_USER\\" + Under(key.c_str())};
}

bool Gone(LONG error) { return error == ERROR_SUCCESS || error == ERROR_FILE_NOT_FOUND; }

// Deletes `name` under `parent` with every key below it. RegDeleteTree is Vista's; XP's
// RegDeleteKey takes only keys without subkeys, so the tree is taken apart from below.
LONG DeleteTree(HKEY parent, const std::wstring& name) {
  {
    const UniqueRegKey key = OpenKey(parent, name, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE);
    if (!key) return RegDeleteKeyW(parent, name.c_str());
    wchar_t child[256];
    for (;;) {
      DWORD length = static_cast<DWORD>(std::size(child));
      if (RegEnumKeyExW(key.get(), 0, child, &length, nullptr, nullptr, nullptr, nullptr) !=
          ERROR_SUCCESS) {
        break;
      }
      const LONG error = DeleteTree(key.get(), child);
      if (!Gone(error)) return error;
    }
  }
  return RegDeleteKeyW(parent, name.c_str());
}

ShellEntriesFailure DeleteUserTree(const wchar_t* key) {
  const UniqueRegKey classes = OpenKey(HKEY_CURRENT_USER, kClasses, KEY_ENUMERATE_SUB_KEYS);
  if (!classes) return {};
  const LONG error = DeleteTree(classes.get(), key);
  return {Gone(error) ? ERROR_SUCCESS : error, L"HKEY_CURRENT_USER\\" + Under(key)};
}

ShellEntriesFailure DeleteUserValue(const wchar_t* key, const wchar_t* value) {
  const UniqueRegKey opened = OpenKey(HKEY_CURRENT_USER, Under(key), KEY_SET_VALUE);
  if (!opened) return {};
  const LONG error = RegDeleteValueW(opened.get(), value);
  return {Gone(error) ? ERROR_SUCCESS : error, L"HKEY_CURRENT_USER\\" + Under(key)};
}

// Deletes `key` when nothing is left in it.
void DeleteIfEmpty(const wchar_t* key) {
  DWORD subkeys = 1, values = 1;
  {
    const UniqueRegKey opened = OpenKey(HKEY_CURRENT_USER, Under(key), KEY_QUERY_VALUE);
    if (!opened || RegQueryInfoKeyW(opened.get(), nullptr, nullptr, nullptr, &subkeys, nullptr,
                                    nullptr, &values, nullptr, nullptr, nullptr, nullptr) !=
                       ERROR_SUCCESS) {
      return;
    }
  }
  if (subkeys == 0 && values == 0) RegDeleteKeyW(HKEY_CURRENT_USER, Under(key).c_str());
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

// The program that a verb's command starts: its first, quoted, word.
std::wstring ProgramOf(const std::wstring& command) {
  if (command.empty() || command[0] != L'"') return {};
  const std::size_t end = command.find(L'"', 1);
  return end == std::wstring::npos ? std::wstring() : command.substr(1, end - 1);
}

void TellExplorer() {
  if (dyn::SHChangeNotify) dyn::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

ShellEntriesFailure WriteVerb(const wchar_t* verb, const std::wstring& caption,
                              const std::wstring& command, const std::wstring& icon) {
  if (auto failed = Write(verb, nullptr, caption)) return failed;
  if (auto failed = Write(verb, L"Icon", icon)) return failed;
  return Write(std::wstring(verb) + L"\\command", nullptr, command);
}

ShellEntriesFailure WriteType(const std::wstring& typeName, const std::wstring& command,
                              const std::wstring& program) {
  const std::wstring type = kVsbProgId;
  if (auto failed = Write(type, nullptr, typeName)) return failed;
  if (auto failed = Write(type + L"\\DefaultIcon", nullptr, program + L",0")) return failed;
  if (auto failed = Write(type + L"\\shell\\open\\command", nullptr, command)) return failed;
  return Write(kOpenWith, kVsbProgId, L"", REG_NONE);
}

// Makes `.vsb`'s default ours, keeping the user's earlier one to give back.
ShellEntriesFailure TakeVsb() {
  const std::optional<std::wstring> before = UserValue(kVsb);
  if (before && *before == kVsbProgId) return {};
  if (before && !before->empty()) {
    if (auto failed = Write(kVsb, kPreviousValue, *before)) return failed;
  }
  return Write(kVsb, nullptr, kVsbProgId);
}

ShellEntriesFailure GiveVsbBack() {
  const std::optional<std::wstring> previous = UserValue(kVsb, kPreviousValue);
  if (UserValue(kVsb) == std::optional<std::wstring>(kVsbProgId)) {
    auto failed = previous ? Write(kVsb, nullptr, *previous) : DeleteUserValue(kVsb, nullptr);
    if (failed) return failed;
  }
  if (auto failed = DeleteUserValue(kVsb, kPreviousValue)) return failed;
  if (auto failed = DeleteUserValue(kOpenWith, kVsbProgId)) return failed;
  DeleteIfEmpty(kOpenWith);
  DeleteIfEmpty(kVsb);
  return {};
}

// A shortcut to `program` at `path`, written through the shell's own link object.
ShellEntriesFailure WriteShortcut(const std::wstring& path, const std::wstring& program) {
  if (path.empty()) return {static_cast<LONG>(ERROR_PATH_NOT_FOUND), path};
  const ComSession com;
  IShellLinkW* link = nullptr;
  HRESULT result = dyn::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IShellLinkW, reinterpret_cast<void**>(&link));
  if (FAILED(result)) return {result, path};
  const ComPtr<IShellLinkW> ownedLink(link);
  link->SetPath(program.c_str());
  link->SetIconLocation(program.c_str(), 0);
  IPersistFile* file = nullptr;
  result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
  if (FAILED(result)) return {result, path};
  const ComPtr<IPersistFile> ownedFile(file);
  result = file->Save(path.c_str(), TRUE);
  return {FAILED(result) ? result : ERROR_SUCCESS, path};
}

ShellEntriesFailure DeleteShortcut(const std::wstring& path) {
  if (path.empty() || DeleteFileW(path.c_str())) return {};
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {};
  return {static_cast<LONG>(error), path};
}

ShellEntriesFailure RemoveWithoutTelling(const std::wstring& shortcut) {
  if (auto failed = DeleteShortcut(shortcut)) return failed;
  for (const wchar_t* key : {kFileVerb, kFolderVerb, kVsbProgId}) {
    if (auto failed = DeleteUserTree(key)) return failed;
  }
  if (auto failed = GiveVsbBack()) return failed;
  for (const wchar_t* parent : kParents) DeleteIfEmpty(parent);
  return {};
}

}  // namespace

ShellEntries ReadShellEntries() {
  ShellEntries entries;
  const std::optional<std::wstring> command = UserValue(L"*\\shell\\vossbar\\command");
  entries.present = command.has_value();
  if (command) entries.program = ProgramOf(*command);
  entries.vsbTaken = UserValue(kVsb) == std::optional<std::wstring>(kVsbProgId);
  return entries;
}

std::wstring OtherVsbType() {
  // HKEY_CLASSES_ROOT's view spelled out: not every system merges the user's classes into it.
  std::optional<std::wstring> type = UserValue(kVsb);
  if (!type || type->empty()) type = StringValue(HKEY_LOCAL_MACHINE, Under(kVsb), nullptr);
  if (!type || type->empty() || *type == kVsbProgId) return {};
  return *type;
}

std::wstring SendToShortcut(const std::wstring& sendToName) {
  wchar_t folder[MAX_PATH] = {};
  if (!dyn::SHGetFolderPathW ||
      FAILED(dyn::SHGetFolderPathW(nullptr, CSIDL_SENDTO, nullptr, SHGFP_TYPE_CURRENT, folder))) {
    return {};
  }
  return std::wstring(folder) + L"\\" + sendToName + L".lnk";
}

ShellEntriesFailure AddShellEntries(const std::wstring& program, const std::wstring& verbCaption,
                                    const std::wstring& typeName, const std::wstring& sendToName,
                                    bool takeVsb) {
  const std::wstring shortcut = SendToShortcut(sendToName);
  const bool wereThere = ReadShellEntries().present;
  const std::wstring command = Quoted(program) + L" \"%1\"";
  const std::wstring icon = Quoted(program) + L",0";
  ShellEntriesFailure failed = WriteVerb(kFileVerb, verbCaption, command, icon);
  if (!failed) failed = WriteVerb(kFolderVerb, verbCaption, command, icon);
  if (!failed) failed = WriteType(typeName, command, program);
  if (!failed && takeVsb) failed = TakeVsb();
  if (!failed) failed = WriteShortcut(shortcut, program);
  if (failed && !wereThere) RemoveWithoutTelling(shortcut);
  TellExplorer();
  return failed;
}

ShellEntriesFailure RemoveShellEntries(const std::wstring& sendToName) {
  const ShellEntriesFailure failed = RemoveWithoutTelling(SendToShortcut(sendToName));
  TellExplorer();
  return failed;
}

}  // namespace vossbar
