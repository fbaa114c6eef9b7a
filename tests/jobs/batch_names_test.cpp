#include "jobs/batch_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jobs/file_job.h"

namespace vossbar {
namespace {

constexpr JobAction kEnc = JobAction::Encrypt, kDec = JobAction::Decrypt;

struct NameCase {
  JobAction action;
  const wchar_t* input;
  const wchar_t* output;
};

const NameCase kNameCases[] = {
    {kEnc, L"报告.doc", L"报告.doc.vsb"},
    {kEnc, L"README", L"README.vsb"},
    {kEnc, L"a.vsb", L"a.vsb.vsb"},  // chosen one by one, an encrypted file is encrypted again
    {kDec, L"报告.doc.vsb", L"报告.doc"},
    {kDec, L"照片.JPG.VSB", L"照片.JPG"},
    {kDec, L"报告.doc", L"报告(解密).doc"},
    {kDec, L"README", L"README(解密)"},
    {kDec, L".profile", L".profile(解密)"},
    {kDec, L"a.b.c", L"a.b(解密).c"},
    {kDec, L".vsb", L".vsb(解密)"},  // nothing before the extension to keep
    {kDec, L"a.vsbx", L"a(解密).vsbx"},
};

TEST(BatchOutputName, AddsOrTakesOffTheExtensionAndNeverGivesTheInput) {
  int i = 0;
  for (const NameCase& c : kNameCases) {
    const std::wstring output = BatchOutputName(c.input, c.action);
    EXPECT_EQ(output, c.output) << "case #" << i;
    EXPECT_NE(output, c.input) << "case #" << i;
    ++i;
  }
}

// Into an output folder a chosen folder goes with its name and its tree, as a copy of it
// would: same names in two subfolders stay apart.
TEST(BatchOutputPath, GoesBesideTheInputOrIntoTheOutputFolderWithItsTree) {
  const struct {
    const wchar_t* input;
    const wchar_t* tree;
    JobAction action;
    const wchar_t* outputFolder;
    const wchar_t* output;
  } cases[] = {
      {L"C:\\文档\\报告.doc", L"文档", kEnc, L"", L"C:\\文档\\报告.doc.vsb"},
      {L"C:\\文档\\a.", L"", kEnc, L"", L"C:\\文档\\a..vsb"},
      {L"C:\\文档\\子\\a.vsb", L"", kDec, L"D:\\出", L"D:\\出\\a"},
      {L"C:\\文档\\a.txt", L"", kDec, L"D:\\", L"D:\\a(解密).txt"},
      {L"C:\\资料\\2024\\报告.doc", L"资料\\2024", kEnc, L"D:\\出\\", L"D:\\出\\资料\\2024\\报告.doc.vsb"},
      {L"C:\\资料\\2025\\报告.doc", L"资料\\2025", kEnc, L"D:\\出", L"D:\\出\\资料\\2025\\报告.doc.vsb"},
  };
  int i = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(BatchOutputPath(c.input, c.tree, c.action, c.outputFolder), c.output) << "case #" << i;
    ++i;
  }
}

struct FolderCase {
  const wchar_t* name;
  FolderFile encrypting;
  FolderFile decrypting;
};

const FolderCase kFolderCases[] = {
    {L"报告.doc", FolderFile::Taken, FolderFile::Ignored},
    {L"报告.doc.vsb", FolderFile::SkippedEncrypted, FolderFile::Taken},
    {L"B.VSB", FolderFile::SkippedEncrypted, FolderFile::Taken},
    {L".vsb", FolderFile::Taken, FolderFile::Ignored},
    {L"~vsb0123abcd.tmp.vsb", FolderFile::SkippedEncrypted, FolderFile::Taken},
};

TEST(ClassifyFolderFile, TakesWhatTheActionWorksOn) {
  int i = 0;
  for (const FolderCase& c : kFolderCases) {
    EXPECT_EQ(ClassifyFolderFile(c.name, kEnc), c.encrypting) << "case #" << i << " encrypting";
    EXPECT_EQ(ClassifyFolderFile(c.name, kDec), c.decrypting) << "case #" << i << " decrypting";
    ++i;
  }
}

struct ClashCase {
  const char* what;
  std::vector<std::wstring> inputs;
  std::vector<std::wstring> outputs;
  std::vector<bool> refused;
};

const ClashCase kClashCases[] = {
    {"distinct outputs", {L"A", L"B"}, {L"A.VSB", L"B.VSB"}, {false, false}},
    {"two inputs, one output: both refused", {L"X\\A", L"Y\\A"}, {L"O\\A.VSB", L"O\\A.VSB"},
     {true, true}},
    // Decrypting a.vsb beside a: a.vsb's output would replace the other input.
    {"an output that is another input", {L"A.VSB", L"A"}, {L"A", L"A(解密)"}, {true, false}},
    // Encrypting a beside a.vsb, both chosen.
    {"the original and its .vsb", {L"A", L"A.VSB"}, {L"A.VSB", L"A.VSB.VSB"}, {true, false}},
    {"three sharing, one apart", {L"1", L"2", L"3", L"4"}, {L"S", L"S", L"S", L"T"},
     {true, true, true, false}},
};

TEST(ClashingOutputs, RefuseEveryFileThatWouldDestroyAnother) {
  for (const ClashCase& c : kClashCases) {
    EXPECT_EQ(ClashingOutputs(c.inputs, c.outputs), c.refused) << c.what;
  }
}

}  // namespace
}  // namespace vossbar
