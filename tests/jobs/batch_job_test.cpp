#include "jobs/batch_job.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "jobs/file_facts.h"
#include "jobs/gbk_text.h"
#include "jobs/paths.h"
#include "jobs/temp_file.h"
#include "tests/jobs/test_files.h"
#include "tests/support/app_driver.h"
#include "tests/support/linux_side.h"

namespace vossbar::testing {
namespace {

// TempFolder removes its own files; a batch's fixture has folders in folders.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(ExtendedPath(folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring path = ExtendedPath(folder + L"\\" + name);
    const bool link = found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !link) RemoveTree(path);
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!DeleteFileW(path.c_str())) RemoveDirectoryW(path.c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

class BatchJobTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(root.path().empty()); }
  void TearDown() override { RemoveTree(root.path()); }

  std::wstring Folder(const std::wstring& relative) {
    const std::wstring path = root / relative;
    CreateDirectoryW(ExtendedPath(path).c_str(), nullptr);
    return path;
  }
  // Made by its exact name (trailing dots and spaces kept), past 260 characters too.
  std::wstring File(const std::wstring& relative, const std::string& bytes) {
    const std::wstring path = root / relative;
    EXPECT_TRUE(WriteFileBytes(ExtendedPath(path), bytes)) << ::testing::PrintToString(path);
    return path;
  }
  static std::string Read(const std::wstring& path) { return ReadFileBytes(ExtendedPath(path)); }
  // What the program's formats make of `data` under the batch's password.
  static std::string Encrypted(CipherMethod method, const std::string& data) {
    const ByteString file = reference::Encrypt(Bytes(data), *ToGbk(L"密码"), method);
    return std::string(file.begin(), file.end());
  }
  BatchJob Batch(JobAction action, CipherMethod method, const std::wstring& password = L"密码") {
    BatchJob batch;
    batch.job.action = action;
    batch.job.method = method;
    batch.job.password = password;
    return batch;
  }
  // Lists and checks `chosen`, then carries out what passed.
  static bool Run(BatchJob& batch, const std::vector<std::wstring>& chosen) {
    JobProgress listing, running;
    if (!PrepareBatch(batch, chosen, listing)) return false;
    CarryOutBatch(batch, running);
    return true;
  }
  // Carries out the batch and cancels it once its second file is under way; cancelled at the
  // deadline too, so that a batch that never reaches its second file ends. False then.
  static bool CarryOutCancellingInTheSecondFile(BatchJob& batch, JobProgress& running) {
    bool secondUnderWay = false;
    std::thread watcher([&] {
      secondUnderWay =
          PollUntil(kWaitMs, [&] { return running.FileNumber() >= 2 && running.Done() > 5; }, 1);
      running.Cancel();
    });
    CarryOutBatch(batch, running);
    watcher.join();
    return secondUnderWay;
  }
  // Lists and checks `chosen`, then carries out what passed, `atOnce` files' jobs at once.
  static bool RunAtOnce(BatchJob& batch, const std::vector<std::wstring>& chosen, std::size_t atOnce) {
    JobProgress listing, running;
    if (!PrepareBatch(batch, chosen, listing)) return false;
    CarryOutBatch(batch, running, atOnce);
    return true;
  }
  // The new files of jobs anywhere below `folder`: none may stay once a batch has ended.
  static std::vector<std::wstring> NewFilesBelow(const std::wstring& folder) {
    std::vector<std::wstring> found;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(ExtendedPath(folder + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return found;
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        for (const std::wstring& below : NewFilesBelow(folder + L"\\" + name)) found.push_back(below);
      } else if (IsTempName(name)) {
        found.push_back(folder + L"\\" + name);
      }
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return found;
  }
  static std::vector<std::wstring> Inputs(const BatchJob& batch) {
    std::vector<std::wstring> inputs;
    for (const BatchFile& file : batch.files) inputs.push_back(file.input);
    return inputs;
  }
  static const BatchFile* Find(const BatchJob& batch, const std::wstring& input) {
    for (const BatchFile& file : batch.files) {
      if (file.input == input) return &file;
    }
    return nullptr;
  }

  TempFolder root{L"vossbar-batch"};
};

// A tree as users keep one: nested folders with Chinese names, earlier outputs among the
// documents, and a temporary file a job left behind.
TEST_F(BatchJobTest, AFolderStandsForItsFilesByTheActionsRules) {
  Folder(L"文档");
  Folder(L"文档\\子 文件夹");
  Folder(L"文档\\子 文件夹\\更深");
  const std::wstring report = File(L"文档\\报告.doc", "r");
  const std::wstring old = File(L"文档\\旧.doc.vsb", "12345678");
  File(L"文档\\~vsb0badf00d.tmp", "t");
  const std::wstring budget = File(L"文档\\子 文件夹\\预算.xls", "b");
  const std::wstring deep = File(L"文档\\子 文件夹\\更深\\照片.jpg", "p");
  const std::wstring deepOld = File(L"文档\\子 文件夹\\更深\\照片.jpg.vsb", "12345678");
  const std::wstring alone = File(L"单独.vsb", "12345678");

  BatchJob encrypt = Batch(JobAction::Encrypt, CipherMethod::Rc4);
  JobProgress progress;
  // A .vsb chosen on its own is taken; a file named twice (itself and in its folder) once.
  ASSERT_TRUE(PrepareBatch(encrypt, {root / L"文档", alone, report}, progress));
  EXPECT_EQ(Inputs(encrypt), (std::vector<std::wstring>{report, budget, deep, alone}));
  EXPECT_EQ(encrypt.skippedEncrypted, 2u);
  EXPECT_EQ(progress.Total(), 4u);

  BatchJob decrypt = Batch(JobAction::Decrypt, CipherMethod::Rc4);
  ASSERT_TRUE(PrepareBatch(decrypt, {root / L"文档"}, progress));
  EXPECT_EQ(Inputs(decrypt), (std::vector<std::wstring>{old, deepOld}));
  EXPECT_EQ(decrypt.skippedEncrypted, 0u);
}

