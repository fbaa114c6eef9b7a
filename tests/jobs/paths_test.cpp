// The rules of paths on text alone: what the file calls are handed and what the user reads.
#include "jobs/paths.h"

#include <gtest/gtest.h>

#include <string>

namespace vossbar {
namespace {

std::string Shown(std::wstring_view text) { return ::testing::PrintToString(std::wstring(text)); }

TEST(NameOf, IsWhatFollowsTheLastSeparator) {
  const struct {
    const wchar_t* path;
    const wchar_t* name;
  } cases[] = {
      {L"C:\\资料\\报告.doc", L"报告.doc"}, {L"D:/a/b.vsb", L"b.vsb"},  {L"C:name.txt", L"name.txt"},
      {L"relative.txt", L"relative.txt"},  {L"C:\\d\\a.", L"a."},        {L"C:\\d\\", L""},
      {L"\\\\?\\C:\\d\\b ", L"b "},
  };
  for (const auto& c : cases) EXPECT_EQ(NameOf(c.path), c.name) << Shown(c.path);
}

TEST(HasEncryptedExtension, NeedsANameBeforeTheExtensionInAnyCase) {
  EXPECT_TRUE(HasEncryptedExtension(L"a.vsb"));
  EXPECT_TRUE(HasEncryptedExtension(L"报告.doc.VSB"));
  EXPECT_FALSE(HasEncryptedExtension(L".vsb"));
  EXPECT_FALSE(HasEncryptedExtension(L"a.vsb."));
  EXPECT_FALSE(HasEncryptedExtension(L"avsb"));
}

// Names keep every character, trailing dots and spaces too: the Win32 layer would drop them
// and name another file.
TEST(FoldedPath, FoldsStepsAndKeepsEveryName) {
  const struct {
    const wchar_t* path;
    const wchar_t* folded;
  } cases[] = {
      {L"C:\\a\\b", L"C:\\a\\b"},
      {L"c:/a//b/", L"c:\\a\\b\\"},
      {L"C:\\a\\.\\b\\..\\c", L"C:\\a\\c"},
      {L"C:\\..\\..\\a", L"C:\\a"},
      {L"C:\\d\\a.", L"C:\\d\\a."},
      {L"C:\\d.\\b  ", L"C:\\d.\\b  "},
      {L"C:\\", L"C:\\"},
      {L"\\\\srv\\share\\x\\..\\y.", L"\\\\srv\\share\\y."},
      {L"//srv/share/x", L"\\\\srv\\share\\x"},
      {L"\\\\srv\\share", L"\\\\srv\\share"},
      {L"\\\\?\\C:\\a\\..\\b", L"\\\\?\\C:\\a\\..\\b"},
      {L"\\\\.\\COM1", L"\\\\.\\COM1"},
      {L"relative\\a", L"relative\\a"},
  };
  for (const auto& c : cases) EXPECT_EQ(FoldedPath(c.path), c.folded) << Shown(c.path);
}

TEST(ExtendedForm, PrefixesDrivesAndSharesAndPlainFormTakesItOff) {
  const struct {
    const wchar_t* plain;
    const wchar_t* extended;
  } cases[] = {
      {L"C:\\d\\a.", L"\\\\?\\C:\\d\\a."},
      {L"\\\\srv\\share\\a", L"\\\\?\\UNC\\srv\\share\\a"},
      {L"\\\\.\\COM1", L"\\\\.\\COM1"},
      {L"relative", L"relative"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtendedForm(c.plain), c.extended) << Shown(c.plain);
    EXPECT_EQ(ExtendedForm(c.extended), c.extended) << Shown(c.extended);
    EXPECT_EQ(PlainForm(c.extended), c.plain) << Shown(c.extended);
  }
}

TEST(PathParts, JoinRootAndFolder) {
  EXPECT_EQ(JoinPath(L"C:\\d", L"a"), L"C:\\d\\a");
  EXPECT_EQ(JoinPath(L"C:\\d\\", L"a"), L"C:\\d\\a");
  EXPECT_EQ(JoinPath(L"", L"a"), L"a");
  EXPECT_EQ(JoinPath(L"C:\\d", L""), L"C:\\d\\");
  EXPECT_EQ(RootLength(L"C:\\d"), 3u);
  EXPECT_EQ(RootLength(L"\\\\srv\\share\\d"), 12u);
  EXPECT_EQ(RootLength(L"\\\\srv\\share"), 11u);
  EXPECT_EQ(RootLength(L"d\\e"), 0u);
  EXPECT_EQ(FolderPartOf(L"C:\\d\\a."), L"C:\\d\\");
  EXPECT_EQ(FolderPartOf(L"a"), L"");
}

}  // namespace
}  // namespace vossbar
