#include "jobs/file_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "tests/jobs/test_files.h"
#include "tests/support/app_driver.h"

namespace vossbar::testing {
namespace {

class FileServicesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(folder.path().empty()); }
  TempFolder folder{L"vossbar-files"};
};

TEST_F(FileServicesTest, RelativePathsReferToTheCurrentDirectory) {
  wchar_t previous[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryW(folder.path().c_str()));
  const bool wrote = ReplaceWith(L"相对.bin", "relative");
  const std::optional<std::uint64_t> size = QueryFullFileSize(L"相对.bin");
  const std::wstring full = FullPath(L"相对.bin");
  SetCurrentDirectoryW(previous);
  EXPECT_TRUE(wrote);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(full, folder / L"相对.bin");
  EXPECT_EQ(ReadFileBytes(folder / L"相对.bin"), "relative");
}

TEST_F(FileServicesTest, AReplacementLeavesExactlyTheNewBytes) {
  ASSERT_TRUE(WriteFileBytes(folder / L"out.bin", std::string(1000, 'x')));
  EXPECT_TRUE(ReplaceWith(folder / L"out.bin", "short"));
  EXPECT_EQ(ReadFileBytes(folder / L"out.bin"), "short");
  EXPECT_TRUE(ReplaceWith(folder / L"none.bin", ""));
  EXPECT_EQ(QueryFullFileSize(folder / L"none.bin"), 0u);
  EXPECT_EQ(folder.Names(), (std::vector<std::wstring>{L"none.bin", L"out.bin"}))
      << "no temporary file stays";
}

TEST_F(FileServicesTest, AReplacementOfItsOwnSourceReplacesIt) {
  ASSERT_TRUE(WriteFileBytes(folder / L"same.bin", "original content"));
  std::string data = ReadFileBytes(folder / L"same.bin");
  std::reverse(data.begin(), data.end());
  EXPECT_TRUE(ReplaceWith(folder / L"same.bin", data));
  EXPECT_EQ(ReadFileBytes(folder / L"same.bin"), "tnetnoc lanigiro");
}

// Every failure leaves the folder exactly as it was: the target untouched, nothing new.
TEST_F(FileServicesTest, FailedWritesChangeNothing) {
  ASSERT_TRUE(WriteFileBytes(folder / L"held.bin", "held original"));
  ASSERT_TRUE(WriteFileBytes(folder / L"readonly.bin", "read-only original"));
  ASSERT_TRUE(SetFileAttributesW((folder / L"readonly.bin").c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(CreateDirectoryW((folder / L"dir").c_str(), nullptr));
  {
    HeldOpen held(folder / L"held.bin");
    ASSERT_TRUE(held.ok());
    const std::vector<std::wstring> before = folder.Names();
    const std::wstring targets[] = {L"", folder / L"no such folder\\out.bin", folder / L"dir",
                                    folder / L"held.bin", folder / L"readonly.bin",
                                    folder.path() + L"\\"};
    for (const std::wstring& target : targets) {
      EXPECT_FALSE(ReplaceWith(target, "new bytes")) << ::testing::PrintToString(target);
      EXPECT_EQ(folder.Names(), before) << ::testing::PrintToString(target);
    }
  }
  EXPECT_EQ(ReadFileBytes(folder / L"held.bin"), "held original");
  EXPECT_EQ(ReadFileBytes(folder / L"readonly.bin"), "read-only original");
  EXPECT_FALSE(FileExists(folder / L"no such folder"));
}

TEST_F(FileServicesTest, FullSizeQuery) {
  ASSERT_TRUE(WriteFileBytes(folder / L"five.txt", "12345"));
  ASSERT_TRUE(WriteFileBytes(folder / L"empty.txt", ""));
  ASSERT_TRUE(CreateDirectoryW((folder / L"dir").c_str(), nullptr));
  struct Case {
    std::wstring path;
    std::optional<std::uint64_t> fullSize;
  };
  const Case cases[] = {
      {folder / L"five.txt", 5},
      {folder / L"empty.txt", 0},
      {folder / L"dir", std::nullopt},
      {folder / L"missing", std::nullopt},
      {folder / L"f*.txt", std::nullopt},  // no wildcards
      {L"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QueryFullFileSize(c.path), c.fullSize) << ::testing::PrintToString(c.path);
  }
}

TEST_F(FileServicesTest, FullSizeOfFilesBeyondFourGibibytes) {
  const std::uint64_t size = (std::uint64_t{1} << 32) + 100;
  ASSERT_TRUE(MakeSparseFile(folder / L"huge.bin", size));
  EXPECT_EQ(QueryFullFileSize(folder / L"huge.bin"), size);
}

// The new file of a job that never ended (killed, or the machine switched off) stays behind,
// with decrypted data in it perhaps: the next replace in that folder removes it, though not
// the one a running job is writing (it holds its own without sharing), nor any other file.
TEST_F(FileServicesTest, AReplaceRemovesTheNewFilesOfJobsThatNeverEnded) {
  const std::wstring stale = folder / L"~vsb0badf00d.tmp";
  const std::wstring running = folder / L"~vsb12345678.tmp";
  const std::wstring others[] = {folder / L"~vsb1234.tmp", folder / L"~vsbzzzzzzzz.tmp",
                                 folder / L"~vsb0badf00d.tmp.txt", folder / L"笔记.tmp"};
  ASSERT_TRUE(WriteFileBytes(stale, "decrypted data of a killed job"));
  ASSERT_TRUE(SetFileAttributesW(stale.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY));
  ASSERT_TRUE(WriteFileBytes(running, "a running job's"));
  for (const std::wstring& other : others) ASSERT_TRUE(WriteFileBytes(other, "keep"));
  {
    HeldOpen held(running);
    ASSERT_TRUE(held.ok());
    EXPECT_TRUE(ReplaceWith(folder / L"target.bin", "new"));
  }
  EXPECT_FALSE(FileExists(stale));
  EXPECT_EQ(ReadFileBytes(running), "a running job's");
  for (const std::wstring& other : others) EXPECT_EQ(ReadFileBytes(other), "keep") << ::testing::PrintToString(other);
  EXPECT_EQ(ReadFileBytes(folder / L"target.bin"), "new");
}

// While it is written the new file is hidden from the user; in the target's place it is a
// file like any other.
TEST_F(FileServicesTest, TheNewFileIsHiddenUntilItTakesTheTargetsPlace) {
  const std::wstring target = folder / L"target.bin";
  ReplacementFile replacement(target);
  ASSERT_TRUE(replacement.ok());
  std::vector<std::wstring> names = folder.Names();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(GetFileAttributesW((folder / names[0]).c_str()) & FILE_ATTRIBUTE_HIDDEN);
  ASSERT_TRUE(replacement.Commit());
  const DWORD attributes = GetFileAttributesW(target.c_str());
  EXPECT_FALSE(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY)) << attributes;
  EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"target.bin"});
}

}  // namespace
}  // namespace vossbar::testing
