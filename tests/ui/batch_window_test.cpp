// Batches from the real main window, started with several paths as Explorer's "Send To"
// hands them over: the line in 文件名, the one replace question and its three answers, the
// summary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "jobs/thread_runner.h"
#include "resources/texts.h"
#include "tests/support/linux_side.h"
#include "tests/ui/window_driver.h"
#include "ui/main_window_units.h"
#include "ui/progress_window.h"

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

// Whether a job is writing a new file of more than `bytes` into `folder`.
bool WritingMoreThan(const TempFolder& folder, unsigned long long bytes) {
  for (const std::wstring& name : folder.Names()) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (name.rfind(L"~vsb", 0) == 0 &&
        GetFileAttributesExW((folder / name).c_str(), GetFileExInfoStandard, &data) &&
        ((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow) > bytes) {
      return true;
    }
  }
  return false;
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
  std::wstring Arguments() const {
    std::wstring args;
    for (const std::wstring& input : inputs_) args += L"\"" + input + L"\" ";
    return args;
  }
  void Start(DWORD_PTR processors = 0) {
    w_ = StartMainWindow(VOSSBAR_EXE, Arguments(), processors);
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

// Files that all fail for one reason leave the keyboard where one such file's failure would:
// here every file is refused by the DES check, as under a wrong password.
TEST_F(BatchWindowTest, WhenEveryFileFailsAlikeTheKeyboardIsWhereTheFixIs) {
  Start();
  // The keyboard is moved off the password first, so that it must come back there.
  ASSERT_TRUE(PollUntil(kWaitMs, [&] { return FocusOf(w_.thread) != nullptr; }));
  if (FocusOf(w_.thread) == w_.Unit(kPasswordId)) PostKey(w_.Unit(kPasswordId), VK_TAB);
  ASSERT_TRUE(PollUntil(kWaitMs, [&] { return FocusOf(w_.thread) != w_.Unit(kPasswordId); }));
  const BatchRun run = Run(kDecryptId);
  EXPECT_EQ(run.outcome.rfind(L"解密结束：成功 0 个，失败 3 个，跳过 0 个，未处理 0 个。\n以下文件没有成功：\n"
                              L"3 个文件：出错！算法错误！",
                              0),
            0u)
      << ::testing::PrintToString(run.outcome);
  EXPECT_TRUE(PollUntil(kWaitMs, [&] { return FocusOf(w_.thread) == w_.Unit(kPasswordId); }));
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
      EXPECT_NE(run.outcome.find(L"以下文件已跳过：\n预算.xls：输出文件已存在，按您的选择保留，没有替换。"),
                std::wstring::npos)
          << ::testing::PrintToString(run.outcome);
    }
    TearDown();
  }
}

// Paths handed over that are not there are named in one box before the window opens with the
// others.
TEST_F(BatchWindowTest, MissingPathsAreNamedOnceAndTheOthersChosen) {
  const std::wstring missing = folder_ / L"不在了.doc";
  w_.app = StartApp(VOSSBAR_EXE, Arguments() + L"\"" + missing + L"\"");
  const MessageBoxInfo box = WaitForMessageBox(w_.app.pid());
  ASSERT_NE(box.window, nullptr);
  EXPECT_EQ(box.text, std::wstring(texts::kPathsMissing) + L"\n" + missing);
  AnswerMessageBox(box.window);
  w_.main = WaitForTopWindow(w_.app.pid(), kMainWindowClass, texts::kMainWindowCaption);
  ASSERT_NE(w_.main, nullptr);
  EXPECT_EQ(WindowText(w_.Unit(kFileNameId)).rfind(L"3 个文件：", 0), 0u);
}

