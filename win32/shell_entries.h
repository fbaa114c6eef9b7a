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
// and a shortcut to the program in the user's Send To folder (CSIDL_SENDTO).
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

// A write or a removal that failed: the system's error (or HRESULT) and the key or file it
// was about.
struct ShellEntriesFailure {
  LONG error = ERROR_SUCCESS;
  std::wstring where;  // HKEY_CURRENT_USER\Software\Classes\..., or the shortcut's path
  explicit operator bool() const { return error != ERROR_SUCCESS; }
};

// Writes the entries for `program`, `.vsb`'s own default too when `takeVsb` (the caller has
// asked the user when another program had it). Entries that named another place now name
// `program`. What this call wrote is taken away again when it fails.
// `sendToName`: the shortcut's file name, without ".lnk".
ShellEntriesFailure AddShellEntries(const std::wstring& program, const std::wstring& verbCaption,
                                    const std::wstring& typeName, const std::wstring& sendToName,
                                    bool takeVsb);

// Where the Send To shortcut of that name is, or is to be; empty when the folder is unknown.
std::wstring SendToShortcut(const std::wstring& sendToName);

// Removes what AddShellEntries wrote, and gives `.vsb` back its earlier type.
ShellEntriesFailure RemoveShellEntries(const std::wstring& sendToName);

}  // namespace vossbar
