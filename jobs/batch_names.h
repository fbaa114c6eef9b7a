// The name rules of a batch: which files a folder stands for, what each output is called and
// which outputs may not be written. Portable: paths are plain strings here, so the rules are
// tested natively too.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vossbar {

enum class JobAction;

// What a file found in a chosen folder is to the batch. Files chosen one by one are always
// taken; these rules are for what a folder brings along (besides the program's own
// temporary files, which the walk passes over).
enum class FolderFile {
  Taken,
  SkippedEncrypted,  // encrypting: a .vsb file, most likely this program's output already
  Ignored,           // decrypting: no .vsb file
};
FolderFile ClassifyFolderFile(std::wstring_view name, JobAction action);

// The name of a file's output: encrypting adds ".vsb"; decrypting takes ".vsb" (any case)
// off, and a name without it (or with nothing before it) gets "(解密)" before its
// extension, "报告.doc" giving "报告(解密).doc", so that the output is never the input.
std::wstring BatchOutputName(std::wstring_view inputName, JobAction action);

// Where a file's output goes: beside the input, or when an output folder is given into it,
// in the folders `tree` (its chosen folder's name and the steps below it to the input's folder,
// "资料\2024"; empty for a file chosen by itself), as a folder is copied into another.
// `input` is a full path.
std::wstring BatchOutputPath(std::wstring_view input, std::wstring_view tree, JobAction action,
                             std::wstring_view outputFolder);

// Which files of a batch may not be written, by their inputs' and outputs' keys (what tells
// files apart: an existing file's identity, else its full path as the file system compares it): a file whose output is another file's
// input, and every file whose output another file would write too. True at a file's index
// when it is refused.
std::vector<bool> ClashingOutputs(const std::vector<std::wstring>& inputKeys,
                                  const std::vector<std::wstring>& outputKeys);

}  // namespace vossbar