// 取消 while the second of three files runs: the first stays done, the second leaves its
// earlier output as it was, the third never starts; the progress window says which file.
TEST_F(BatchWindowTest, ACancelInTheMiddleKeepsWhatIsDoneAndStartsNothingMore) {
  ASSERT_TRUE(WriteLargeFile(inputs_[1], 1ull << 30));
  ASSERT_TRUE(WriteFileBytes(inputs_[1] + L".vsb", "earlier"));
  Start(kOneProcessor);
  PostMessageW(w_.Unit(kEncryptId), BM_CLICK, 0, 0);
  // One question: the earlier output of the big file; 是 replaces it once the batch gets there.
  const MessageBoxInfo question = WaitForMessageBox(w_.app.pid());
  ASSERT_TRUE(IsOutputsQuestion(question.text)) << ::testing::PrintToString(question.text);
  JobThreads batch(w_.app);
  AnswerMessageBox(question.window, IDYES);
  // Held once it writes the big file (more than a piece of it: the first file's is smaller),
  // the batch cannot end that file before the cancel, however fast the machine.
  ASSERT_TRUE(PollUntil(kWaitMs, [&] { return WritingMoreThan(folder_, 256 << 10); }, 1));
  ASSERT_TRUE(batch.Hold());
  HWND progress = WaitForTopWindow(w_.app.pid(), kProgressWindowClass, nullptr, kWaitMs);
  ASSERT_NE(progress, nullptr);
  HWND file = GetDlgItem(progress, kProgressFileId);
  EXPECT_TRUE(PollUntil(kWaitMs, [&] { return WindowText(file).rfind(L"第 2 / 3 个文件：", 0) == 0; }))
      << ::testing::PrintToString(WindowText(file));
  PostMessageW(GetDlgItem(progress, kProgressCancelId), BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitForPostedMessages(progress));
  batch.Release();
  const MessageBoxInfo summary = WaitForMessageBox(w_.app.pid(), 60000);
  ASSERT_NE(summary.window, nullptr);
  EXPECT_EQ(summary.text.rfind(L"加密结束：成功 1 个，失败 0 个，跳过 0 个，未处理 2 个。\n" +
                                   std::wstring(texts::kBatchCancelled), 0),
            0u)
      << ::testing::PrintToString(summary.text);
  AnswerMessageBox(summary.window);
  WaitForWindowGone(summary.window);
  EXPECT_TRUE(FileExists(inputs_[0] + L".vsb"));
  EXPECT_EQ(ReadFileBytes(inputs_[1] + L".vsb"), "earlier");
  EXPECT_FALSE(FileExists(inputs_[2] + L".vsb"));
  for (const std::wstring& name : folder_.Names()) EXPECT_NE(name.substr(0, 4), L"~vsb") << name;
}

// The new files of jobs in `folder` with fewer than `bytes` in them so far.
std::size_t PartWritten(const std::wstring& folder, unsigned long long bytes) {
  std::size_t count = 0;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\~vsb*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    count += ((static_cast<unsigned long long>(found.nFileSizeHigh) << 32) | found.nFileSizeLow) < bytes;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return count;
}

// A label's text as one message reads it: its length and then its text would be two looks at
// a text that changes meanwhile.
std::wstring TextInOneRead(HWND label) {
  wchar_t text[256] = {};
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(label, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, kWaitMs, &copied)) {
    return {};
  }
  return std::wstring(text, copied);
}

