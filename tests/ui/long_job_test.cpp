// Long jobs started from the real main window, with the program held to one processor so that
// the job and the window compete for it: the window keeps answering, the progress window comes
// and goes, and a cancel (from the progress window or by closing the main window) writes
// nothing. A long job is held (JobThreads) while a test looks, so that the test looks at a
// job that is still running however fast the machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "resources/texts.h"
#include "tests/ui/main_window_fixture.h"
#include "tests/ui/window_driver.h"
#include "ui/main_window_units.h"
#include "ui/progress_job.h"
#include "ui/progress_window.h"

namespace vossbar::testing {
namespace {

// Held, a job's size has only to outlast the moment between its start and the hold: a 16 MiB
// job, over before its window is due, passed these tests on one processor of a busy machine
// where the whole 256 MiB took 1 to 4 s.
constexpr unsigned long long kLongJobBytes = 256ull << 20;
// A job of the long size on one processor of a slow machine.
const DWORD kLongJobTimeoutMs = 4 * kWaitMs;

bool StartsWith(const std::wstring& text, const wchar_t* start) {
  return text.rfind(start, 0) == 0;
}

HWND ProgressWindowOf(DWORD pid, DWORD timeoutMs) {
  return WaitForTopWindow(pid, kProgressWindowClass, nullptr, timeoutMs);
}

class LongJobTest : public MainWindowFixture {
 protected:
  LongJobTest() { processors_ = kOneProcessor; }

  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    MainWindowFixture::SetUp();
    // The password shown: these jobs ask for no second entry.
    PostMessageW(Unit(kShowPasswordId), BM_CLICK, 0, 0);
    ASSERT_TRUE(PollUntil(kWaitMs, [&] { return IsChecked(Unit(kShowPasswordId)); }));
  }

  // Fills the boxes for a DES job from `input` to `output`, presses 加密 and agrees to
  // replace an output that exists.
  void StartEncryption(const std::wstring& input, const std::wstring& output) {
    SetControlText(Unit(kFileNameId), input);
    SetControlText(Unit(kOutputNameId), output);
    SetControlText(Unit(kPasswordId), L"长 任务");
    const bool exists = FileExists(output);
    PostMessageW(Unit(kEncryptId), BM_CLICK, 0, 0);
    if (!exists) return;
    const MessageBoxInfo question = WaitForMessageBox(w_.app.pid());
    ASSERT_NE(question.window, nullptr);
    ASSERT_EQ(question.text.rfind(texts::kReplaceQuestionBefore, 0), 0u);
    AnswerMessageBox(question.window, IDYES);
    WaitForWindowGone(question.window);
  }

  // The job's message box: read, closed, and its text returned.
  std::wstring AnswerJobMessage() {
    const MessageBoxInfo box = WaitForMessageBox(w_.app.pid(), kLongJobTimeoutMs);
    if (!box.window) return L"(no message box)";
    AnswerMessageBox(box.window);
    WaitForWindowGone(box.window);
    return box.text;
  }

  // A large input and a target that exists already, and what they hold.
  void MakeLongJobFiles() {
    ASSERT_TRUE(WriteLargeFile(input_, kLongJobBytes));
    ASSERT_TRUE(WriteFileBytes(target_, "the target as it was"));
    inputDigest_ = FileDigest(input_);
    targetDigest_ = FileDigest(target_);
  }
  // By digest: a target that was written after all may be too large to read into memory here.
  void ExpectNothingWritten() {
    EXPECT_EQ(FileDigest(target_), targetDigest_) << "the target is as it was";
    EXPECT_EQ(FileDigest(input_), inputDigest_) << "the input is only read";
    EXPECT_EQ(folder_.Names(), (std::vector<std::wstring>{L"input.bin", L"target.vsb"}))
        << "no temporary file is left";
  }

