// The Explorer entries (win32/shell_entries.h) as their user adds and removes them: from the
// main window's system menu, and by `vossbar.exe /register` and `/unregister`.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "win32/message_box.h"

namespace vossbar {

// The program's own full path, which the entries name.
std::wstring ThisProgram();

// Adds the entries for this program and tells the outcome through `sink`. When `.vsb` files
// open with another program, `.vsb` is taken only if the user says so (a Yes/No question
// through `sink`); with `canAsk` false it is left to that program. True when it succeeded.
bool AddExplorerEntries(const MessageSink& sink, HWND owner, bool canAsk);

// Removes them and tells the outcome; entries that are not there are told so and count as a
// success.
bool RemoveExplorerEntries(const MessageSink& sink, HWND owner);

// The main window's system menu (its title bar's menu: the window's layout stays as it is)
// carries two items, for adding the entries and for removing them.
inline constexpr UINT kAddExplorerEntriesCommand = 0x0100;  // system commands: low 4 bits clear
inline constexpr UINT kRemoveExplorerEntriesCommand = 0x0110;
void AddExplorerMenuItems(HMENU systemMenu);

// Shows the entries' state in the items, as the menu opens: adding is checked (and done
// already) while the entries name this program, offers to point them here while they name
// another copy; removing is greyed while there is nothing to remove.
void ShowExplorerMenuState(HMENU systemMenu);

// Carries out one of the items' system commands (`command` with its low 4 bits cleared);
// false for other commands.
bool RunExplorerMenuCommand(UINT command, HWND owner, const MessageSink& sink);

// The command-line words "/register" and "/unregister" (any case, "-" for "/" too), alone:
// adds or removes the entries and returns the exit code, 0 or 1. Nothing for other words.
std::optional<int> RunExplorerEntriesWord(std::u16string_view word, const MessageSink& sink,
                                          bool canAsk);

}  // namespace vossbar
