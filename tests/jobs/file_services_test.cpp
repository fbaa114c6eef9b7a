#include "jobs/file_services.h"

#include <gtest/gtest.h>

#include "jobs/file_job.h"

#include "tests/jobs/test_files.h"
#include "tests/support/app_driver.h"

namespace vossbar::testing {
namespace {

class FileServicesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(folder.path().empty()); }
  TempFolder folder{L"vossbar-files"};
};

TEST_F(FileServicesTest, ReadWholeFileGivesNothingForWhatIsNoReadableFile) {
  ASSERT_TRUE(WriteFileBytes(folder / L"empty.bin", ""));
  ASSERT_TRUE(CreateDirectoryW((folder / L"目录").c_str(), nullptr));
  const std::wstring cases[] = {L"", folder / L"missing.bin", folder / L"empty.bin", folder / L"目录",
                                folder / L"*.bin"};
  for (const std::wstring& path : cases) {
    EXPECT_TRUE(ReadWholeFile(path).empty()) << "path: " << ::testing::PrintToString(path);
  }
  EXPECT_FALSE(vossbar::FileExists(folder / L"missing.bin")) << "a missing file must not be created";
}

TEST_F(FileServicesTest, ReadWholeFileGivesTheContentWithHeadroom) {
  const std::string content = "first line\r\n\0second\xff\x80 line";
  ASSERT_TRUE(WriteFileBytes(folder / L"中文 名.txt", content));
  const ByteString data = ReadWholeFile(folder / L"中文 名.txt");
  EXPECT_EQ(data, Bytes(content));
  EXPECT_GE(data.capacity(), data.size() + kReadHeadroom);
}

TEST_F(FileServicesTest, ReadWholeFileReadsLargeFilesInFull) {
  // More than one piece of the reading loop, and not a multiple of it.
  std::string content((16u << 20) * 2 + 12345, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + (i >> 20));
  ASSERT_TRUE(WriteFileBytes(folder / L"big.bin", content));
  const ByteString data = ReadWholeFile(folder / L"big.bin");
  ASSERT_EQ(data.size(), content.size());
  EXPECT_TRUE(data == Bytes(content));
}

TEST_F(FileServicesTest, ReadWholeFileRefusesFilesOfTwoGibibytesAndMore) {
  // A 32-bit length would see 100 bytes in the second file.
  ASSERT_TRUE(MakeSparseFile(folder / L"2g.bin", std::uint64_t{1} << 31));
  ASSERT_TRUE(MakeSparseFile(folder / L"4g.bin", (std::uint64_t{1} << 32) + 100));
  EXPECT_TRUE(ReadWholeFile(folder / L"2g.bin").empty());
  EXPECT_TRUE(ReadWholeFile(folder / L"4g.bin").empty());
}

TEST_F(FileServicesTest, RelativePathsReferToTheCurrentDirectory) {
  wchar_t previous[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryW(folder.path().c_str()));
  const bool wrote = WriteWholeFile(L"相对.bin", Bytes("relative"));
  const ByteString read = ReadWholeFile(L"相对.bin");
  SetCurrentDirectoryW(previous);
  EXPECT_TRUE(wrote);
  EXPECT_EQ(read, Bytes("relative"));
  EXPECT_EQ(ReadFileBytes(folder / L"相对.bin"), "relative");
}

TEST_F(FileServicesTest, WriteWholeFileLeavesExactlyTheNewBytes) {
  ASSERT_TRUE(WriteFileBytes(folder / L"out.bin", std::string(1000, 'x')));
  EXPECT_TRUE(WriteWholeFile(folder / L"out.bin", Bytes("short")));
  EXPECT_EQ(ReadFileBytes(folder / L"out.bin"), "short");
  EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"out.bin"}) << "no temporary file stays";
}

TEST_F(FileServicesTest, WriteWholeFileWritesItsPartsInOrder) {
  const ByteString a = Bytes("head"), none, b = Bytes("-tail");
  EXPECT_TRUE(WriteWholeFile(folder / L"parts.bin", {a, none, b}));
  EXPECT_EQ(ReadFileBytes(folder / L"parts.bin"), "head-tail");
  EXPECT_TRUE(WriteWholeFile(folder / L"none.bin", {none, none}));
  EXPECT_TRUE(vossbar::FileExists(folder / L"none.bin"));
  EXPECT_EQ(QueryFileSize(folder / L"none.bin"), 0);
}

