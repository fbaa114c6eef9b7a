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

BatchFile Outcome(const wchar_t* input, BatchFileState state, JobEnd end = JobEnd::Written) {
  BatchFile file;
  file.input = std::wstring(L"C:\\in\\") + input;
  file.output = file.input + L".vsb";
  file.state = state;
  file.end = end;
  return file;
}

struct SummaryCase {
  const char* what;
  std::vector<BatchFile> files;
  std::size_t skippedEncrypted;
  std::wstring outputFolder;
  std::wstring text;
  bool allWritten;
};

TEST(BatchResultText, CountsAndNamesEveryFileThatDidNotSucceed) {
  using S = BatchFileState;
  const SummaryCase cases[] = {
      {"all written, beside their inputs",
       {Outcome(L"a", S::Written), Outcome(L"b", S::Written)}, 0, L"",
       L"加密成功！2 个文件已经输出到各自原文件所在的文件夹", true},
      {"all written into a folder, .vsb files of a folder passed over",
       {Outcome(L"a", S::Written)}, 4, L"D:\\出",
       L"加密成功！1 个文件已经输出到D:\\出\n文件夹中已加密的 4 个 .vsb 文件已跳过。", true},
      {"a failure, a clash, a kept output",
       {Outcome(L"a", S::Written), Outcome(L"b", S::Failed, JobEnd::ReadFailed),
        Outcome(L"c", S::OutputClash), Outcome(L"d", S::KeptExisting)},
       1, L"",
       std::wstring(L"加密结束：成功 1 个，失败 2 个，跳过 2 个，未处理 0 个。\n以下文件没有成功：\nb：") +
           texts::kReadFailed + L"\nc：" + texts::kOutputClash + L"\nd：" + texts::kOutputKept,
       false},
      {"cancelled in the middle",
       {Outcome(L"a", S::Written), Outcome(L"b", S::NotStarted), Outcome(L"c", S::NotStarted)}, 0,
       L"", L"加密结束：成功 1 个，失败 0 个，跳过 0 个，未处理 2 个。\n已取消：未处理的文件没有输出。",
       false},
      {"nothing to do", {}, 3, L"", L"加密结束：成功 0 个，失败 0 个，跳过 3 个，未处理 0 个。", false},
  };
  for (const SummaryCase& c : cases) {
    BatchJob batch;
    batch.files = c.files;
    batch.skippedEncrypted = c.skippedEncrypted;
    batch.outputFolder = c.outputFolder;
    EXPECT_EQ(BatchResultText(batch), c.text) << c.what;
    bool told = false;
    EXPECT_EQ(TellBatchResult(batch, nullptr, [&](const MessageRequest&) { told = true; return 0; }),
              c.allWritten)
        << c.what;
    EXPECT_TRUE(told);
  }
}

TEST(BatchResultText, AReasonIsTheOneFileBoxsWordsOnOneLineAndALongListEndsInACount) {
  BatchJob batch;
  batch.job.action = JobAction::Decrypt;
  for (int i = 0; i < 12; ++i) {
    batch.files.push_back(Outcome((L"f" + std::to_wstring(i)).c_str(), BatchFileState::Failed, JobEnd::NoDesFile));
  }
  const std::wstring text = BatchResultText(batch);
  const std::wstring reason = L"出错！算法错误！可能是密码或加密方式不对，也可能这个文件不是用本软件加密的。";
  EXPECT_NE(text.find(L"\nf0：" + reason + L"\nf1："), std::wstring::npos) << ::testing::PrintToString(text);
  EXPECT_NE(text.find(L"\nf9：" + reason + L"\n…另有 2 个"), std::wstring::npos);
}

TEST(ReplaceOutputsQuestion, NamesHowManyAndTheFirstOnes) {
  BatchJob batch;
  std::vector<std::size_t> existing;
  for (int i = 0; i < 11; ++i) {
    batch.files.push_back(Outcome((L"f" + std::to_wstring(i)).c_str(), BatchFileState::Pending));
    existing.push_back(i);
  }
  const std::wstring question = ReplaceOutputsQuestion(batch, existing);
  EXPECT_EQ(question.rfind(L"11 个输出文件已存在：\nf0.vsb\n", 0), 0u) << ::testing::PrintToString(question);
  EXPECT_NE(question.find(L"\nf9.vsb\n…另有 1 个\n" + std::wstring(texts::kReplaceOutputsQuestion)),
            std::wstring::npos);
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
