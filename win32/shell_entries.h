// The program's Explorer entries for the current user (HKCU\Software\Classes): a menu verb on
// files and on folders, and the `.vsb` files' type, opening with the program. They are the
// only keys the program writes for itself, and only when its user asks; removing them takes
// away exactly what adding wrote, and gives `.vsb` back to the program that had it.
//
// Written, under HKCU\Software\Classes ("PROGRAM" the program's full path):
//   *\shell\vossbar                 (default) the verb's caption, Icon "PROGRAM",0
//   *\shell\vossbar\command         (default) "PROGRAM" "%1"
//   Directory\shell\vossbar         the same two values
//   Directory\shell\vossbar\command the same command
//   vossbar.encrypted               (default) the type's name
//   vossbar.encrypted\DefaultIcon   (default) PROGRAM,0
//   vossbar.encrypted\shell\open\command  (default) "PROGRAM" "%1"
//   .vsb\OpenWithProgids            vossbar.encrypted (empty), so "Open with" lists it
//   .vsb                            (default) vossbar.encrypted, only when taken; the value it
//                                   had before is kept in vossbar.previous
#pragma once

#include <windows.h>

#include <string>

namespace vossbar {

inline constexpr wchar_t kVsbProgId[] = L"vossbar.encrypted";

// What the current user's entries are now.
struct ShellEntries {
  bool present = false;  // the menu verb on files is there
  std::wstring program;  // the program its command starts
  bool vsbTaken = false; // `.vsb` files open with it
};

ShellEntries ReadShellEntries();

// The type that `.vsb` files open with now when it is another program's (as Explorer sees the
// classes: the user's over the machine's), or empty.
std::wstring OtherVsbType();

// A write or a removal that failed: the system's error and the key it was about.
struct ShellEntriesFailure {
  LONG error = ERROR_SUCCESS;
  std::wstring key;  // under HKCU\Software\Classes
  explicit operator bool() const { return error != ERROR_SUCCESS; }
};

// Writes the entries for `program`, `.vsb`'s own default too when `takeVsb` (the caller has
// asked the user when another program had it). Entries that named another place now name
// `program`. What this call wrote is taken away again when it fails.
ShellEntriesFailure AddShellEntries(const std::wstring& program, const std::wstring& verbCaption,
                                    const std::wstring& typeName, bool takeVsb);

// Removes what AddShellEntries wrote, and gives `.vsb` back its earlier type.
ShellEntriesFailure RemoveShellEntries();

}  // namespace vossbar