  TempFolder folder_{L"vossbar-ui-long-job"};
  const std::wstring input_ = folder_ / L"input.bin";
  const std::wstring target_ = folder_ / L"target.vsb";
  unsigned long long inputDigest_ = 0;
  unsigned long long targetDigest_ = 0;
};

TEST_F(LongJobTest, TheWindowAnswersShowsProgressAndLocksOnlyTheJobsUnits) {
  // The target exists: the replace question comes after the checks, which run on a thread of
  // their own, so what is held is the job.
  MakeLongJobFiles();
  JobThreads job(w_.app);
  StartEncryption(input_, target_);
  ASSERT_TRUE(job.Hold());

  HWND progress = ProgressWindowOf(w_.app.pid(), kWaitMs);
  ASSERT_NE(progress, nullptr) << "a job that has not ended gets its window";
  EXPECT_EQ(GetWindow(progress, GW_OWNER), w_.main);
  EXPECT_EQ(WindowText(GetDlgItem(progress, kProgressActionId)), texts::kEncrypting);
  EXPECT_EQ(WindowText(GetDlgItem(progress, kProgressCancelId)), texts::kCancel);
  EXPECT_EQ(WindowText(GetDlgItem(progress, kProgressFileId)), L"input.bin");
  // The times come with the first figures.
  std::wstring spent, left;
  EXPECT_TRUE(PollUntil(kWaitMs, [&] {
    spent = WindowText(GetDlgItem(progress, kProgressSpentId));
    left = WindowText(GetDlgItem(progress, kProgressLeftId));
    return !spent.empty() && !left.empty();
  }));
  const std::wstring spentStart = std::wstring(texts::kTimeSpent) + L"00:";
  EXPECT_EQ(spent.substr(0, spentStart.size()), spentStart);
  EXPECT_PRED2(StartsWith, left, texts::kTimeLeft);
  for (int id : {kEncryptId, kDecryptId, kChooseFileId, kChooseOutputId, kFileNameId,
                 kOutputNameId, kPasswordId, kDesId, kRc4Id, kGenerateId, kLengthId,
                 kDeleteOriginalId}) {
    EXPECT_FALSE(IsWindowEnabled(Unit(id))) << "unit " << id << " takes input during the job";
  }
  for (int id : {kShowPasswordId, kExitAfterRunId, kHelpButtonId}) {
    EXPECT_TRUE(IsWindowEnabled(Unit(id))) << "unit " << id << " is locked for no reason";
  }

  // The job runs on the window's one processor while the window is asked for its figures
  // until they move: every answer came while the job ran, since the job is held again
  // before it could end. A window that waited for the job would answer only once it ended.
  HWND bytes = GetDlgItem(progress, kProgressBytesId);
  const std::wstring before = WindowText(bytes);
  job.Release();
  EXPECT_TRUE(PollUntil(kWaitMs, [&] {
    return WaitForWindowThread(w_.main) && WindowText(bytes) != before;
  })) << "the window stopped answering, or the job stood still";
  ASSERT_TRUE(job.Hold());
  EXPECT_TRUE(IsWindow(progress)) << "the job ended while the window was asked";
  job.Release();

  const MessageBoxInfo box = WaitForMessageBox(w_.app.pid(), kLongJobTimeoutMs);
  ASSERT_NE(box.window, nullptr);
  EXPECT_FALSE(IsWindow(progress)) << "the progress window goes before the message box comes";
  EXPECT_PRED2(StartsWith, box.text, texts::kEncryptSucceeded);
  AnswerMessageBox(box.window);
  WaitForWindowGone(box.window);
  EXPECT_TRUE(PollUntil(kWaitMs, [&] { return IsWindowEnabled(Unit(kEncryptId)) != FALSE; }));
  EXPECT_TRUE(IsWindowEnabled(Unit(kFileNameId)));
  EXPECT_TRUE(IsWindowEnabled(Unit(kOutputNameId)));
}

// The progress window waits for the job to outlast its delay, so that a job that ends sooner
// shows none: the window never comes before the delay has passed since the click, and it goes
// before the job's message and never comes after it. Held from its start, the job outlasts
// the delay on any machine, so the window comes, and when it comes is compared with the
// click every time; a slow machine can only make it later.
TEST_F(LongJobTest, TheProgressWindowComesOnlyOnceTheJobHasOutlastedItsDelay) {
  ASSERT_TRUE(WriteLargeFile(input_, kLongJobBytes));
  JobThreads job(w_.app);
  const DWORD clicked = GetTickCount();
  StartEncryption(input_, target_);
  ASSERT_TRUE(job.Hold());
  HWND progress = nullptr;
  ASSERT_TRUE(PollUntil(kWaitMs, [&] {
    progress = ProgressWindowOf(w_.app.pid(), 0);
    return progress != nullptr;
  }, 5)) << "a held job got no progress window";
  const DWORD progressAfterMs = GetTickCount() - clicked;
  EXPECT_GE(progressAfterMs, kProgressDelayMs) << "the progress window came before its delay";
  job.Release();
  const std::wstring message = AnswerJobMessage();
  EXPECT_FALSE(IsWindow(progress)) << "the progress window outlived the job";
  EXPECT_PRED2(StartsWith, message, texts::kEncryptSucceeded);
  // Back in its loop after the message, the window has done all that the job's end asked of it.
  ASSERT_TRUE(WaitForWindowThread(w_.main));
  EXPECT_EQ(ProgressWindowOf(w_.app.pid(), 0), nullptr) << "a progress window after the job's end";
}

TEST_F(LongJobTest, CancelFromTheProgressWindowWritesNothingAndIsToldOnce) {
  struct Way {
    const char* name;
    void (*cancel)(HWND progress);
  };
  const Way ways[] = {
      {"取消", [](HWND progress) { PressButton(progress, texts::kCancel); }},
      {"Esc", [](HWND progress) { PostKey(GetDlgItem(progress, kProgressCancelId), VK_ESCAPE); }},
      {"closed", [](HWND progress) { PostMessageW(progress, WM_CLOSE, 0, 0); }},
  };
  MakeLongJobFiles();
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    JobThreads job(w_.app);
    StartEncryption(input_, target_);
    ASSERT_TRUE(job.Hold());
    HWND progress = ProgressWindowOf(w_.app.pid(), kWaitMs);
    ASSERT_NE(progress, nullptr);
    way.cancel(progress);
    // A held job is let go only once the stop is taken: it cannot end before.
    ASSERT_TRUE(WaitForPostedMessages(progress));
    job.Release();
    EXPECT_EQ(AnswerJobMessage(), texts::kJobCancelled);
    // The job's end has been handled in full once its units take input again.
    EXPECT_TRUE(PollUntil(kWaitMs, [&] { return IsWindowEnabled(Unit(kEncryptId)) != FALSE; }));
    ASSERT_TRUE(WaitForWindowThread(w_.main));
    EXPECT_EQ(WaitForTopWindow(w_.app.pid(), L"#32770", nullptr, 0), nullptr)
        << "a second message box";
    EXPECT_FALSE(IsWindow(progress));
    ExpectNothingWritten();
  }
}