TEST_F(FileServicesTest, WriteWholeFileOverItsOwnSourceReplacesIt) {
  ASSERT_TRUE(WriteFileBytes(folder / L"same.bin", "original content"));
  ByteString data = ReadWholeFile(folder / L"same.bin");
  std::reverse(data.begin(), data.end());
  EXPECT_TRUE(WriteWholeFile(folder / L"same.bin", data));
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
      EXPECT_FALSE(WriteWholeFile(target, Bytes("new bytes"))) << ::testing::PrintToString(target);
      EXPECT_EQ(folder.Names(), before) << ::testing::PrintToString(target);
    }
  }
  EXPECT_EQ(ReadFileBytes(folder / L"held.bin"), "held original");
  EXPECT_EQ(ReadFileBytes(folder / L"readonly.bin"), "read-only original");
  EXPECT_FALSE(vossbar::FileExists(folder / L"no such folder"));
}

TEST_F(FileServicesTest, ExistenceAndSizeQueries) {
  ASSERT_TRUE(WriteFileBytes(folder / L"five.txt", "12345"));
  ASSERT_TRUE(WriteFileBytes(folder / L"empty.txt", ""));
  ASSERT_TRUE(CreateDirectoryW((folder / L"dir").c_str(), nullptr));
  struct Case {
    std::wstring path;
    bool exists;
    std::int32_t size;
    std::optional<std::uint64_t> fullSize;
  };
  const Case cases[] = {
      {folder / L"five.txt", true, 5, 5},
      {folder / L"empty.txt", true, 0, 0},
      {folder / L"dir", true, 0, std::nullopt},
      {folder / L"missing", false, -1, std::nullopt},
      {folder / L"f*.txt", true, 5, std::nullopt},  // wildcards count for the search only
      {folder / L"x*.txt", false, -1, std::nullopt},
      {L"", false, -1, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vossbar::FileExists(c.path), c.exists) << ::testing::PrintToString(c.path);
    EXPECT_EQ(QueryFileSize(c.path), c.size) << ::testing::PrintToString(c.path);
    EXPECT_EQ(QueryFullFileSize(c.path), c.fullSize) << ::testing::PrintToString(c.path);
  }
}

TEST_F(FileServicesTest, FullSizeOfFilesBeyondFourGibibytes) {
  const std::uint64_t size = (std::uint64_t{1} << 32) + 100;
  ASSERT_TRUE(MakeSparseFile(folder / L"huge.bin", size));
  EXPECT_EQ(QueryFullFileSize(folder / L"huge.bin"), size);
  EXPECT_EQ(QueryFileSize(folder / L"huge.bin"), 100) << "the 32-bit query keeps the low bits";
}

TEST_F(FileServicesTest, OpenFileHandleModes) {
  const std::wstring path = folder / L"h.bin";
  EXPECT_EQ(OpenFileHandle(L""), nullptr);
  EXPECT_EQ(OpenFileHandle(path, 0), nullptr);
  EXPECT_EQ(OpenFileHandle(path, 7), nullptr);
  EXPECT_EQ(OpenFileHandle(path, 4, 0), nullptr);
  EXPECT_EQ(OpenFileHandle(path, 4, 5), nullptr);
  for (FileOpenMode existingOnly : {1, 2, 3}) {
    EXPECT_EQ(OpenFileHandle(path, existingOnly), nullptr) << "mode " << existingOnly;
  }
  EXPECT_FALSE(vossbar::FileExists(path));

  HANDLE created = OpenFileHandle(path, 4, 4);
  ASSERT_NE(created, nullptr);
  EXPECT_TRUE(WriteFileHandle(created, {Bytes("abc"), ByteString(), Bytes("def")}));
  CloseFileHandle(created);
  EXPECT_EQ(ReadFileBytes(path), "abcdef");

  HANDLE kept = OpenFileHandle(path, 5);
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(WriteFileHandle(kept, {Bytes("X")}));
  CloseFileHandle(kept);
  EXPECT_EQ(ReadFileBytes(path), "Xbcdef") << "mode 5 keeps the content";

  HANDLE cut = OpenFileHandle(path, 4);
  ASSERT_NE(cut, nullptr);
  CloseFileHandle(cut);
  EXPECT_EQ(ReadFileBytes(path), "") << "mode 4 cuts to length 0";
}

