// Paths: the one place where a path is taken apart, joined, made full and long, and given the
// form the file calls take. The Win32 path layer rewrites what it is handed (trailing dots and
// spaces go, "." and ".." steps are folded, 260 characters stop it), so every file call of a
// job and of a batch's listing gets the extended form ("\\?\C:\...", "\\?\UNC\server\share\..."),
// which names exactly the file that was listed or handed over. What the user reads is the
// plain form. The rules on text alone are portable (tested natively); those that ask the
// system are marked.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vossbar {

// The last part of `path`, the file's own name: what follows its last "\", "/" or ":".
std::wstring_view NameOf(std::wstring_view path);

// `folder` and `name` with one separator between them; `name` alone when `folder` is empty.
std::wstring JoinPath(std::wstring_view folder, std::wstring_view name);

// Whether `name` ends in ".vsb" (any case) after at least one other character: the name of a
// file this program encrypted.
bool HasEncryptedExtension(std::wstring_view name);

// Whether `path` is absolute with a root of its own: "X:\...", "\\server\share\..." or an
// extended or device form ("\\?\...", "\\.\...").
bool IsRootedPath(std::wstring_view path);

// An absolute path (IsRootedPath) with "/" made "\", repeated separators made one and "."
// and ".." steps folded, every name kept exactly as it is (trailing dots and spaces too); a
// closing separator stays. Extended and device forms are returned as they are.
std::wstring FoldedPath(std::wstring_view path);

// The extended form of a folded absolute path: "C:\a" gives "\\?\C:\a", "\\srv\share\a"
// gives "\\?\UNC\srv\share\a"; extended and device forms, and anything else, stay as they are.
std::wstring ExtendedForm(std::wstring_view path);

// The plain form that the user reads and that the notes of running jobs hold: the extended
// form's prefix taken off again ("\\?\UNC\srv\share" gives "\\srv\share").
std::wstring PlainForm(std::wstring_view path);

// The length of the root of a folded plain path: "C:\" (3) or "\\server\share\" with its
// closing separator where it has one; 0 for a path with no such root.
std::size_t RootLength(std::wstring_view path);

// The folder part of `path`, with its closing separator: everything up to and including its
// last "\" or "/"; empty when it has none.
std::wstring_view FolderPartOf(std::wstring_view path);

// --- These ask the system (Windows only) ---

// The absolute, folded form of `path` (FoldedPath), in the plain form: a relative path is
// taken against the current directory, a path from a drive's root or a drive's current
// folder against those. Every name stays as given. Empty when it has no such form.
std::wstring FullPath(const std::wstring& path);

// FullPath with each short (8.3) name of a step that exists replaced by its long name, so that
// one file has one spelling: "C:\DOCUME~1\报告~1.DOC" gives "C:\Documents and Settings\报告 2024.doc".
// Steps that do not exist stay as given.
std::wstring LongPath(const std::wstring& path);

// The form every file call takes: FullPath in the extended form (ExtendedForm). A path that
// has no full path is returned as it is.
std::wstring ExtendedPath(const std::wstring& path);

// The folder of `path` in full (FullPath), with its closing separator; empty when it has none.
std::wstring FolderOf(const std::wstring& path);

// A plain or extended path as the file system compares names: in its plain form, case folded
// as the system folds it.
std::wstring PathKey(const std::wstring& path);

}  // namespace vossbar
