// Batches from the real main window, started with several paths as Explorer's "Send To"
// hands them over: the line in 文件名, the one replace question and its three answers, the
// summary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/texts.h"
#include "tests/ui/window_driver.h"
#include "ui/main_window_units.h"

namespace vossbar::testing {
namespace {

// What a batch from the window showed.
struct BatchRun {
  std::wstring question;  // the replace question; empty: none
  std::wstring outcome;   // the summary; empty: none
};

bool IsOutputsQuestion(const std::wstring& text) {
  return text.find(texts::kOutputsExistAfterCount) != std::wstring::npos &&
         text.find(texts::kReplaceOutputsQuestion) != std::wstring::npos;
}

class BatchWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    inputs_ = {folder_ / L"报告.doc", folder_ / L"预算.xls", folder_ / L"照片.jpg"};
    for (const std::wstring& input : inputs_) ASSERT_TRUE(WriteFileBytes(input, "内容 of " + Narrow(input)));
  }
  void TearDown() override {
    if (w_.main && IsWindow(w_.main)) PostMessageW(w_.main, WM_CLOSE, 0, 0);
    w_.app.WaitForExit(kWaitMs);
    w_ = RunningWindow();
  }
  static std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());  // any bytes will do as content
  }
  void Start() {
    std::wstring args;
    for (const std::wstring& input : inputs_) args += L"\"" + input + L"\" ";
    w_ = StartMainWindow(VOSSBAR_EXE, args);
    ASSERT_NE(w_.main, nullptr);
    SetControlText(w_.Unit(kPasswordId), L"密码");
    PostMessageW(w_.Unit(kShowPasswordId), BM_CLICK, 0, 0);  // seen: not asked for twice
    ASSERT_TRUE(PollUntil(kWaitMs, [&] { return IsChecked(w_.Unit(kShowPasswordId)); }));
  }
  // Clicks `button`, answers the replace question with `answer` and reads the summary.
  BatchRun Run(int button, int answer = IDNO) {
    BatchRun run;
    PostMessageW(w_.Unit(button), BM_CLICK, 0, 0);
    for (;;) {
      HWND box = WaitForTopWindow(w_.app.pid(), L"#32770", nullptr, 60000);
      if (!box) return run;
      std::wstring text;
      PollUntil(kWaitMs, [&] { return !(text = MessageBoxText(box)).empty(); });
      const bool question = IsOutputsQuestion(text);
      (question ? run.question : run.outcome) = text;
      AnswerMessageBox(box, question ? answer : IDOK);
      WaitForWindowGone(box);
      if (!question || answer == IDCANCEL) {
        WaitForWindowThread(w_.main);
        return run;
      }
    }
  }

  TempFolder folder_{L"vossbar-ui-batch"};
  std::vector<std::wstring> inputs_;
  RunningWindow w_;
};

TEST_F(BatchWindowTest, ShowsHowManyAndWhichAndEncryptsThemAll) {
  Start();
  // As many names as the box shows, the count first; the rest in the tooltip.
  const std::wstring line = WindowText(w_.Unit(kFileNameId));
  EXPECT_EQ(line.rfind(L"3 个文件：报告.doc", 0), 0u) << ::testing::PrintToString(line);
  EXPECT_TRUE(line == L"3 个文件：报告.doc、预算.xls、照片.jpg" || line.back() == L'…')
      << ::testing::PrintToString(line);
  EXPECT_EQ(WindowText(w_.Unit(kOutputNameId)), L"") << "empty: beside each input";
  const BatchRun run = Run(kEncryptId);
  EXPECT_EQ(run.question, L"");
  EXPECT_EQ(run.outcome, std::wstring(texts::kBatchEncryptSucceeded) + L"3" + texts::kFilesWrittenTo +
                             texts::kBesideTheirInputs);
  for (const std::wstring& input : inputs_) EXPECT_TRUE(FileExists(input + L".vsb"));
}

// One question for every output that exists: 是 replaces them all, 否 skips their files and
// does the rest, 取消 does nothing at all.
TEST_F(BatchWindowTest, TheReplaceQuestionsThreeAnswers) {
  struct Case {
    int answer;
    bool replaced;   // the existing output holds the new file
    bool othersDone;
    bool summary;
  };
  const Case cases[] = {{IDYES, true, true, true}, {IDNO, false, true, true}, {IDCANCEL, false, false, false}};
  for (const Case& c : cases) {
    const std::wstring existing = inputs_[1] + L".vsb";
    ASSERT_TRUE(WriteFileBytes(existing, "earlier"));
    DeleteFileW((inputs_[0] + L".vsb").c_str());
    DeleteFileW((inputs_[2] + L".vsb").c_str());
    Start();
    const BatchRun run = Run(kEncryptId, c.answer);
    EXPECT_EQ(run.question, L"1" + std::wstring(texts::kOutputsExistAfterCount) + L"\n预算.xls.vsb\n" +
                                texts::kReplaceOutputsQuestion)
        << "answer " << c.answer;
    EXPECT_EQ(ReadFileBytes(existing) != "earlier", c.replaced) << "answer " << c.answer;
    EXPECT_EQ(FileExists(inputs_[0] + L".vsb"), c.othersDone) << "answer " << c.answer;
    EXPECT_EQ(FileExists(inputs_[2] + L".vsb"), c.othersDone) << "answer " << c.answer;
    EXPECT_EQ(!run.outcome.empty(), c.summary) << "answer " << c.answer;
    if (c.answer == IDNO) {
      EXPECT_NE(run.outcome.find(L"成功 2 个，失败 0 个，跳过 1 个，未处理 0 个"), std::wstring::npos)
          << ::testing::PrintToString(run.outcome);
      EXPECT_NE(run.outcome.find(std::wstring(L"预算.xls") + texts::kFileReasonSeparator + texts::kOutputKept),
                std::wstring::npos);
    }
    TearDown();
  }
}

TEST_F(BatchWindowTest, AFailingFileIsNamedWithItsReasonAndTheOthersAreDone) {
  // Decrypting: a file that is no DES file of this password is refused, the others done.
  Start();
  ASSERT_EQ(Run(kEncryptId).outcome.rfind(texts::kBatchEncryptSucceeded, 0), 0u);
  TearDown();
  ASSERT_TRUE(WriteFileBytes(inputs_[1] + L".vsb", "not a DES file"));
  for (std::wstring& input : inputs_) {
    DeleteFileW(input.c_str());
    input += L".vsb";
  }
  Start();
  const BatchRun run = Run(kDecryptId);
  EXPECT_EQ(run.outcome.rfind(std::wstring(texts::kBatchDecryptEnded) + L"成功 2 个，失败 1 个", 0), 0u)
      << ::testing::PrintToString(run.outcome);
  EXPECT_NE(run.outcome.find(L"预算.xls.vsb：出错！算法错误！"), std::wstring::npos)
      << ::testing::PrintToString(run.outcome);
  EXPECT_TRUE(FileExists(folder_ / L"报告.doc"));
  EXPECT_TRUE(FileExists(folder_ / L"照片.jpg"));
  EXPECT_FALSE(FileExists(folder_ / L"预算.xls"));
}

}  // namespace
}  // namespace vossbar::testing