// Several files' jobs at once from the window: the progress window names the latest file
// started, its number never going back; 取消 while several are under way leaves every output
// whole or not there, and no new file behind. (That a job under way writes nothing more is seen
// in the jobs' tests, which stop the jobs at the cancel: a program's job threads cannot be held
// safely while they allocate, as the window's thread would wait for their heap.)
TEST_F(BatchWindowTest, SeveralJobsAtOnceNameTheLatestStartedAndACancelLeavesNoPartOfThem) {
  // The program runs on this process's processors: as many jobs at once, up to a runner's
  // threads.
  const std::size_t processors = ProcessorsOfProcess();
  if (processors == 1) GTEST_SKIP() << "one processor: one job at a time";
  const int atOnce = static_cast<int>(std::min(processors, Win32ThreadRunner::kMaxWorkers));
  constexpr int kFiles = 4000;
  constexpr unsigned long long kSize = 4096;
  const std::wstring tree = folder_ / L"许多";
  ASSERT_TRUE(CreateDirectoryW(tree.c_str(), nullptr));
  auto nameOf = [](int i) {
    wchar_t name[16];
    swprintf(name, 16, L"f%04d.txt", i);
    return std::wstring(name);
  };
  // Made from the Linux side, where a new name costs no read of the whole folder.
  ASSERT_TRUE(RunShellInFolder(tree, "for n in $(seq -f f%04g.txt 0 3999); do printf %4096s x > $n; done", [&] {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    return GetFileAttributesExW((tree + L"\\" + nameOf(kFiles - 1)).c_str(), GetFileExInfoStandard, &data) &&
           data.nFileSizeLow == kSize;
  }));
  inputs_ = {tree};
  Start();
  PostMessageW(w_.Unit(kRc4Id), BM_CLICK, 0, 0);
  ASSERT_TRUE(PollUntil(kWaitMs, [&] { return IsChecked(w_.Unit(kRc4Id)); }));
  PostMessageW(w_.Unit(kEncryptId), BM_CLICK, 0, 0);
  // The window of the batch under way, not the one of its list made before.
  HWND progress = nullptr;
  int latest = 0, changes = 0;
  std::wstring wrong;
  ASSERT_TRUE(PollUntil(kWaitMs, [&] {
    progress = WaitForTopWindow(w_.app.pid(), kProgressWindowClass, nullptr, 0);
    const std::wstring text = progress ? TextInOneRead(GetDlgItem(progress, kProgressFileId)) : L"";
    int number = 0, of = 0;
    if (swscanf(text.c_str(), L"第 %d / %d 个文件：", &number, &of) != 2) return false;
    if (of != kFiles || number < latest || number < 1 ||
        text != L"第 " + std::to_wstring(number) + L" / 4000 个文件：" + nameOf(number - 1)) {
      wrong = text;
      return true;
    }
    changes += number != latest;
    latest = number;
    return changes >= 3;
  }, 1));
  EXPECT_EQ(wrong, L"") << "after " << latest;
  ASSERT_TRUE(PollUntil(kWaitMs, [&] { return PartWritten(tree, ~0ull) >= 2; }, 1))
      << "the batch ended before two of its files were under way at once";
  // The batch ends at once, and its progress window with it: the summary tells that it was
  // cancelled.
  PostMessageW(GetDlgItem(progress, kProgressCancelId), BM_CLICK, 0, 0);
  const MessageBoxInfo summary = WaitForMessageBox(w_.app.pid(), 60000);
  ASSERT_NE(summary.window, nullptr);
  int written = -1, failed = -1, skipped = -1, notDone = -1;
  ASSERT_EQ(swscanf(summary.text.c_str(), L"加密结束：成功 %d 个，失败 %d 个，跳过 %d 个，未处理 %d 个。", &written, &failed,
                    &skipped, &notDone),
            4)
      << ::testing::PrintToString(summary.text);
  EXPECT_NE(summary.text.find(texts::kBatchCancelled), std::wstring::npos)
      << ::testing::PrintToString(summary.text);
  AnswerMessageBox(summary.window);
  WaitForWindowGone(summary.window);
  EXPECT_EQ(failed + skipped, 0);
  EXPECT_EQ(written + notDone, kFiles);
  EXPECT_GE(written, latest - atOnce) << "the files started before the latest seen, but those under way";
  EXPECT_GT(notDone, 0);
  int outputs = 0;
  for (int i = 0; i < kFiles; ++i) {
    const std::wstring output = tree + L"\\" + nameOf(i) + L".vsb";
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(output.c_str(), GetFileExInfoStandard, &data)) continue;
    ++outputs;
    EXPECT_EQ(data.nFileSizeLow, kSize) << ::testing::PrintToString(output) << ": whole or not there";
  }
  EXPECT_EQ(outputs, written);
  EXPECT_EQ(PartWritten(tree, ~0ull), 0u) << "new files left behind";
}

// 执行后自动退出 ends the program after a batch only when every file succeeded.
TEST_F(BatchWindowTest, AFailingFileIsNamedWithItsReasonAndTheOthersAreDone) {
  Start();
  PostMessageW(w_.Unit(kExitAfterRunId), BM_CLICK, 0, 0);
  ASSERT_TRUE(PollUntil(kWaitMs, [&] { return IsChecked(w_.Unit(kExitAfterRunId)); }));
  ASSERT_EQ(Run(kEncryptId).outcome.rfind(texts::kBatchEncryptSucceeded, 0), 0u);
  EXPECT_TRUE(w_.app.WaitForExit(kWaitMs)) << "every file written: the program ends";
  TearDown();
  ASSERT_TRUE(WriteFileBytes(inputs_[1] + L".vsb", "not a DES file"));
  for (std::wstring& input : inputs_) {
    DeleteFileW(input.c_str());
    input += L".vsb";
  }
  // Decrypting: a file that is no DES file of this password is refused, the others done.
  Start();
  PostMessageW(w_.Unit(kExitAfterRunId), BM_CLICK, 0, 0);
  ASSERT_TRUE(PollUntil(kWaitMs, [&] { return IsChecked(w_.Unit(kExitAfterRunId)); }));
  const BatchRun run = Run(kDecryptId);
  EXPECT_TRUE(IsWindow(w_.main)) << "a file failed: the window stays";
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
