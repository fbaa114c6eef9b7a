// The words of a batch: the line in 文件名, its tooltip, the replace question, the summary
// from a table of outcomes, and the open dialog's multi-selection answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/texts.h"
#include "ui/chosen_files.h"
#include "ui/file_dialog.h"
#include "ui/job_messages.h"

namespace vossbar {
namespace {

TEST(ChosenFilesText, NamesAsManyAsFitAndAlwaysTheCount) {
  const std::vector<std::wstring> paths = {L"C:\\文档\\报告.doc", L"C:\\文档\\预算.xls",
                                           L"D:\\照片.jpg"};
  auto upTo = [](std::size_t n) {
    return [n](const std::wstring& text) { return text.size() <= n; };
  };
  const std::wstring all = L"3 个文件：报告.doc、预算.xls、照片.jpg";
  EXPECT_EQ(ChosenFilesText(paths, false, upTo(100)), all);
  EXPECT_EQ(ChosenFilesText(paths, false, upTo(all.size())), all);
  EXPECT_EQ(ChosenFilesText(paths, false, upTo(all.size() - 1)), L"3 个文件：报告.doc、预算.xls…");
  EXPECT_EQ(ChosenFilesText(paths, false, upTo(3)), L"3 个文件：…");
  EXPECT_EQ(ChosenFilesText({L"C:\\文档", L"a.txt"}, true, upTo(100)), L"2 项：文档、a.txt");
}

TEST(ChosenFilesTip, ListsTheFirstPathsAndCountsTheRest) {
  std::vector<std::wstring> paths;
  for (int i = 0; i < 13; ++i) paths.push_back(L"C:\\f" + std::to_wstring(i));
  const std::wstring tip = ChosenFilesTip(paths);
  EXPECT_EQ(tip.rfind(L"C:\\f0\r\nC:\\f1\r\n", 0), 0u);
  EXPECT_NE(tip.find(L"C:\\f9\r\n…另有 3 个"), std::wstring::npos) << ::testing::PrintToString(tip);
  EXPECT_EQ(tip.find(L"f10"), std::wstring::npos);
  EXPECT_EQ(ChosenFilesTip({L"a", L"b"}), L"a\r\nb");
}

BatchFile Outcome(const wchar_t* place, BatchFileState state, JobEnd end = JobEnd::Written) {
  BatchFile file;
  file.input = std::wstring(L"C:\\in\\") + place;
  file.output = file.input + L".vsb";
  file.place = place;
  file.outputPlace = file.place + L".vsb";
  file.state = state;
  file.end = end;
  return file;
}

struct SummaryCase {
  const char* what;
  JobAction action;
  CipherMethod method;
  std::vector<BatchFile> files;
  std::size_t skippedEncrypted;
  std::size_t ignoredPlain;
  std::vector<UnlistedFolder> unlisted;
  std::wstring outputFolder;
  std::wstring text;
  bool allWritten;
};

const std::wstring kUnchecked =
    L"加密B（RC4）无法检查密码是否正确，请打开文件查看内容；如果内容不对，请用正确的密码和方法重新解密原来的加密文件。";

// The counts and the lines agree: every failure and every skip is counted where its line
// stands, and each is named by its place below the chosen folder.
TEST(BatchResultText, SaysWhatHappenedToEveryFile) {
  using S = BatchFileState;
  const JobAction enc = JobAction::Encrypt, dec = JobAction::Decrypt;
  const CipherMethod des = CipherMethod::Des, rc4 = CipherMethod::Rc4;
  const SummaryCase cases[] = {
      {"all written, beside their inputs", enc, des,
       {Outcome(L"a", S::Written), Outcome(L"b", S::Written)}, 0, 0, {}, L"",
       L"加密成功！2 个文件已经输出到各自原文件所在的文件夹", true},
      {"all written into a folder, .vsb files of a folder passed over", enc, des,
       {Outcome(L"a", S::Written)}, 4, 0, {}, L"D:\\出",
       L"加密成功！1 个文件已经输出到D:\\出\n文件夹中已加密的 4 个 .vsb 文件已跳过。", true},
      {"failures and skips of every kind, each in its own list", enc, des,
       {Outcome(L"a", S::Written), Outcome(L"子\\b", S::Failed, JobEnd::ReadFailed),
        Outcome(L"c", S::OutputClash), Outcome(L"d", S::KeptByChoice), Outcome(L"e", S::OutputAppeared)},
       1, 0, {{L"锁着\\", FolderFailure::NoAccess}}, L"",
       L"加密结束：成功 1 个，失败 3 个，跳过 3 个，未处理 0 个。\n"
       L"以下文件没有成功：\n"
       L"锁着\\：没有权限读取这个文件夹。\n"
       L"子\\b：读取文件失败！请确认文件没有被其他程序占用后重试！\n"
       L"c：输出文件与本次的其他文件冲突（同名，或者就是本次要处理的文件），不能输出！\n"
       L"以下文件已跳过：\n"
       L"d：输出文件已存在，按您的选择保留，没有替换。\n"
       L"e：开始处理后输出位置出现了同名文件，已保留该文件，没有替换。\n"
       L"文件夹中已加密的 1 个 .vsb 文件已跳过。",
       false},
      {"cancelled in the middle", enc, des,
       {Outcome(L"a", S::Written), Outcome(L"b", S::NotStarted), Outcome(L"c", S::NotStarted)}, 0, 0, {},
       L"", L"加密结束：成功 1 个，失败 0 个，跳过 0 个，未处理 2 个。\n已取消：未处理的文件没有输出。",
       false},
      {"an empty folder to encrypt", enc, des, {}, 0, 0, {}, L"",
       L"所选的文件夹中没有文件，没有要加密的文件。", false},
      {"only .vsb files to encrypt", enc, des, {}, 3, 0, {}, L"",
       L"没有要加密的文件：文件夹中已加密的 3 个 .vsb 文件已跳过。", false},
      {"an empty folder to decrypt", dec, des, {}, 0, 0, {}, L"",
       L"所选的文件夹中没有文件，没有要解密的文件。", false},
      {"no .vsb file to decrypt", dec, des, {}, 0, 5, {}, L"",
       L"没有找到要解密的 .vsb 文件：所选文件夹中的 5 个文件都不是 .vsb 文件。", false},
      {"an RC4 decryption: nothing checked its password", dec, rc4, {Outcome(L"a", S::Written)}, 0, 0, {},
       L"", L"解密成功！1 个文件已经输出到各自原文件所在的文件夹\n" + kUnchecked, true},
      {"an RC4 decryption with a failure", dec, rc4,
       {Outcome(L"a", S::Written), Outcome(L"b", S::Failed, JobEnd::ReadFailed)}, 0, 0, {}, L"",
       L"解密结束：成功 1 个，失败 1 个，跳过 0 个，未处理 0 个。\n以下文件没有成功：\n"
       L"b：读取文件失败！请确认文件没有被其他程序占用后重试！\n" + kUnchecked,
       false},
      {"an RC4 decryption that wrote nothing says nothing of passwords", dec, rc4,
       {Outcome(L"b", S::Failed, JobEnd::ReadFailed)}, 0, 0, {}, L"",
       L"解密结束：成功 0 个，失败 1 个，跳过 0 个，未处理 0 个。\n以下文件没有成功：\n"
       L"b：读取文件失败！请确认文件没有被其他程序占用后重试！",
       false},
  };
  for (const SummaryCase& c : cases) {
    BatchJob batch;
    batch.job.action = c.action;
    batch.job.method = c.method;
    batch.files = c.files;
    batch.skippedEncrypted = c.skippedEncrypted;
    batch.ignoredPlain = c.ignoredPlain;
    batch.unlisted = c.unlisted;
    batch.outputFolder = c.outputFolder;
    EXPECT_EQ(BatchResultText(batch), c.text) << c.what;
    bool told = false;
    EXPECT_EQ(TellBatchResult(batch, nullptr, [&](const MessageRequest&) { told = true; return 0; }),
              c.allWritten)
        << c.what;
    EXPECT_TRUE(told);
  }
}

// Twelve files with one reason are one entry, so that the box stays short at any size of
// text; a reason of fewer files names each.
TEST(BatchResultText, ManyFilesWithOneReasonAreToldOnce) {
  BatchJob batch;
  batch.job.action = JobAction::Decrypt;
  for (int i = 0; i < 12; ++i) {
    batch.files.push_back(
        Outcome((L"子" + std::to_wstring(i) + L"\\a.vsb").c_str(), BatchFileState::Failed, JobEnd::NoDesFile));
  }
  batch.files.push_back(Outcome(L"b.vsb", BatchFileState::Failed, JobEnd::ReadFailed));
  EXPECT_EQ(BatchResultText(batch),
            L"解密结束：成功 0 个，失败 13 个，跳过 0 个，未处理 0 个。\n以下文件没有成功：\n"
            L"12 个文件：出错！算法错误！可能是密码或加密方式不对，也可能这个文件不是用本软件加密的。\n"
            L"　　子0\\a.vsb、子1\\a.vsb、子2\\a.vsb 等\n"
            L"b.vsb：读取文件失败！请确认文件没有被其他程序占用后重试！");
}

// Past ten entries the rest are counted, not named.
TEST(BatchResultText, ALongListEndsInACount) {
  BatchJob batch;
  const JobEnd ends[] = {JobEnd::ReadFailed, JobEnd::InputMissing, JobEnd::EmptyInput, JobEnd::InputChanged,
                         JobEnd::OutputHeld, JobEnd::OutputReadOnly, JobEnd::DiskFull, JobEnd::NoMemory};
  for (int i = 0; i < 16; ++i) {
    batch.files.push_back(Outcome((L"f" + std::to_wstring(i)).c_str(), BatchFileState::Failed, ends[i / 2]));
  }
  const std::wstring text = BatchResultText(batch);
  EXPECT_NE(text.find(L"\nf9："), std::wstring::npos) << ::testing::PrintToString(text);
  EXPECT_EQ(text.find(L"\nf10："), std::wstring::npos);
  EXPECT_EQ(text.substr(text.rfind(L'\n')), L"\n…另有 6 个");
}

// A batch that deletes its originals counts those that went and those that stay among the
// written files, and names each kept one with its reason; files not written have no line.
TEST(BatchResultText, CountsTheOriginalsDeletedAndNamesThoseKept) {
  using S = BatchFileState;
  auto written = [](const wchar_t* place, OriginalEnd end) {
    BatchFile file = Outcome(place, S::Written);
    file.original = end;
    return file;
  };
  struct Case {
    const char* what;
    std::vector<BatchFile> files;
    std::wstring text;
  };
  const Case cases[] = {
      {"every original deleted",
       {written(L"a", OriginalEnd::Deleted), written(L"b", OriginalEnd::Deleted)},
       L"加密成功！2 个文件已经输出到各自原文件所在的文件夹\n原文件已删除 2 个，保留 0 个。"},
      {"some kept, each with its reason",
       {written(L"a", OriginalEnd::Deleted), written(L"b", OriginalEnd::ReadOnly),
        written(L"c", OriginalEnd::NotProven)},
       L"加密成功！3 个文件已经输出到各自原文件所在的文件夹\n原文件已删除 1 个，保留 2 个。\n"
       L"以下文件的原文件没有删除：\n"
       L"b：原文件是只读文件。\n"
       L"c：读回的加密文件解密后与原文件不同，这个加密文件不可靠，请重新加密。"},
      {"a failure and a cancel: only the written files count",
       {written(L"a", OriginalEnd::Deleted), Outcome(L"b", S::Failed, JobEnd::ReadFailed),
        written(L"c", OriginalEnd::Cancelled), Outcome(L"d", S::NotStarted)},
       L"加密结束：成功 2 个，失败 1 个，跳过 0 个，未处理 1 个。\n已取消：未处理的文件没有输出。\n"
       L"以下文件没有成功：\n"
       L"b：读取文件失败！请确认文件没有被其他程序占用后重试！\n"
       L"原文件已删除 1 个，保留 1 个。\n"
       L"以下文件的原文件没有删除：\n"
       L"c：核对加密文件时已取消（加密文件是完整的）。"},
      {"nothing written: no line of originals",
       {Outcome(L"b", S::Failed, JobEnd::ReadFailed)},
       L"加密结束：成功 0 个，失败 1 个，跳过 0 个，未处理 0 个。\n以下文件没有成功：\n"
       L"b：读取文件失败！请确认文件没有被其他程序占用后重试！"},
  };
  for (const Case& c : cases) {
    BatchJob batch;
    batch.job.deleteOriginal = true;
    batch.files = c.files;
    EXPECT_EQ(BatchResultText(batch), c.text) << c.what;
  }
  // Without the removal asked for, the same written files have no such line.
  BatchJob keeping;
  keeping.files = {Outcome(L"a", S::Written)};
  EXPECT_EQ(BatchResultText(keeping).find(L"原文件已删除"), std::wstring::npos);
}

// The question names the file, or how many, and says that they go for good; never "粉碎".
TEST(DeleteOriginalsQuestion, NamesWhatGoesAndThatItGoesForGood) {
  const std::wstring tail =
      L"。\n删除的文件不会放入回收站，无法恢复。核对不通过或者原文件被改动过的，原文件会保留。\n"
      L"要加密并删除原文件吗？";
  EXPECT_EQ(DeleteOriginalQuestion(L"报告.doc"), L"加密并读回核对无误后，将删除原文件“报告.doc”" + tail);
  EXPECT_EQ(DeleteOriginalsQuestion(12), L"加密并读回核对无误后，将删除 12 个原文件" + tail);
  for (const std::wstring& question : {DeleteOriginalQuestion(L"a"), DeleteOriginalsQuestion(2)}) {
    EXPECT_EQ(question.find(L"粉碎"), std::wstring::npos);
    EXPECT_EQ(question.find(L"安全删除"), std::wstring::npos);
  }
}

TEST(ReplaceOutputsQuestion, NamesHowManyAndTheFirstOnes) {
  BatchJob batch;
  std::vector<std::size_t> existing;
  for (int i = 0; i < 11; ++i) {
    batch.files.push_back(Outcome((L"子\\f" + std::to_wstring(i)).c_str(), BatchFileState::Pending));
    existing.push_back(i);
  }
  const std::wstring question = ReplaceOutputsQuestion(batch, existing);
  EXPECT_EQ(question.rfind(L"11 个输出文件已存在：\n子\\f0.vsb\n", 0), 0u) << ::testing::PrintToString(question);
  EXPECT_NE(question.find(L"\n子\\f9.vsb\n…另有 1 个\n要替换它们吗？"), std::wstring::npos);
  EXPECT_EQ(question.find(L"RC4"), std::wstring::npos);
}

// Under a wrong password RC4 writes random bytes over every file replaced.
TEST(ReplaceOutputsQuestion, AnRc4DecryptionSaysThatNothingChecksItsPassword) {
  BatchJob batch;
  batch.job.action = JobAction::Decrypt;
  batch.job.method = CipherMethod::Rc4;
  batch.files.push_back(Outcome(L"a", BatchFileState::Pending));
  EXPECT_EQ(ReplaceOutputsQuestion(batch, {0}),
            L"1 个输出文件已存在：\na.vsb\n"
            L"加密B（RC4）无法检查密码是否正确：密码错误时，这些文件会被错误的内容替换。\n"
            L"要替换它们吗？选“是”全部替换，选“否”跳过这些文件，选“取消”什么也不做。");
}

TEST(SelectedPaths, OneFullPathOrAFolderAndItsNames) {
  using Paths = std::vector<std::wstring>;
  EXPECT_EQ(SelectedPaths(std::wstring(L"C:\\文档\\a.txt\0\0", 15)), Paths{L"C:\\文档\\a.txt"});
  EXPECT_EQ(SelectedPaths(std::wstring(L"C:\\文档\0a.txt\0报告.doc\0\0", 22)),
            (Paths{L"C:\\文档\\a.txt", L"C:\\文档\\报告.doc"}));
  EXPECT_EQ(SelectedPaths(std::wstring(L"C:\\\0a\0b\0\0", 9)), (Paths{L"C:\\a", L"C:\\b"}));
  EXPECT_EQ(SelectedPaths(std::wstring(4, L'\0')), Paths{});
}

}  // namespace
}  // namespace vossbar