// An encryption that deletes its original reads its output back after the pass: the window
// says it checks, and counts the input's bytes twice, so that the bar does not stand full
// while the check runs. A cancel then keeps every file as it was.
TEST_F(LongJobTest, AJobThatDeletesItsOriginalSaysItChecksAndCountsBothReads) {
  MakeLongJobFiles();
  PostMessageW(Unit(kDeleteOriginalId), BM_CLICK, 0, 0);
  ASSERT_TRUE(PollUntil(kWaitMs, [&] { return IsChecked(Unit(kDeleteOriginalId)); }));
  JobThreads job(w_.app);
  StartEncryption(input_, target_);
  const MessageBoxInfo question = WaitForMessageBox(w_.app.pid());
  ASSERT_NE(question.window, nullptr);
  ASSERT_EQ(question.text.rfind(texts::kDeleteOriginalsBefore, 0), 0u);
  AnswerMessageBox(question.window, IDYES);
  WaitForWindowGone(question.window);
  ASSERT_TRUE(job.Hold());

  HWND progress = ProgressWindowOf(w_.app.pid(), kWaitMs);
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(WindowText(GetDlgItem(progress, kProgressActionId)), texts::kEncryptingAndChecking);
  // On a busy machine the job may be held, and the window come, before the job knows its
  // size ("0.0 MB / 0.0 MB"): it is then let run in short steps until the window shows the
  // total the job sets, far too short for a job of this size to end.
  const std::wstring total = L" / 512.0 MB";  // 256 MiB, read by the pass and again by the check
  std::wstring bytes;
  const auto showsTotal = [&] {
    bytes = WindowText(GetDlgItem(progress, kProgressBytesId));
    return bytes.size() >= total.size() && bytes.compare(bytes.size() - total.size(), total.size(), total) == 0;
  };
  EXPECT_TRUE(PollUntil(kWaitMs, [&] {
    if (showsTotal()) return true;
    job.Release();
    Sleep(5);
    return job.Hold() && showsTotal();
  })) << ::testing::PrintToString(bytes);
  PressButton(progress, texts::kCancel);
  ASSERT_TRUE(WaitForPostedMessages(progress));
  job.Release();
  EXPECT_EQ(AnswerJobMessage(), texts::kJobCancelled);
  ExpectNothingWritten();
}