// A link back up the tree would make the walk endless, or bring another tree's files along.
TEST_F(BatchJobTest, ReparsePointsAreNotFollowed) {
  using CreateLink = BOOLEAN(WINAPI*)(LPCWSTR, LPCWSTR, DWORD);
  const auto create = reinterpret_cast<CreateLink>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CreateSymbolicLinkW"));
  const std::wstring top = Folder(L"树");
  const std::wstring inside = File(L"树\\甲.txt", "a");
  if (!create || !create((top + L"\\回环").c_str(), top.c_str(), 1 /* a folder */)) {
    GTEST_SKIP() << "no symbolic links here";
  }
  ASSERT_NE(GetFileAttributesW((top + L"\\回环").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  BatchJob batch = Batch(JobAction::Encrypt, CipherMethod::Des);
  JobProgress progress;
  ASSERT_TRUE(PrepareBatch(batch, {top}, progress));
  EXPECT_EQ(Inputs(batch), std::vector<std::wstring>{inside});
}

// Each output is what the one-file job of the same input writes; into a folder or beside.
TEST_F(BatchJobTest, WritesTheSameBytesAsOneFileJobs) {
  const std::string first = "第一个文件的内容", second(10000, 'x');
  const std::vector<std::wstring> inputs = {File(L"一.txt", first), File(L"二.bin", second)};
  const std::wstring out = Folder(L"输出");
  const std::wstring single = Folder(L"单个");
  for (CipherMethod method : {CipherMethod::Des, CipherMethod::Rc4}) {
    BatchJob batch = Batch(JobAction::Encrypt, method);
    batch.outputFolder = out;
    ASSERT_TRUE(Run(batch, inputs));
    for (const BatchFile& file : batch.files) {
      ASSERT_EQ(file.state, BatchFileState::Written) << ::testing::PrintToString(file.input);
      const std::wstring alone = single + L"\\one.vsb";
      ASSERT_TRUE(CarryOutFileJob({JobAction::Encrypt, file.input, alone, method, L"密码"}).written());
      EXPECT_EQ(ReadFileBytes(file.output), ReadFileBytes(alone));
    }
    EXPECT_EQ(batch.files[0].output, out + L"\\一.txt.vsb");

    // Back again beside the encrypted files: the .vsb comes off.
    BatchJob back = Batch(JobAction::Decrypt, method);
    ASSERT_TRUE(Run(back, {out}));
    ASSERT_EQ(back.files.size(), 2u);
    EXPECT_EQ(ReadFileBytes(out + L"\\一.txt"), first);
    EXPECT_EQ(ReadFileBytes(out + L"\\二.bin"), second);
    DeleteFileW((out + L"\\一.txt").c_str());
    DeleteFileW((out + L"\\二.bin").c_str());
  }
}

// A batch cleans its output folders of what killed jobs left there, as one-file jobs do, but
// a file of the batch itself is never taken for a leftover, whatever its name and marks: here
// an input chosen on its own (encrypting) and the existing target of a file that its checks
// refused (decrypting), each in a folder where another file of the batch is done first.
TEST_F(BatchJobTest, LeftoversInEveryOutputFolderGoButNotTheBatchsOwnFiles) {
  struct Case {
    JobAction action;
    const wchar_t* ownName;  // in folder a, with the marks of a new file of ours
  };
  const Case cases[] = {
      {JobAction::Encrypt, L"~vsb11111111.tmp"},  // an input
      {JobAction::Decrypt, L"~vsb22222222.tmp"},  // the target of ~vsb22222222.tmp.vsb
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action == JobAction::Encrypt ? "encrypting" : "decrypting");
    const std::wstring a = Folder(L"a"), b = Folder(L"b");
    std::vector<std::wstring> chosen = {a, b};
    if (c.action == JobAction::Encrypt) {
      File(L"a\\first.txt", "done first in a");
      File(L"b\\second.txt", "done in b");
      chosen.push_back(File(std::wstring(L"a\\") + c.ownName, "the user's input"));
    } else {
      for (const wchar_t* name : {L"a\\first", L"b\\second"}) {
        const std::wstring plain = File(name, "plain");
        ASSERT_TRUE(CarryOutFileJob({JobAction::Encrypt, plain, plain + L".vsb", CipherMethod::Des, L"密码"})
                        .written());
        DeleteFileW(plain.c_str());
      }
      File(std::wstring(L"a\\") + c.ownName + L".vsb", "no DES file");  // refused by its checks
      File(std::wstring(L"a\\") + c.ownName, "the user's file");
    }
    const std::wstring own = a + L"\\" + c.ownName;
    ASSERT_TRUE(SetFileAttributesW(own.c_str(), kNewFileMarks));
    const std::wstring leftovers[] = {a + L"\\~vsb0badf00d.tmp", b + L"\\~vsb0badf00e.tmp"};
    for (const std::wstring& leftover : leftovers) {
      ASSERT_TRUE(WriteFileBytes(leftover, "a killed job's"));
      ASSERT_TRUE(SetFileAttributesW(leftover.c_str(), kNewFileMarks));
    }

    BatchJob batch = Batch(c.action, CipherMethod::Des);
    ASSERT_TRUE(Run(batch, chosen));
    const BatchCounts counts = CountBatch(batch);
    EXPECT_EQ(counts.written, c.action == JobAction::Encrypt ? 3u : 2u);
    for (const std::wstring& leftover : leftovers) {
      EXPECT_FALSE(FileExists(leftover)) << ::testing::PrintToString(leftover);
    }
    EXPECT_TRUE(FileExists(own));
    EXPECT_EQ(ReadFileBytes(own), c.action == JobAction::Encrypt ? "the user's input" : "the user's file");
    SetFileAttributesW(own.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveTree(a);
    RemoveTree(b);
    RemoveDirectoryW(a.c_str());
    RemoveDirectoryW(b.c_str());
  }
}

// What the checks find is known before the first byte is written; the other files are done.
TEST_F(BatchJobTest, FilesThatFailTheirChecksAreRecordedAndTheOthersDone) {
  const std::string plain = "plain text";
  const std::vector<std::wstring> plains = {File(L"a.txt", plain), File(L"b.txt", plain),
                                            File(L"c.txt", plain)};
  BatchJob make = Batch(JobAction::Encrypt, CipherMethod::Des);
  ASSERT_TRUE(Run(make, plains));
  const std::wstring rc4File = File(L"d.txt.vsb", "RC4 data");
  const std::wstring empty = File(L"e.txt.vsb", "");

  struct Case {
    const char* what;
    std::wstring input;
    JobEnd end;
  };
  const Case failing[] = {
      {"held by another program", root / L"b.txt.vsb", JobEnd::ReadFailed},
      {"not a DES file of this password", rc4File, JobEnd::NoDesFile},
      {"empty", empty, JobEnd::EmptyInput},
      {"missing", root / L"无.vsb", JobEnd::InputMissing},
  };
  HeldOpen held(root / L"b.txt.vsb");
  ASSERT_TRUE(held.ok());
  std::vector<std::wstring> chosen = {root / L"a.txt.vsb"};
  for (const Case& c : failing) chosen.push_back(c.input);
  chosen.push_back(root / L"c.txt.vsb");
  BatchJob batch = Batch(JobAction::Decrypt, CipherMethod::Des);
  DeleteFileW(plains[0].c_str());
  DeleteFileW(plains[2].c_str());
  ASSERT_TRUE(Run(batch, chosen));
  for (const Case& c : failing) {
    const BatchFile* file = Find(batch, c.input);
    ASSERT_NE(file, nullptr) << c.what;
    EXPECT_EQ(file->state, BatchFileState::Failed) << c.what;
    EXPECT_EQ(file->end, c.end) << c.what;
  }
  EXPECT_EQ(ReadFileBytes(plains[0]), plain);
  EXPECT_EQ(ReadFileBytes(plains[2]), plain);
  EXPECT_EQ(ReadFileBytes(plains[1]), plain) << "the held file's output stayed as it was";
  const BatchCounts counts = CountBatch(batch);
  EXPECT_EQ(counts.written, 2u);
  EXPECT_EQ(counts.failed, 4u);

  // By RC4, the DES files of this password are refused as such.
  BatchJob wrongMethod = Batch(JobAction::Decrypt, CipherMethod::Rc4);
  ASSERT_TRUE(Run(wrongMethod, {root / L"a.txt.vsb", rc4File}));
  EXPECT_EQ(wrongMethod.files[0].end, JobEnd::EncryptedByDes);
  EXPECT_EQ(wrongMethod.files[1].state, BatchFileState::Written);
}

// A file that passed its checks and fails while the batch runs (here its output is taken by
// another program in between) is recorded, and the next file is done.
TEST_F(BatchJobTest, AFileThatFailsWhileTheBatchRunsIsRecordedAndTheNextDone) {
  const std::wstring first = File(L"1.txt", "first"), second = File(L"2.txt", "second");
  File(L"1.txt.vsb", "earlier");
  BatchJob batch = Batch(JobAction::Encrypt, CipherMethod::Rc4);
  JobProgress listing, running;
  ASSERT_TRUE(PrepareBatch(batch, {first, second}, listing));
  ASSERT_EQ(batch.files[0].state, BatchFileState::Pending);
  HeldOpen held(root / L"1.txt.vsb");
  ASSERT_TRUE(held.ok());
  CarryOutBatch(batch, running);
  EXPECT_EQ(batch.files[0].state, BatchFileState::Failed);
  EXPECT_NE(batch.files[0].end, JobEnd::Written);
  EXPECT_EQ(batch.files[1].state, BatchFileState::Written);
  EXPECT_TRUE(FileExists(root / L"2.txt.vsb"));
}

// The user was asked about the outputs that existed when the batch was prepared, and only
// about those: a file that comes to another output afterwards (another program's, another
// copy of this one) is kept, whatever its name's case, and its input's file counted skipped.
TEST_F(BatchJobTest, AFileThatComesToAnOutputAfterThePreparationIsKept) {
  const std::wstring first = File(L"甲.txt", "first"), second = File(L"乙.txt", "second");
  BatchJob batch = Batch(JobAction::Encrypt, CipherMethod::Des);
  JobProgress listing, running;
  ASSERT_TRUE(PrepareBatch(batch, {first, second}, listing));
  ASSERT_TRUE(ExistingOutputs(batch).empty());
  File(L"甲.TXT.VSB", "come since");
  CarryOutBatch(batch, running);
  EXPECT_EQ(batch.files[0].state, BatchFileState::OutputAppeared);
  EXPECT_EQ(ReadFileBytes(root / L"甲.txt.vsb"), "come since");
  EXPECT_EQ(batch.files[1].state, BatchFileState::Written);
  for (const std::wstring& name : root.Names()) EXPECT_NE(name.substr(0, 4), L"~vsb") << name;

  // An output there when the batch is prepared is one the user is asked about.
  BatchJob again = Batch(JobAction::Encrypt, CipherMethod::Des);
  ASSERT_TRUE(PrepareBatch(again, {first, second}, listing));
  EXPECT_EQ(ExistingOutputs(again), (std::vector<std::size_t>{0, 1}));
}

TEST_F(BatchJobTest, ClashingOutputsAreRefusedBeforeAnythingIsWritten) {
  Folder(L"甲");
  Folder(L"乙");
  const std::wstring a = File(L"甲\\同名.txt", "a"), b = File(L"乙\\同名.txt", "b");
  const std::wstring original = File(L"报告.doc", "original"), encrypted = File(L"报告.doc.vsb", "12345678");
  const std::wstring out = Folder(L"出");
  BatchJob batch = Batch(JobAction::Encrypt, CipherMethod::Rc4);
  batch.outputFolder = out;
  ASSERT_TRUE(Run(batch, {a, b, original}));
  EXPECT_EQ(Find(batch, a)->state, BatchFileState::OutputClash);
  EXPECT_EQ(Find(batch, b)->state, BatchFileState::OutputClash);
  EXPECT_EQ(Find(batch, original)->state, BatchFileState::Written);
  EXPECT_FALSE(FileExists(out + L"\\同名.txt.vsb"));

  // Beside each other: encrypting 报告.doc would replace the chosen 报告.doc.vsb.
  BatchJob beside = Batch(JobAction::Encrypt, CipherMethod::Rc4);
  ASSERT_TRUE(Run(beside, {original, encrypted}));
  EXPECT_EQ(Find(beside, original)->state, BatchFileState::OutputClash);
  EXPECT_EQ(Find(beside, encrypted)->state, BatchFileState::Written);
  EXPECT_EQ(ReadFileBytes(encrypted), "12345678");
}

// Many small files, one failing among them: each of the others done once, its output the
// bytes of its own one-file job, and the count over the batch whole at the end, the failed
// file's share included.
TEST_F(BatchJobTest, ManySmallFilesAreEachDoneOnceAndCountedWhole) {
  constexpr int kFiles = 48;
  std::vector<std::wstring> inputs;
  std::uint64_t bytes = 0;
  for (int i = 0; i < kFiles; ++i) {
    const std::string content(100 + 37 * i, static_cast<char>('a' + i % 26));
    inputs.push_back(File(L"小" + std::to_wstring(i) + L".txt", content));
    bytes += content.size();
  }
  File(L"小7.txt.vsb", "an earlier output, held");
  BatchJob batch = Batch(JobAction::Encrypt, CipherMethod::Des);
  JobProgress listing, running;
  ASSERT_TRUE(PrepareBatch(batch, inputs, listing));
  const HeldOpen held(root / L"小7.txt.vsb");
  ASSERT_TRUE(held.ok());
  CarryOutBatch(batch, running);
  EXPECT_EQ(running.FileNumber(), static_cast<std::size_t>(kFiles));
  EXPECT_EQ(running.Done(), bytes);
  EXPECT_EQ(running.Total(), bytes);
  const std::wstring alone = Folder(L"单个") + L"\\one.vsb";
  for (int i = 0; i < kFiles; ++i) {
    const BatchFile& file = batch.files[i];
    if (i == 7) {
      EXPECT_EQ(file.state, BatchFileState::Failed);
      continue;
    }
    ASSERT_EQ(file.state, BatchFileState::Written) << ::testing::PrintToString(file.input);
    ASSERT_TRUE(CarryOutFileJob({JobAction::Encrypt, file.input, alone, CipherMethod::Des, L"密码"}).written());
    EXPECT_EQ(ReadFileBytes(file.output), ReadFileBytes(alone)) << ::testing::PrintToString(file.input);
  }
  for (const std::wstring& name : root.Names()) EXPECT_NE(name.substr(0, 4), L"~vsb") << name;
}

// A batch that deletes its originals counts each file twice, its pass and its read-back, in
// its total and in what it has done once every file has ended.
TEST_F(BatchJobTest, ABatchDeletingItsOriginalsCountsTheReadBacksToo) {
  std::vector<std::wstring> inputs;
  std::uint64_t bytes = 0;
  for (int i = 0; i < 6; ++i) {
    const std::string content(3000 + 1000 * i, static_cast<char>('k' + i));
    inputs.push_back(File(L"删" + std::to_wstring(i) + L".txt", content));
    bytes += content.size();
  }
  BatchJob batch = Batch(JobAction::Encrypt, CipherMethod::Des);
  batch.job.deleteOriginal = true;
  JobProgress listing, running;
  ASSERT_TRUE(PrepareBatch(batch, inputs, listing));
  CarryOutBatch(batch, running);
  EXPECT_EQ(running.Total(), 2 * bytes);
  EXPECT_EQ(running.Done(), 2 * bytes);
  for (const BatchFile& file : batch.files) {
    EXPECT_EQ(file.state, BatchFileState::Written);
    EXPECT_EQ(file.original, OriginalEnd::Deleted);
    EXPECT_FALSE(FileExists(file.input));
  }
}

// A batch of several files of gigabytes counts its bytes past 4 GiB: its total, and where
// each file starts within it. (Each input goes after the checks, so that every job ends at
// once and no gigabyte is written.)
TEST_F(BatchJobTest, ABatchOfLargeFilesCountsItsBytesPast4GiB) {
  constexpr std::uint64_t kSize = (std::uint64_t{1} << 31) + 3;
  ULARGE_INTEGER free = {};
  ASSERT_TRUE(GetDiskFreeSpaceExW(root.path().c_str(), &free, nullptr, nullptr));
  if (free.QuadPart < kSize + (std::uint64_t{1} << 30)) {
    GTEST_SKIP() << "the checks want room for one output of " << (kSize >> 20) << " MiB; the disk has "
                 << (free.QuadPart >> 20) << " MiB free";
  }
  std::vector<std::wstring> inputs;
  for (int i = 0; i < 3; ++i) {
    inputs.push_back(root / (L"大" + std::to_wstring(i) + L".bin"));
    ASSERT_TRUE(MakeSparseFile(inputs.back(), kSize));
  }
  BatchJob batch = Batch(JobAction::Encrypt, CipherMethod::Rc4);
  JobProgress listing, running;
  ASSERT_TRUE(PrepareBatch(batch, inputs, listing));
  for (const BatchFile& file : batch.files) ASSERT_EQ(file.state, BatchFileState::Pending);
  for (const std::wstring& input : inputs) ASSERT_TRUE(DeleteFileW(input.c_str()));
  CarryOutBatch(batch, running);
  EXPECT_EQ(running.Total(), 3 * kSize);
  EXPECT_EQ(running.Done(), 3 * kSize) << "the files before the last end, whatever they did";
  EXPECT_EQ(running.FileNumber(), 3u);
  for (const BatchFile& file : batch.files) EXPECT_EQ(file.end, JobEnd::InputMissing);
}

// A cancel while the second of three files runs: the first stays done, the second leaves
// nothing and its target as it was, the third never starts.
TEST_F(BatchJobTest, ACancelStopsTheFileUnderWayAndStartsNoOther) {
  const std::wstring first = File(L"1.txt", "first");
  const std::wstring big = root / L"2.bin";
  // Long enough for the watcher below to see it start, at any speed this test meets.
  ASSERT_TRUE(MakeSparseFile(big, 512ull << 20));
  const std::wstring third = File(L"3.txt", "third");
  const std::string earlier = "an earlier output";
  File(L"2.bin.vsb", earlier);
  BatchJob batch = Batch(JobAction::Encrypt, CipherMethod::Rc4);
  JobProgress listing, running;
  ASSERT_TRUE(PrepareBatch(batch, {first, big, third}, listing));
  ASSERT_TRUE(CarryOutCancellingInTheSecondFile(batch, running))
      << "the batch ended before its second file was seen under way";
  EXPECT_EQ(batch.files[0].state, BatchFileState::Written);
  EXPECT_EQ(batch.files[1].state, BatchFileState::NotStarted);
  EXPECT_EQ(batch.files[2].state, BatchFileState::NotStarted);
  EXPECT_EQ(ReadFileBytes(root / L"2.bin.vsb"), earlier);
  EXPECT_FALSE(FileExists(root / L"3.txt.vsb"));
  // No temporary file of the cancelled job is left.
  for (const std::wstring& name : root.Names()) EXPECT_NE(name.substr(0, 4), L"~vsb") << name;
}

// A batch that deletes its originals: each proven file's original goes, one held by another
// program stays and is counted; a cancel keeps the original of the file under way and of
// every file after it.
TEST_F(BatchJobTest, ABatchDeletesTheOriginalsOfItsProvenFilesOnly) {
  const std::wstring first = File(L"1.txt", "first");
  const std::wstring held = File(L"2.txt", "held");
  const std::wstring third = File(L"3.txt", "third");
  BatchJob batch = Batch(JobAction::Encrypt, CipherMethod::Des);
  batch.job.deleteOriginal = true;
  const UniqueHandle holder(CreateFileW(ExtendedPath(held).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(holder);
  ASSERT_TRUE(Run(batch, {first, held, third}));
  EXPECT_EQ(batch.files[0].original, OriginalEnd::Deleted);
  EXPECT_EQ(batch.files[1].original, OriginalEnd::Held);
  EXPECT_EQ(batch.files[2].original, OriginalEnd::Deleted);
  EXPECT_FALSE(FileExists(first));
  EXPECT_TRUE(FileExists(held));
  EXPECT_FALSE(FileExists(third));
  EXPECT_EQ(Read(root / L"2.txt.vsb"), Encrypted(CipherMethod::Des, "held"));
  const BatchCounts counts = CountBatch(batch);
  EXPECT_EQ(counts.written, 3u);
  EXPECT_EQ(counts.originalsDeleted, 2u);
  EXPECT_EQ(counts.originalsKept, 1u);
}

TEST_F(BatchJobTest, ACancelKeepsTheOriginalsOfTheFileUnderWayAndAfter) {
  const std::wstring first = File(L"1.txt", "first");
  const std::wstring big = root / L"2.bin";
  ASSERT_TRUE(MakeSparseFile(big, 512ull << 20));
  const std::wstring third = File(L"3.txt", "third");
  BatchJob batch = Batch(JobAction::Encrypt, CipherMethod::Rc4);
  batch.job.deleteOriginal = true;
  JobProgress listing, running;
  ASSERT_TRUE(PrepareBatch(batch, {first, big, third}, listing));
  ASSERT_TRUE(CarryOutCancellingInTheSecondFile(batch, running))
      << "the batch ended before its second file was seen under way";
  EXPECT_EQ(batch.files[0].original, OriginalEnd::Deleted);
  EXPECT_FALSE(FileExists(first));
  EXPECT_TRUE(FileExists(big));
  EXPECT_TRUE(FileExists(third));
  EXPECT_EQ(CountBatch(batch).originalsDeleted, 1u);
  EXPECT_EQ(CountBatch(batch).originalsKept, 0u);
}

// The private memory of this process and its handles, as the system counts them.
// Names from a share, an archive or the Linux side: the Win32 layer would take "a." and
// "b " for "a" and "b", and encrypt one file's bytes under another's name.
TEST_F(BatchJobTest, EveryNameIsTheFileOfThatExactName) {
  const std::wstring top = Folder(L"名字");
  File(L"名字\\a", "plain a");
  File(L"名字\\a.", "dotted a");
  File(L"名字\\b ", "spaced b");
  Folder(L"名字\\x.");
  File(L"名字\\x.\\c.", "inside x.");
  BatchJob encrypt = Batch(JobAction::Encrypt, CipherMethod::Rc4);
  ASSERT_TRUE(Run(encrypt, {top}));
  const struct {
    const wchar_t* input;
    const char* bytes;
  } cases[] = {{L"a", "plain a"}, {L"a.", "dotted a"}, {L"b ", "spaced b"}, {L"x.\\c.", "inside x."}};
  ASSERT_EQ(encrypt.files.size(), std::size(cases));
  for (const auto& c : cases) {
    const BatchFile* file = Find(encrypt, top + L"\\" + c.input);
    ASSERT_NE(file, nullptr) << ::testing::PrintToString(std::wstring(c.input));
    EXPECT_EQ(file->state, BatchFileState::Written) << ::testing::PrintToString(std::wstring(c.input));
    EXPECT_EQ(file->place, c.input);
    EXPECT_EQ(Read(file->output), Encrypted(CipherMethod::Rc4, c.bytes))
        << ::testing::PrintToString(std::wstring(c.input));
  }

  // And back, from the .vsb files alone, each to the name it came from.
  for (const auto& c : cases) DeleteFileW(ExtendedPath(top + L"\\" + c.input).c_str());
  BatchJob decrypt = Batch(JobAction::Decrypt, CipherMethod::Rc4);
  ASSERT_TRUE(Run(decrypt, {top}));
  EXPECT_EQ(CountBatch(decrypt).written, std::size(cases));
  for (const auto& c : cases) EXPECT_EQ(Read(top + L"\\" + c.input), c.bytes);
}

// Past 260 characters the plain form stops on Windows; the extended form goes on.
TEST_F(BatchJobTest, ATreeDeeperThanTwoHundredAndSixtyCharacters) {
  std::wstring relative = L"深";
  Folder(relative);
  while ((root / relative).size() < 300) {
    relative += L"\\很长的文件夹名字很长的文件夹名字";
    Folder(relative);
  }
  File(relative + L"\\底.txt", "deep");
  BatchJob batch = Batch(JobAction::Encrypt, CipherMethod::Des);
  ASSERT_TRUE(Run(batch, {root / L"深"}));
  ASSERT_EQ(batch.files.size(), 1u);
  EXPECT_EQ(batch.files[0].state, BatchFileState::Written);
  EXPECT_EQ(Read(root / relative + L"\\底.txt.vsb"), Encrypted(CipherMethod::Des, "deep"));
}

// The same file under another spelling is the same file: its output is no new file, and a
// file named twice is done once.
TEST_F(BatchJobTest, FilesAreToldApartByWhatTheyAreNotHowTheyAreSpelled) {
  const std::wstring original = File(L"一个相当长的文件名字.txt", "original");
  const std::wstring encrypted = File(L"一个相当长的文件名字.txt.vsb", "the user's own .vsb file");
  wchar_t shortName[MAX_PATH] = {};
  ASSERT_NE(GetShortPathNameW(encrypted.c_str(), shortName, MAX_PATH), 0u);
  ASSERT_NE(std::wstring(shortName), encrypted);
  const struct {
    const char* what;
    std::wstring spelling;
  } spellings[] = {{"8.3 short name", shortName}, {"extended form", L"\\\\?\\" + encrypted}};
  for (const auto& c : spellings) {
    BatchJob batch = Batch(JobAction::Encrypt, CipherMethod::Des);
    ASSERT_TRUE(Run(batch, {original, c.spelling, encrypted})) << c.what;
    ASSERT_EQ(batch.files.size(), 2u) << c.what << ": the .vsb file named twice is one file";
    EXPECT_EQ(batch.files[0].state, BatchFileState::OutputClash) << c.what;
    EXPECT_EQ(batch.files[1].input, encrypted) << c.what << ": named by its long, plain name";
    EXPECT_EQ(Read(encrypted), "the user's own .vsb file") << c.what;
    DeleteFileW((encrypted + L".vsb").c_str());
  }
}

// A folder of the Linux side (or a share's) may hold names that differ only in case.
TEST_F(BatchJobTest, NamesThatDifferOnlyInCaseAreTwoFiles) {
  const std::wstring top = Folder(L"大小写");
  ASSERT_TRUE(RunShellInFolder(top, "printf upper > Ab.txt && printf lower > ab.txt",
                               [&] { return FileExists(top + L"\\ab.txt") && root.Names().size() == 1; }));
  BatchJob batch = Batch(JobAction::Encrypt, CipherMethod::Des);
  ASSERT_TRUE(PollUntil(kWaitMs, [&] {
    JobProgress listing;
    return PrepareBatch(batch, {top}, listing) && batch.files.size() == 2;
  }, 1)) << batch.files.size();
  std::vector<std::wstring> places;
  for (const BatchFile& file : batch.files) places.push_back(file.place);
  EXPECT_EQ(places, (std::vector<std::wstring>{L"Ab.txt", L"ab.txt"}));
  // Their outputs would be one file where names are compared without case: neither is written.
  EXPECT_EQ(CountBatch(batch).failed, 2u);
}

// A folder whose listing fails (here a name of the Linux side that no Windows path can
// spell) is a failure of the batch, not a silent gap in it.
TEST_F(BatchJobTest, AFolderThatCannotBeListedIsAFailureOfTheBatch) {
  const std::wstring top = Folder(L"列不出");
  File(L"列不出\\好.txt", "fine");
  ASSERT_TRUE(RunShellInFolder(top, "mkdir 'x\\y' && printf lost > 'x\\y/f.txt'", [&] {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((top + L"\\x*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
  }));
  BatchJob batch = Batch(JobAction::Encrypt, CipherMethod::Des);
  ASSERT_TRUE(Run(batch, {top}));
  ASSERT_EQ(batch.unlisted.size(), 1u);
  EXPECT_EQ(batch.unlisted[0].place, L"x\\y\\");
  const BatchCounts counts = CountBatch(batch);
  EXPECT_EQ(counts.written, 1u);
  EXPECT_EQ(counts.failed, 1u);
}

// Into an output folder each chosen folder goes with its name and its tree, so that the same
// names in two subfolders are no clash; a folder is made only where a file is written.
TEST_F(BatchJobTest, TheTreeIsKeptBelowTheOutputFolder) {
  Folder(L"资料");
  Folder(L"资料\\2024");
  Folder(L"资料\\2025");
  Folder(L"资料\\空的");
  File(L"资料\\2024\\报告.doc", "2024");
  File(L"资料\\2025\\报告.doc", "2025");
  File(L"资料\\空的\\零.txt", "");
  const std::wstring alone = File(L"单独.txt", "alone");
  const std::wstring out = Folder(L"出");
  BatchJob batch = Batch(JobAction::Encrypt, CipherMethod::Rc4);
  batch.outputFolder = out;
  ASSERT_TRUE(Run(batch, {root / L"资料", alone}));
  const BatchCounts counts = CountBatch(batch);
  EXPECT_EQ(counts.written, 3u);
  EXPECT_EQ(counts.failed, 1u);  // the empty file
  EXPECT_EQ(Read(out + L"\\资料\\2024\\报告.doc.vsb"), Encrypted(CipherMethod::Rc4, "2024"));
  EXPECT_EQ(Read(out + L"\\资料\\2025\\报告.doc.vsb"), Encrypted(CipherMethod::Rc4, "2025"));
  EXPECT_EQ(Read(out + L"\\单独.txt.vsb"), Encrypted(CipherMethod::Rc4, "alone"));
  EXPECT_FALSE(IsFolder(out + L"\\资料\\空的"));
  // Several chosen: a place begins with its chosen folder's name.
  std::vector<std::wstring> places, outputPlaces;
  for (const BatchFile& file : batch.files) {
    places.push_back(file.place);
    outputPlaces.push_back(file.outputPlace);
  }
  EXPECT_EQ(places, (std::vector<std::wstring>{L"资料\\2024\\报告.doc", L"资料\\2025\\报告.doc",
                                               L"资料\\空的\\零.txt", L"单独.txt"}));
  EXPECT_EQ(outputPlaces[0], L"资料\\2024\\报告.doc.vsb");

  // Decrypted into another folder: the tree again, from the output folder's own tree.
  const std::wstring back = Folder(L"回");
  BatchJob decrypt = Batch(JobAction::Decrypt, CipherMethod::Rc4);
  decrypt.outputFolder = back;
  ASSERT_TRUE(Run(decrypt, {out + L"\\资料"}));
  EXPECT_EQ(CountBatch(decrypt).written, 2u);
  EXPECT_EQ(Read(back + L"\\资料\\2025\\报告.doc"), "2025");
  EXPECT_EQ(decrypt.files[0].place, L"2024\\报告.doc.vsb");
}

// How many files' jobs a batch runs at once: one after another on one processor, and a file
// whose job spreads over the processors by itself always alone; the others share them, within
// the bound whatever the processors.
TEST(FileJobsAtOnce, ShareTheProcessorsOnlyBetweenFilesWhoseJobsKeepToOneThread) {
  constexpr std::uint64_t kMiB = 1 << 20;
  const struct {
    JobAction action;
    CipherMethod method;
    std::uint64_t size;
    std::size_t processors;
    std::size_t atOnce;
  } cases[] = {
      {JobAction::Encrypt, CipherMethod::Des, 4096, 1, 1},
      {JobAction::Encrypt, CipherMethod::Rc4, 4096, 1, 1},
      {JobAction::Encrypt, CipherMethod::Des, 4096, 2, 2},
      {JobAction::Encrypt, CipherMethod::Des, 4096, 15, 15},
      {JobAction::Encrypt, CipherMethod::Des, 4096, 64, 16},
      // A DES frame of 1 MiB is shared among the job's threads: 1 MiB - 8 bytes of data make
      // one, with its length field and fill.
      {JobAction::Encrypt, CipherMethod::Des, kMiB - 16, 15, 15},
      {JobAction::Encrypt, CipherMethod::Des, kMiB - 8, 15, 1},
      {JobAction::Decrypt, CipherMethod::Des, kMiB - 8, 15, 15},
      {JobAction::Decrypt, CipherMethod::Des, kMiB, 15, 1},
      {JobAction::Encrypt, CipherMethod::Des, 256 * kMiB, 15, 1},
      // RC4's pipeline takes a second thread past its first piece of 2 MiB.
      {JobAction::Encrypt, CipherMethod::Rc4, 2 * kMiB, 15, 15},
      {JobAction::Encrypt, CipherMethod::Rc4, 2 * kMiB + 1, 15, 1},
      {JobAction::Decrypt, CipherMethod::Rc4, 5 * kMiB, 2, 1},
      {JobAction::Decrypt, CipherMethod::Rc4, 5 * kMiB, 1, 1},
  };
  for (const auto& c : cases) {
    FileJob job;
    job.action = c.action;
    job.method = c.method;
    EXPECT_EQ(FileJobsAtOnce(job, c.size, c.processors), c.atOnce)
        << (c.method == CipherMethod::Des ? "des " : "rc4 ") << (c.action == JobAction::Encrypt ? "enc " : "dec ")
        << c.size << " bytes on " << c.processors << " processors";
  }
}

// How a file of a batch ended: its state, its reason when it failed, its output's bytes.
struct Outcome {
  std::wstring place;
  BatchFileState state;
  JobEnd end;
  std::string output;
  bool operator==(const Outcome&) const = default;
  friend void PrintTo(const Outcome& o, std::ostream* os) {
    *os << ::testing::PrintToString(o.place) << ": state " << static_cast<int>(o.state) << ", end "
        << static_cast<int>(o.end) << ", " << o.output.size() << " bytes";
  }
};

// Several files' jobs at once end each file as one at a time does: its state, its reason and
// its bytes, in the batch's order. Among ordinary files, some into folders the batch makes:
// a file gone since its checks, an input and an output that another program holds, two
// outputs that clash and a file that comes to an output meanwhile.
TEST_F(BatchJobTest, SeveralJobsAtOnceEndEachFileAsOneAtATime) {
  auto outcomes = [&](std::size_t atOnce) {
    const std::wstring top = L"批" + std::to_wstring(atOnce);
    Folder(top);
    Folder(top + L"\\甲");
    Folder(top + L"\\甲\\子");
    Folder(top + L"\\乙");
    Folder(top + L"\\丙");
    const std::wstring out = Folder(top + L"\\出");
    Folder(top + L"\\出\\甲");
    for (int i = 0; i < 24; ++i) {
      const std::wstring name = (i % 3 == 0 ? L"甲\\子\\" : L"甲\\") + std::to_wstring(i) + L".txt";
      File(top + L"\\" + name, std::string(1 + 211 * i, static_cast<char>('a' + i)));
    }
    const std::wstring gone = File(top + L"\\甲\\去.txt", "gone since its checks");
    const std::wstring heldInput = File(top + L"\\甲\\锁入.txt", "held input");
    File(top + L"\\甲\\锁出.txt", "held output");
    File(top + L"\\甲\\来.txt", "an output comes");
    File(top + L"\\出\\甲\\锁出.txt.vsb", "earlier");
    const std::vector<std::wstring> chosen = {root / (top + L"\\甲"), File(top + L"\\乙\\同名.txt", "b"),
                                              File(top + L"\\丙\\同名.txt", "c")};
    BatchJob batch = Batch(JobAction::Encrypt, CipherMethod::Des);
    batch.outputFolder = out;
    JobProgress listing, running;
    EXPECT_TRUE(PrepareBatch(batch, chosen, listing));
    EXPECT_TRUE(DeleteFileW(gone.c_str()));
    File(top + L"\\出\\甲\\来.txt.vsb", "come since");
    {
      const HeldOpen inputHeld(heldInput);
      const HeldOpen outputHeld(out + L"\\甲\\锁出.txt.vsb");
      EXPECT_TRUE(inputHeld.ok() && outputHeld.ok());
      CarryOutBatch(batch, running, atOnce);
    }
    std::vector<Outcome> ends;
    for (const BatchFile& file : batch.files) {
      ends.push_back({file.place, file.state, file.state == BatchFileState::Failed ? file.end : JobEnd::Written,
                      Read(file.output)});
    }
    EXPECT_EQ(NewFilesBelow(root / top), std::vector<std::wstring>{}) << atOnce << " at once";
    return ends;
  };
  const std::vector<Outcome> oneAtATime = outcomes(1);
  const std::vector<Outcome> severalAtOnce = outcomes(8);
  ASSERT_EQ(severalAtOnce, oneAtATime);
  const std::map<std::wstring, Outcome> expected = {
      {L"甲\\去.txt", {L"甲\\去.txt", BatchFileState::Failed, JobEnd::InputMissing, ""}},
      {L"甲\\锁入.txt", {L"甲\\锁入.txt", BatchFileState::Failed, JobEnd::ReadFailed, ""}},
      {L"甲\\锁出.txt", {L"甲\\锁出.txt", BatchFileState::Failed, JobEnd::OutputHeld, "earlier"}},
      {L"甲\\来.txt", {L"甲\\来.txt", BatchFileState::OutputAppeared, JobEnd::Written, "come since"}},
      // Chosen on their own, each is its name.
      {L"同名.txt", {L"同名.txt", BatchFileState::OutputClash, JobEnd::Written, ""}},
  };
  std::size_t written = 0;
  for (const Outcome& outcome : severalAtOnce) {
    SCOPED_TRACE(::testing::PrintToString(outcome.place));
    const auto special = expected.find(outcome.place);
    if (special != expected.end()) {
      EXPECT_EQ(outcome, special->second);
      continue;
    }
    ASSERT_EQ(outcome.state, BatchFileState::Written);
    EXPECT_EQ(outcome.output, Encrypted(CipherMethod::Des, Read(root / (L"批8\\" + outcome.place))));
    ++written;
  }
  EXPECT_EQ(written, 24u);
}

// The other threads of this process, opened: the ones there are now.
std::vector<std::pair<DWORD, HANDLE>> OpenOtherThreads() {
  std::vector<std::pair<DWORD, HANDLE>> threads;
  const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry)) {
    if (entry.th32OwnerProcessID != GetCurrentProcessId() || entry.th32ThreadID == GetCurrentThreadId()) continue;
    if (HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, entry.th32ThreadID)) {
      threads.emplace_back(entry.th32ThreadID, thread);
    }
  }
  return threads;
}

// Every other thread of this process stopped while the object lives, so that what they share
// is seen as it stands. Meanwhile the caller touches only memory: a stopped thread may hold the
// heap, or a lock of the system's file calls. Threads opened beforehand (OpenOtherThreads) are
// stopped first, at once, and then any others: a look for threads takes a while.
class OtherThreadsStopped {
 public:
  explicit OtherThreadsStopped(std::vector<std::pair<DWORD, HANDLE>> opened = {}) : threads_(std::move(opened)) {
    for (const auto& [id, thread] : threads_) SuspendThread(thread);
    for (const auto& [id, thread] : OpenOtherThreads()) {
      if (std::any_of(threads_.begin(), threads_.end(), [&](const auto& known) { return known.first == id; })) {
        CloseHandle(thread);
        continue;
      }
      SuspendThread(thread);
      threads_.emplace_back(id, thread);
    }
    // SuspendThread only asks; reading a thread's registers waits until it has stopped.
    for (const auto& [id, thread] : threads_) {
      CONTEXT context = {};
      context.ContextFlags = CONTEXT_CONTROL;
      GetThreadContext(thread, &context);
    }
  }
  ~OtherThreadsStopped() {
    for (const auto& [id, thread] : threads_) {
      ResumeThread(thread);
      CloseHandle(thread);
    }
  }
  OtherThreadsStopped(const OtherThreadsStopped&) = delete;
  OtherThreadsStopped& operator=(const OtherThreadsStopped&) = delete;

 private:
  std::vector<std::pair<DWORD, HANDLE>> threads_;
};

// A cancel while several files' jobs are under way: a file whose job has not yet done its
// one piece then ends with nothing written, and so does every file after the latest started;
// what is written is whole, and no new file of any job stays behind. The jobs are stopped
// while the cancel is made, and the batch's count says how many files had done their piece.
TEST_F(BatchJobTest, ACancelWithSeveralJobsUnderWayWritesNothingForThem) {
  constexpr int kFiles = 600;
  constexpr std::uint64_t kSize = 4096;  // one piece of RC4's pass
  const std::wstring tree = Folder(L"取消");
  for (int i = 0; i < kFiles; ++i) {
    File(L"取消\\" + std::to_wstring(1000 + i) + L".txt", std::string(kSize, static_cast<char>(i)));
  }
  // Until the cancel meets two files before their piece: most often the first time. The stop
  // waits for a moment when that is so, since on a disk busy with other writes the jobs
  // spend nearly all their time in their flush, after their piece.
  for (int attempt = 1;; ++attempt) {
    SCOPED_TRACE(::testing::Message() << "attempt " << attempt);
    BatchJob batch = Batch(JobAction::Encrypt, CipherMethod::Rc4);
    JobProgress listing, running;
    ASSERT_TRUE(PrepareBatch(batch, {tree}, listing));
    std::size_t started = 0;
    std::uint64_t pieces = 0;
    std::thread watcher([&] {
      // The batch's eight jobs' threads are all there once a ninth file has started.
      PollUntil(kWaitMs, [&] { return running.FileNumber() >= 9; }, 1);
      std::vector<std::pair<DWORD, HANDLE>> threads = OpenOtherThreads();
      PollUntil(kWaitMs, [&] {
        const std::size_t latest = running.FileNumber();
        return latest >= 24 && latest >= running.Done() / kSize + 2;
      }, 1);
      const OtherThreadsStopped stopped(std::move(threads));
      started = running.FileNumber();
      pieces = running.Done() / kSize;
      running.Cancel();
    });
    CarryOutBatch(batch, running, 8);
    watcher.join();
    ASSERT_GE(started, 24u) << "the batch never got that far";
    const BatchCounts counts = CountBatch(batch);
    if (started < pieces + 2 && attempt < 5) {
      for (const BatchFile& file : batch.files) DeleteFileW(file.output.c_str());
      continue;
    }
    ASSERT_GE(started, pieces + 2) << "fewer than two files under way before their piece";
    EXPECT_LE(counts.written, pieces) << started << " started, " << pieces << " pieces done at the cancel";
    EXPECT_EQ(counts.written + counts.notStarted, static_cast<std::size_t>(kFiles));
    for (std::size_t i = 0; i < batch.files.size(); ++i) {
      const BatchFile& file = batch.files[i];
      if (i >= started) {
        EXPECT_EQ(file.state, BatchFileState::NotStarted) << ::testing::PrintToString(file.place) << " started after";
      }
      EXPECT_EQ(Read(file.output), file.state == BatchFileState::Written ? Encrypted(CipherMethod::Rc4, Read(file.input)) : "")
          << ::testing::PrintToString(file.place);
    }
    EXPECT_EQ(NewFilesBelow(tree), std::vector<std::wstring>{});
    break;
  }
}

// Thousands of small files at once, some of them gone since their checks: the count ends
// exactly at the batch's bytes, the failed files' shares included, and while it runs it never
// goes back, nor past the total, nor does the number of the latest file started.
TEST_F(BatchJobTest, ThousandsOfFilesAtOnceAreCountedExactly) {
  const std::wstring tree = Folder(L"数千");
  constexpr int kFiles = 3000;
  std::uint64_t bytes = 0;
  std::vector<std::wstring> gone;
  for (int i = 0; i < kFiles; ++i) {
    const std::string content(1 + i % 997, 'n');
    const std::wstring path = File(L"数千\\" + std::to_wstring(i) + L".txt", content);
    if (i % 250 == 7) gone.push_back(path);
    bytes += content.size();
  }
  BatchJob batch = Batch(JobAction::Encrypt, CipherMethod::Rc4);
  JobProgress listing, running;
  ASSERT_TRUE(PrepareBatch(batch, {tree}, listing));
  for (const std::wstring& path : gone) ASSERT_TRUE(DeleteFileW(path.c_str()));
  std::atomic<bool> ended{false};
  std::string wentWrong;
  std::thread watcher([&] {
    std::uint64_t done = 0;
    std::size_t number = 0;
    while (!ended.load() && wentWrong.empty()) {
      const std::uint64_t nowDone = running.Done();
      const std::size_t nowNumber = running.FileNumber();
      if (nowDone < done) wentWrong = "the count went back";
      if (nowDone > running.Total()) wentWrong = "the count went past the total";
      if (nowNumber < number) wentWrong = "the latest file started went back";
      done = nowDone;
      number = nowNumber;
      Sleep(1);
    }
  });
  CarryOutBatch(batch, running, 8);
  ended = true;
  watcher.join();
  EXPECT_EQ(wentWrong, "");
  EXPECT_EQ(running.Total(), bytes);
  EXPECT_EQ(running.Done(), bytes);
  EXPECT_EQ(running.FileNumber(), static_cast<std::size_t>(kFiles));
  const BatchCounts counts = CountBatch(batch);
  EXPECT_EQ(counts.written, kFiles - gone.size());
  EXPECT_EQ(counts.failed, gone.size());
  for (const BatchFile& file : batch.files) {
    if (file.state == BatchFileState::Failed) {
      EXPECT_EQ(file.end, JobEnd::InputMissing);
    }
  }
}

// Below an output folder, a file that fails takes away the folder its job made only when no
// other file under way writes there: here the first file of each folder is gone since its
// checks, and the others of its folder are done at the same time. A folder whose files all
// fail goes.
TEST_F(BatchJobTest, AFailedFileNeverTakesAwayAFolderAnotherFileWritesInto) {
  const std::wstring top = Folder(L"树");
  std::vector<std::wstring> gone;
  constexpr int kFolders = 40;
  for (int f = 0; f < kFolders; ++f) {
    const std::wstring folder = L"树\\" + std::to_wstring(100 + f);
    Folder(folder);
    gone.push_back(File(folder + L"\\0 去.txt", "gone"));
    for (int i = 1; i < 8; ++i) File(folder + L"\\" + std::to_wstring(i) + L".txt", "stays");
  }
  Folder(L"树\\空");
  gone.push_back(File(L"树\\空\\去.txt", "gone"));
  const std::wstring out = Folder(L"出");
  BatchJob batch = Batch(JobAction::Encrypt, CipherMethod::Rc4);
  batch.outputFolder = out;
  JobProgress listing, running;
  ASSERT_TRUE(PrepareBatch(batch, {top}, listing));
  for (const std::wstring& path : gone) ASSERT_TRUE(DeleteFileW(path.c_str()));
  CarryOutBatch(batch, running, 8);
  for (const BatchFile& file : batch.files) {
    const bool isGone = std::find(gone.begin(), gone.end(), file.input) != gone.end();
    EXPECT_EQ(file.state, isGone ? BatchFileState::Failed : BatchFileState::Written)
        << ::testing::PrintToString(file.place) << " " << static_cast<int>(file.end);
  }
  EXPECT_EQ(CountBatch(batch).written, static_cast<std::size_t>(7 * kFolders));
  EXPECT_FALSE(IsFolder(out + L"\\树\\空"));
  EXPECT_EQ(NewFilesBelow(out), std::vector<std::wstring>{});
}

// 2001-01-01, in FILETIME units.
constexpr std::uint64_t kLongAgo = 126227808000000000ull;
void SetLastWriteTime(const std::wstring& path, std::uint64_t time) {
  const UniqueHandle file(CreateFileW(ExtendedPath(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
  const FILETIME lastWrite = {static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
  ASSERT_TRUE(file && SetFileTime(file.get(), nullptr, nullptr, &lastWrite));
}
std::uint64_t LastWriteTime(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  EXPECT_TRUE(GetFileAttributesExW(ExtendedPath(path).c_str(), GetFileExInfoStandard, &data));
  return (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
}

// The batch's checks found each input as it was then; one that changes before its job takes it
// as it is now, with every check made again: never the size or the first block of the file
// that was checked.
TEST_F(BatchJobTest, AnInputChangedSinceItsChecksIsTakenAsItIsNow) {
  // 24 and 21 bytes: DES files of 32 bytes each, whose first blocks say how many.
  const std::string firstData = "the data first encrypted", laterData = "other data, encrypted later on",
                    sameFrame = "other data, 21 bytes!";
  enum class Change { Written, MovedInWithTheSameStamp };
  const struct {
    const char* what;
    JobAction action;
    CipherMethod method;
    std::string checked;  // the input when the batch is checked
    std::string now;      // and when its job starts
    Change change;
    BatchFileState state;
    JobEnd end;
    std::string output;
  } cases[] = {
      {"longer, to encrypt", JobAction::Encrypt, CipherMethod::Rc4, "short", "a longer text now", Change::Written,
       BatchFileState::Written, JobEnd::Written, Encrypted(CipherMethod::Rc4, "a longer text now")},
      {"another DES file of this password", JobAction::Decrypt, CipherMethod::Des,
       Encrypted(CipherMethod::Des, firstData), Encrypted(CipherMethod::Des, laterData), Change::Written,
       BatchFileState::Written, JobEnd::Written, laterData},
      {"no DES file any more, of the same size", JobAction::Decrypt, CipherMethod::Des,
       Encrypted(CipherMethod::Des, firstData), std::string(Encrypted(CipherMethod::Des, firstData).size(), 'x'),
       Change::Written, BatchFileState::Failed, JobEnd::NoDesFile, ""},
      {"another file of the same size and time put in its place", JobAction::Decrypt, CipherMethod::Des,
       Encrypted(CipherMethod::Des, firstData), Encrypted(CipherMethod::Des, sameFrame),
       Change::MovedInWithTheSameStamp, BatchFileState::Written, JobEnd::Written, sameFrame},
  };
  ASSERT_EQ(Encrypted(CipherMethod::Des, sameFrame).size(), Encrypted(CipherMethod::Des, firstData).size());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring input = File(L"变.vsb", c.checked);
    const std::wstring output = root / (c.action == JobAction::Encrypt ? L"变.vsb.vsb" : L"变");
    BatchJob batch = Batch(c.action, c.method);
    JobProgress listing, running;
    ASSERT_TRUE(PrepareBatch(batch, {input}, listing));
    ASSERT_EQ(batch.files[0].state, BatchFileState::Pending);
    if (c.change == Change::Written) {
      File(L"变.vsb", c.now);
      SetLastWriteTime(input, kLongAgo);  // another stamp, whatever the clock's resolution here
    } else {
      const std::wstring other = File(L"另.vsb", c.now);
      SetLastWriteTime(other, LastWriteTime(input));
      ASSERT_TRUE(MoveFileExW(other.c_str(), input.c_str(), MOVEFILE_REPLACE_EXISTING));
    }
    CarryOutBatch(batch, running);
    EXPECT_EQ(batch.files[0].state, c.state);
    if (c.state == BatchFileState::Failed) {
      EXPECT_EQ(batch.files[0].end, c.end);
    }
    EXPECT_EQ(Read(output), c.output);
    DeleteFileW(output.c_str());
  }
}

struct Footprint {
  long long privateBytes = 0;
  DWORD handles = 0;
};
Footprint Now() {
  Footprint f;
  PROCESS_MEMORY_COUNTERS_EX memory = {};
  memory.cb = sizeof memory;
  if (GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                           sizeof memory)) {
    f.privateBytes = static_cast<long long>(memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage);
  }
  GetProcessHandleCount(GetCurrentProcess(), &f.handles);
  return f;
}

// Thousands of small files, twice over: what a file costs goes with it, and the second batch
// ends where the first did; as many jobs at once as this machine's processors give, and eight
// whatever they are.
TEST_F(BatchJobTest, MemoryAndHandlesStayFlatOverThousandsOfSmallFiles) {
  const std::wstring tree = Folder(L"许多");
  constexpr int kFiles = 1500;
  for (int i = 0; i < kFiles; ++i) File(L"许多\\文件" + std::to_wstring(i) + L".txt", std::string(100, 'x'));
  for (const std::size_t atOnce : {std::size_t{0}, std::size_t{8}}) {
    SCOPED_TRACE(::testing::Message() << atOnce << " at once (0: as many as the processors give)");
    auto encryptAll = [&] {
      BatchJob batch = Batch(JobAction::Encrypt, CipherMethod::Rc4);
      EXPECT_TRUE(RunAtOnce(batch, {tree}, atOnce));
      EXPECT_EQ(CountBatch(batch).written, static_cast<std::size_t>(kFiles));
    };
    encryptAll();  // the first: what stays for good (the heap's growth, the loaded code)
    const Footprint after1 = Now();
    encryptAll();  // the outputs of the first are replaced (the question is the window's)
    const Footprint after2 = Now();
    ASSERT_GT(after1.privateBytes, 0) << "no memory figure here";
    EXPECT_LT(after2.privateBytes - after1.privateBytes, 1 << 20)
        << "private bytes " << after1.privateBytes << " then " << after2.privateBytes;
    EXPECT_LE(after2.handles, after1.handles + 2) << "handles " << after1.handles << " then " << after2.handles;
  }
}

}  // namespace
}  // namespace vossbar::testing
