// The sweep of one folder for the new files that jobs never ended left behind (a killed
// process, a machine switched off): they may hold decrypted data, and nothing else would ever
// remove them. Only what is provably such a file goes, never a file of the user's.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace vossbar {

// The files of the job or the batch that cleans up: its targets and its inputs are never
// leftovers, whatever their names and marks, and its own new file (its full path), which it
// holds, is passed over without a look.
struct SparedFiles {
  std::vector<std::wstring> paths;
  std::wstring newFile;
};

// Deletes in `folder` (with its closing separator) the files of the temporary name whose
// attributes, seen on the open file itself, are exactly `ownLook`: those a new file of ours
// shows in that folder (NewFileAttributesIn), the archive mark aside, which the system sets
// by itself on a write. Any other attribute (system, read-only, ...) is one the program never
// sets: the file is the user's. The files at the spared paths, as they are once a file that
// looks like a leftover is found, are kept. With none of the creation marks kept nothing is
// provable and nothing goes. A running job holds its new file, and its input, without delete
// sharing, so neither can be opened here for deletion. A file goes only when the file system
// names its open handle as the entry of that name in `folder`, the folder as the file system
// names it too (wherever a link, a junction or a drive letter leads), on the folder's volume:
// never a file that a link of such a name leads to.
void RemoveLeftoversIn(const std::wstring& folder, DWORD ownLook, const SparedFiles& spared);

// The full attributes a new file of ours shows in `folder`, read off one that is gone again
// at once: the creation marks its file system keeps, and what the system adds (the archive
// mark, a compressed or not-indexed folder's marks).
DWORD NewFileAttributesIn(const std::wstring& folder);

}  // namespace vossbar
