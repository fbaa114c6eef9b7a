#include "jobs/file_facts.h"
#include "jobs/replacement_file.h"

#include <gtest/gtest.h>

#include "jobs/file_job.h"
#include <algorithm>
#include <optional>

#include "tests/jobs/test_files.h"
#include "tests/support/app_driver.h"

namespace vossbar::testing {
namespace {

class ReplacementFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(folder.path().empty()); }
  TempFolder folder{L"vossbar-files"};
};

TEST_F(ReplacementFileTest, RelativePathsReferToTheCurrentDirectory) {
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

TEST_F(ReplacementFileTest, AReplacementLeavesExactlyTheNewBytes) {
  ASSERT_TRUE(WriteFileBytes(folder / L"out.bin", std::string(1000, 'x')));
  EXPECT_TRUE(ReplaceWith(folder / L"out.bin", "short"));
  EXPECT_EQ(ReadFileBytes(folder / L"out.bin"), "short");
  EXPECT_TRUE(ReplaceWith(folder / L"none.bin", ""));
  EXPECT_EQ(QueryFullFileSize(folder / L"none.bin"), 0u);
  EXPECT_EQ(folder.Names(), (std::vector<std::wstring>{L"none.bin", L"out.bin"}))
      << "no temporary file stays";
}

TEST_F(ReplacementFileTest, AReplacementOfItsOwnSourceReplacesIt) {
  ASSERT_TRUE(WriteFileBytes(folder / L"same.bin", "original content"));
  std::string data = ReadFileBytes(folder / L"same.bin");
  std::reverse(data.begin(), data.end());
  EXPECT_TRUE(ReplaceWith(folder / L"same.bin", data));
  EXPECT_EQ(ReadFileBytes(folder / L"same.bin"), "tnetnoc lanigiro");
}

// Every failure leaves the folder exactly as it was: the target untouched, nothing new.
TEST_F(ReplacementFileTest, FailedWritesChangeNothing) {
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

TEST_F(ReplacementFileTest, FullSizeQuery) {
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

TEST_F(ReplacementFileTest, FullSizeOfFilesBeyondFourGibibytes) {
  const std::uint64_t size = (std::uint64_t{1} << 32) + 100;
  ASSERT_TRUE(MakeSparseFile(folder / L"huge.bin", size));
  EXPECT_EQ(QueryFullFileSize(folder / L"huge.bin"), size);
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
TEST_F(ReplacementFileTest, AReplaceRemovesOnlyTheNewFilesOfJobsThatNeverEnded) {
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
    EXPECT_TRUE(ReplaceWith(folder / L"target.bin", "new"));
  }
  for (const Case& c : cases) {
    EXPECT_EQ(FileExists(folder / c.name), !c.removed) << ::testing::PrintToString(c.name);
  }
  EXPECT_EQ(ReadFileBytes(running), "a running job's");
  EXPECT_EQ(ReadFileBytes(folder / L"target.bin"), "new");
  for (const Case& c : cases) SetFileAttributesW((folder / c.name).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A job's own target and input are never taken for leftovers, whatever their name and marks,
// and a cancelled job leaves its target as it was.
TEST_F(ReplacementFileTest, AJobsOwnTargetAndInputAreNeverTakenForLeftovers) {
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
    const JobResult result =
        CarryOutFileJob({JobAction::Encrypt, input, target, CipherMethod::Rc4, L"pw"}, &cancelled);
    EXPECT_EQ(result.end, JobEnd::Cancelled);
    EXPECT_EQ(ReadFileBytes(target), "the target as it was") << "the target of a cancelled job";
    EXPECT_EQ(ReadFileBytes(input), "the input");

    const std::wstring other = folder / L"other.vsb";
    EXPECT_TRUE(CarryOutFileJob({JobAction::Encrypt, input, other, CipherMethod::Rc4, L"pw"}).written());
    EXPECT_EQ(ReadFileBytes(input), "the input") << "the input of a job into its own folder";
    for (const std::wstring& path : {input, target, other}) {
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(path.c_str());
    }
  }
}

// While it is written the new file is hidden from the user; in the target's place it is a
// file like any other.
TEST_F(ReplacementFileTest, TheNewFileIsHiddenUntilItTakesTheTargetsPlace) {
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

// The values under the notes' key while a job's new file exists.
DWORD NotesNow() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\vossbar running jobs", 0, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS) {
    return 0;
  }
  DWORD values = 0;
  RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                   nullptr, nullptr, nullptr);
  RegCloseKey(key);
  return values;
}

// A job notes its folder only under a key held in memory: a lasting key of that name, which
// some other program made, would put the note on the disk, and is never written to.
TEST_F(ReplacementFileTest, TheJobFolderNoteGoesOnlyIntoAVolatileKey) {
  const struct {
    const char* what;
    DWORD keyOptions;  // of a key made before the job; ~0: none there
    DWORD notesDuringTheJob;
  } cases[] = {
      {"no key yet", ~DWORD{0}, 1},
      {"a volatile key", REG_OPTION_VOLATILE, 1},
      {"a lasting key", REG_OPTION_NON_VOLATILE, 0},
  };
  const wchar_t* const kKey = L"Software\\vossbar running jobs";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
    if (c.keyOptions != ~DWORD{0}) {
      HKEY made = nullptr;
      ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, c.keyOptions, KEY_ALL_ACCESS,
                                nullptr, &made, nullptr),
                ERROR_SUCCESS);
      RegCloseKey(made);
    }
    {
      ReplacementFile replacement(folder / L"target.bin");
      ASSERT_TRUE(replacement.ok());
      EXPECT_EQ(NotesNow(), c.notesDuringTheJob);
    }
    EXPECT_EQ(NotesNow(), 0u) << "the note goes with the job";
  }
  RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
}

}  // namespace
}  // namespace vossbar::testing