// A close during a job asks first, 否 the default: 否 keeps the job running and the window
// open, 是 cancels the job, and the window goes once its end has been told.
TEST_F(LongJobTest, ClosingTheMainWindowDuringAJobAsksWhetherToCancelIt) {
  MakeLongJobFiles();
  JobThreads job(w_.app);
  StartEncryption(input_, target_);
  ASSERT_TRUE(job.Hold());
  HWND progress = ProgressWindowOf(w_.app.pid(), kWaitMs);
  ASSERT_NE(progress, nullptr);
  for (const int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer == IDNO ? "否" : "是");
    PostMessageW(w_.main, WM_CLOSE, 0, 0);
    const MessageBoxInfo question = WaitForMessageBox(w_.app.pid());
    ASSERT_NE(question.window, nullptr);
    EXPECT_EQ(question.text, texts::kCancelJobToClose);
    EXPECT_EQ(GetWindow(question.window, GW_OWNER), w_.main);
    EXPECT_TRUE((GetWindowLongW(GetDlgItem(question.window, IDNO), GWL_STYLE) & BS_TYPEMASK) ==
                BS_DEFPUSHBUTTON)
        << "否 is the default";
    AnswerMessageBox(question.window, answer);
    WaitForWindowGone(question.window);
    // Back in its loop, the window has handled the answer to its end.
    ASSERT_TRUE(WaitForWindowThread(w_.main));
    if (answer == IDNO) {
      // The job goes on: its progress window stays until it is cancelled there.
      EXPECT_TRUE(IsWindow(progress));
      EXPECT_FALSE(w_.app.WaitForExit(0));
      EXPECT_FALSE(IsWindowEnabled(Unit(kEncryptId))) << "the job still runs";
    }
  }
  job.Release();
  EXPECT_EQ(AnswerJobMessage(), texts::kJobCancelled);
  DWORD exitCode = 1234;
  ASSERT_TRUE(w_.app.WaitForExit(kWaitMs, &exitCode)) << "the program closes after the job";
  EXPECT_EQ(exitCode, 0u);
  ExpectNothingWritten();
}

// Before the progress window has come, Esc reaches the main window: it stops the job and
// keeps the window with all that was typed into it.
TEST_F(LongJobTest, EscInTheMainWindowCancelsTheJobOnly) {
  MakeLongJobFiles();
  JobThreads job(w_.app);
  StartEncryption(input_, target_);
  ASSERT_TRUE(job.Hold());
  PostKey(w_.main, VK_ESCAPE);
  ASSERT_TRUE(WaitForPostedMessages(w_.main));
  job.Release();
  EXPECT_EQ(AnswerJobMessage(), texts::kJobCancelled);
  EXPECT_TRUE(PollUntil(kWaitMs, [&] { return IsWindowEnabled(Unit(kEncryptId)) != FALSE; }));
  EXPECT_FALSE(w_.app.WaitForExit(0)) << "the program goes on";
  EXPECT_EQ(WindowText(Unit(kFileNameId)), input_);
  EXPECT_EQ(WindowText(Unit(kOutputNameId)), target_);
  EXPECT_EQ(WindowText(Unit(kPasswordId)), L"长 任务");
  ExpectNothingWritten();
}

// A close that reaches the window while the outcome box opens waits for the box to be read.
TEST_F(LongJobTest, TheOutcomeBoxIsShownWholeBeforeTheWindowGoes) {
  MakeLongJobFiles();
  JobThreads job(w_.app);
  StartEncryption(input_, target_);
  ASSERT_TRUE(job.Hold());
  HWND progress = ProgressWindowOf(w_.app.pid(), kWaitMs);
  ASSERT_NE(progress, nullptr);
  PressButton(progress, texts::kCancel);
  ASSERT_TRUE(WaitForPostedMessages(progress));
  job.Release();
  HWND box = WaitForTopWindow(w_.app.pid(), L"#32770", nullptr, kLongJobTimeoutMs);
  ASSERT_NE(box, nullptr);
  PostMessageW(w_.main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitForPostedMessages(box));
  ASSERT_TRUE(IsWindow(box)) << "the close took the box away";
  EXPECT_EQ(AnswerJobMessage(), texts::kJobCancelled);
  DWORD exitCode = 1234;
  ASSERT_TRUE(w_.app.WaitForExit(kWaitMs, &exitCode)) << "the window goes after the box";
  EXPECT_EQ(exitCode, 0u);
  ExpectNothingWritten();
}

}  // namespace
}  // namespace vossbar::testing