TEST_F(FileServicesTest, WriteFileHandleTakesOnlyOpenHandlesOfItsOwn) {
  const std::wstring path = folder / L"w.bin";
  HANDLE foreign = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(foreign, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(WriteFileHandle(foreign, {Bytes("x")}));
  CloseFileHandle(foreign);  // ignored: still ours to close
  EXPECT_NE(CloseHandle(foreign), FALSE);
  EXPECT_EQ(ReadFileBytes(path), "");

  HANDLE own = OpenFileHandle(path, 6);
  ASSERT_NE(own, nullptr);
  CloseFileHandle(own);
  EXPECT_FALSE(WriteFileHandle(own, {Bytes("x")})) << "a closed handle";
  EXPECT_FALSE(WriteFileHandle(nullptr, {Bytes("x")}));

  HANDLE readOnly = OpenFileHandle(path, 1);
  ASSERT_NE(readOnly, nullptr);
  EXPECT_FALSE(WriteFileHandle(readOnly, {Bytes("x")})) << "a write error";
  CloseFileHandle(readOnly);
  EXPECT_EQ(ReadFileBytes(path), "");
}

constexpr DWORD kNewFileMarks = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY;

// Whether the file system of `folder` keeps the temporary attribute (NTFS does; FAT and
// Wine drop it).
bool KeepsTemporaryMark(const TempFolder& folder) {
  const std::wstring probe = folder / L"probe";
  HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  const bool kept = GetFileAttributesW(probe.c_str()) & FILE_ATTRIBUTE_TEMPORARY;
  DeleteFileW(probe.c_str());
  return kept;
}

// The new file of a job that never ended (killed, or the machine switched off) stays behind,
// with decrypted data in it perhaps: the next replace in that folder removes it. Only a file
// that is provably one: a temporary name and the marks that the new file bears from its
// creation (as far as the file system keeps them). A user's file of such a name, and the
// file a running job is writing (it holds its own without sharing), stay.
TEST_F(FileServicesTest, AReplaceRemovesOnlyTheNewFilesOfJobsThatNeverEnded) {
  const bool temporaryKept = KeepsTemporaryMark(folder);
  struct Case {
    const wchar_t* name;
    DWORD attributes;
    bool removed;
  };
  const Case cases[] = {
      {L"~vsb0badf00d.tmp", kNewFileMarks, true},
      {L"~vsb0badf00e.tmp", kNewFileMarks | FILE_ATTRIBUTE_ARCHIVE, true},
      {L"~vsb12345678.tmp", FILE_ATTRIBUTE_NORMAL, false},  // the user's own
      {L"~vsb12345679.tmp", FILE_ATTRIBUTE_HIDDEN, !temporaryKept},
      {L"~vsb1234567a.tmp", FILE_ATTRIBUTE_TEMPORARY, false},
      {L"~vsb1234567b.tmp", kNewFileMarks | FILE_ATTRIBUTE_READONLY, false},
      {L"~vsb1234.tmp", kNewFileMarks, false},
      {L"~vsbzzzzzzzz.tmp", kNewFileMarks, false},
      {L"~vsb0badf00d.tmp.txt", kNewFileMarks, false},
      {L"笔记.tmp", kNewFileMarks, false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteFileBytes(folder / c.name, "left or kept"));
    ASSERT_TRUE(SetFileAttributesW((folder / c.name).c_str(), c.attributes));
  }
  const std::wstring running = folder / L"~vsbabcdef01.tmp";
  ASSERT_TRUE(WriteFileBytes(running, "a running job's"));
  ASSERT_TRUE(SetFileAttributesW(running.c_str(), kNewFileMarks));
  {
    HeldOpen held(running);
    ASSERT_TRUE(held.ok());
    EXPECT_TRUE(WriteWholeFile(folder / L"target.bin", ByteView(Bytes("new"))));
  }
  for (const Case& c : cases) {
    EXPECT_EQ(vossbar::FileExists(folder / c.name), !c.removed) << ::testing::PrintToString(c.name);
  }
  EXPECT_EQ(ReadFileBytes(running), "a running job's");
  EXPECT_EQ(ReadFileBytes(folder / L"target.bin"), "new");
  for (const Case& c : cases) SetFileAttributesW((folder / c.name).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A job's own target and input are never taken for leftovers, whatever their name and marks,
// and a cancelled job leaves its target as it was.
TEST_F(FileServicesTest, AJobsOwnTargetAndInputAreNeverTakenForLeftovers) {
  for (const DWORD attributes : {DWORD{FILE_ATTRIBUTE_NORMAL}, kNewFileMarks}) {
    SCOPED_TRACE(attributes);
    const std::wstring input = folder / L"~vsb11111111.tmp";
    const std::wstring target = folder / L"~vsb22222222.tmp";
    ASSERT_TRUE(WriteFileBytes(input, "the input"));
    ASSERT_TRUE(WriteFileBytes(target, "the target as it was"));
    ASSERT_TRUE(SetFileAttributesW(input.c_str(), attributes));
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), attributes));

    JobProgress cancelled;
    cancelled.Cancel();
    const JobOutcome outcome =
        CarryOutFileJob({JobAction::Encrypt, input, target, Rc4, L"pw"}, &cancelled);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(ReadFileBytes(target), "the target as it was") << "the target of a cancelled job";
    EXPECT_EQ(ReadFileBytes(input), "the input");

    const std::wstring other = folder / L"other.vsb";
    EXPECT_TRUE(CarryOutFileJob({JobAction::Encrypt, input, other, Rc4, L"pw"}).written);
    EXPECT_EQ(ReadFileBytes(input), "the input") << "the input of a job into its own folder";
    for (const std::wstring& path : {input, target, other}) {
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(path.c_str());
    }
  }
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
