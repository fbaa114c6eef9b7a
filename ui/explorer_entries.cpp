#include "ui/explorer_entries.h"

#include "resources/texts.h"
#include "win32/ascii_case.h"
#include "win32/late_bound_calls.h"
#include "win32/shell_entries.h"

namespace vossbar {
namespace {

// Why a key could not be written or removed, in the words of the system's language, or ours
// for the common case of a policy or a read-only key.
std::wstring ReasonOf(LONG error) {
  if (error == ERROR_ACCESS_DENIED || error == E_ACCESSDENIED) return texts::kRegistryAccessDenied;
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring reason = length ? std::wstring(text, length) : L"0x" + std::to_wstring(error);
  if (text) LocalFree(text);
  while (!reason.empty() && (reason.back() == L'\r' || reason.back() == L'\n')) reason.pop_back();
  return reason;
}

bool Tell(const MessageSink& sink, HWND owner, const std::wstring& text, UINT flags) {
  sink(MessageRequest{text, flags, texts::kMessageTitle, owner});
  return true;
}

bool TellFailure(const MessageSink& sink, HWND owner, const wchar_t* what,
                 const ShellEntriesFailure& failure) {
  Tell(sink, owner,
       std::wstring(what) + L"\n" + failure.where + L"\n" + ReasonOf(failure.error),
       MB_ICONERROR);
  return false;
}

bool AsksForEntries(std::u16string_view word, std::u16string_view name) {
  if (word.size() != name.size() + 1 || (word[0] != u'/' && word[0] != u'-')) return false;
  return EqualsAsciiNoCase(word.substr(1), name);
}

}  // namespace

std::wstring ThisProgram() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) return path.substr(0, length);
    path.resize(path.size() * 2);
  }
}

bool AddExplorerEntries(const MessageSink& sink, HWND owner, bool canAsk) {
  const std::wstring other = OtherVsbType();
  bool takeVsb = other.empty();
  if (!takeVsb && canAsk) {
    takeVsb = sink(MessageRequest{texts::kTakeVsbFrom + other + texts::kTakeVsbQuestion,
                                  MB_YESNO | MB_ICONQUESTION, texts::kMessageTitle, owner}) == IDYES;
  }
  if (const ShellEntriesFailure failed =
          AddShellEntries(ThisProgram(), texts::kExplorerVerb, texts::kVsbTypeName,
                          texts::kSendToName, takeVsb)) {
    return TellFailure(sink, owner, texts::kExplorerEntriesAddFailed, failed);
  }
  return Tell(sink, owner,
              takeVsb ? texts::kExplorerEntriesAdded : texts::kExplorerEntriesAddedVsbKept,
              MB_ICONINFORMATION);
}

bool RemoveExplorerEntries(const MessageSink& sink, HWND owner) {
  if (!ReadShellEntries().present) {
    return Tell(sink, owner, texts::kExplorerEntriesAbsent, MB_ICONINFORMATION);
  }
  if (const ShellEntriesFailure failed = RemoveShellEntries(texts::kSendToName)) {
    return TellFailure(sink, owner, texts::kExplorerEntriesRemoveFailed, failed);
  }
  return Tell(sink, owner, texts::kExplorerEntriesRemoved, MB_ICONINFORMATION);
}

void AddExplorerMenuItems(HMENU systemMenu) {
  if (!systemMenu) return;
  AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(systemMenu, MF_STRING, kAddExplorerEntriesCommand, texts::kAddExplorerEntries);
  AppendMenuW(systemMenu, MF_STRING, kRemoveExplorerEntriesCommand, texts::kRemoveExplorerEntries);
}

void ShowExplorerMenuState(HMENU systemMenu) {
  const ShellEntries entries = ReadShellEntries();
  const bool here = entries.present && lstrcmpiW(entries.program.c_str(), ThisProgram().c_str()) == 0;
  const bool elsewhere = entries.present && !here;
  ModifyMenuW(systemMenu, kAddExplorerEntriesCommand,
              MF_BYCOMMAND | MF_STRING | (here ? MF_CHECKED | MF_GRAYED : MF_UNCHECKED | MF_ENABLED),
              kAddExplorerEntriesCommand,
              elsewhere ? texts::kPointExplorerEntriesHere : texts::kAddExplorerEntries);
  EnableMenuItem(systemMenu, kRemoveExplorerEntriesCommand,
                 MF_BYCOMMAND | (entries.present ? MF_ENABLED : MF_GRAYED));
}

bool RunExplorerMenuCommand(UINT command, HWND owner, const MessageSink& sink) {
  if (command == kAddExplorerEntriesCommand) AddExplorerEntries(sink, owner, true);
  else if (command == kRemoveExplorerEntriesCommand) RemoveExplorerEntries(sink, owner);
  else return false;
  return true;
}

std::optional<int> RunExplorerEntriesWord(std::u16string_view word, const MessageSink& sink,
                                          bool canAsk) {
  const bool add = AsksForEntries(word, u"register");
  if (!add && !AsksForEntries(word, u"unregister")) return std::nullopt;
  // Explorer is told through shell32, which a command-line call has not loaded; without it the
  // entries still take effect, at Explorer's next look.
  BindLateBoundCalls(CallerMode::MainWindow);
  const bool done = add ? AddExplorerEntries(sink, nullptr, canAsk)
                        : RemoveExplorerEntries(sink, nullptr);
  return done ? 0 : 1;
}

}  // namespace vossbar
