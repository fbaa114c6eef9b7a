// Long command-line jobs of the real program, held to one processor: the progress window on
// its own, gone before the outcome's message box, a cancel that writes nothing and ends
// with exit code 1, an input changed during the job, told as such, and the new file of a
// killed job, which the next job removes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/texts.h"
#include "tests/support/app_driver.h"
#include "tests/support/linux_side.h"
#include "tests/support/program_run.h"
#include "ui/progress_window.h"

namespace vossbar::testing {
namespace {

// However fast the job, the test holds it (JobThreads) while it looks, so the job's size has
// only to outlast the moment between its start and the hold, in which it wrote two pieces
// (512 KiB) at most, on one processor of a busy machine where the whole 256 MiB took 1 to 4 s;
// a 16 MiB job, over before its window is due, passed these tests there.
constexpr unsigned long long kLongJobBytes = 256ull << 20;
// A job of that size on one processor of a slow machine.
const DWORD kLongJobTimeoutMs = 4 * kWaitMs;

// The job's outcome: one box with `text`, answered, and then the program's end with
// `exitCode` (a second box, or none, fails the wait).
void ExpectOneOutcome(AppProcess& app, const std::wstring& text, DWORD exitCode) {
  const MessageBoxInfo box = WaitForMessageBox(app.pid(), kLongJobTimeoutMs);
  ASSERT_NE(box.window, nullptr);
  EXPECT_EQ(box.text, text);
  AnswerMessageBox(box.window);
  DWORD ended = 1234;
  ASSERT_TRUE(app.WaitForExit(kWaitMs, &ended)) << "a second message box, or none";
  EXPECT_EQ(ended, exitCode);
}

class LongCliJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    ASSERT_TRUE(WriteLargeFile(input_, kLongJobBytes));
    ASSERT_TRUE(WriteFileBytes(target_, "the target as it was"));
  }

  AppProcess StartEncryption() {
    return StartApp(VOSSBAR_EXE, L"enc " + Quoted(input_) + L" " + Quoted(target_) + L" des",
                    {{kPasswordVariable, L"命令行 长任务"}}, L"", kOneProcessor);
  }

  TempFolder folder_{L"vossbar-e2e-long"};
  const std::wstring input_ = folder_ / L"input.bin";
  const std::wstring target_ = folder_ / L"target.vsb";
};

TEST_F(LongCliJobTest, ShowsTheProgressWindowOnItsOwnUntilTheOutcomeIsTold) {
  AppProcess app = StartEncryption();
  ASSERT_TRUE(app.started());
  JobThreads job = JobThreads::OfCommandLineJob(app);
  ASSERT_TRUE(job.Hold());
  HWND progress = WaitForTopWindow(app.pid(), kProgressWindowClass, texts::kEncrypt, kWaitMs);
  ASSERT_NE(progress, nullptr) << "a job that has not ended gets its window";
  EXPECT_EQ(GetWindow(progress, GW_OWNER), nullptr);
  EXPECT_EQ(WindowText(GetDlgItem(progress, kProgressActionId)), texts::kEncrypting);
  job.Release();

  const MessageBoxInfo box = WaitForMessageBox(app.pid(), kLongJobTimeoutMs);
  ASSERT_NE(box.window, nullptr);
  EXPECT_FALSE(IsWindow(progress)) << "the progress window goes before the message box comes";
  EXPECT_EQ(box.text, texts::kEncryptSucceeded + target_);
  AnswerMessageBox(box.window);
  DWORD exitCode = 1234;
  ASSERT_TRUE(app.WaitForExit(kWaitMs, &exitCode));
  EXPECT_EQ(exitCode, 0u);
  WIN32_FILE_ATTRIBUTE_DATA written = {};
  ASSERT_TRUE(GetFileAttributesExW(target_.c_str(), GetFileExInfoStandard, &written));
  EXPECT_EQ((static_cast<unsigned long long>(written.nFileSizeHigh) << 32) | written.nFileSizeLow,
            kLongJobBytes + 8)
      << "the DES file: the length field and the data, a multiple of 8 already";
}

TEST_F(LongCliJobTest, CancelWritesNothingTellsItOnceAndExitsWithOne) {
  const unsigned long long inputDigest = FileDigest(input_);
  const unsigned long long targetDigest = FileDigest(target_);
  AppProcess app = StartEncryption();
  ASSERT_TRUE(app.started());
  JobThreads job = JobThreads::OfCommandLineJob(app);
  ASSERT_TRUE(job.Hold());
  HWND progress = WaitForTopWindow(app.pid(), kProgressWindowClass, nullptr, kWaitMs);
  ASSERT_NE(progress, nullptr);
  ASSERT_TRUE(PressButton(progress, texts::kCancel));
  ASSERT_TRUE(WaitForPostedMessages(progress)) << "the click is taken before the job runs on";
  job.Release();

  ASSERT_NO_FATAL_FAILURE(ExpectOneOutcome(app, texts::kJobCancelled, 1));
  EXPECT_EQ(FileDigest(target_), targetDigest) << "the target is as it was";
  EXPECT_EQ(FileDigest(input_), inputDigest) << "the input is only read";
  EXPECT_EQ(folder_.Names(), (std::vector<std::wstring>{L"input.bin", L"target.vsb"}))
      << "no temporary file is left";
}

// The names of the new files of jobs in `folder`.
std::vector<std::wstring> TempFilesIn(const TempFolder& folder) {
  std::vector<std::wstring> temps;
  for (const std::wstring& name : folder.Names()) {
    if (name.rfind(L"~vsb", 0) == 0) temps.push_back(name);
  }
  return temps;
}

// Whether a job is writing its new file into `folder`: a new file with bytes in it (the job
// also makes and removes an empty one when it checks the folder, before its pass) that
// carries its hidden mark, the one of its two creation marks that Wine keeps. The mark
// comes a moment after the file, and a file without it is never removed: a job killed in
// between leaves a file that no later job may touch.
bool WritingInto(const TempFolder& folder) {
  for (const std::wstring& name : TempFilesIn(folder)) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (GetFileAttributesExW((folder / name).c_str(), GetFileExInfoStandard, &data) &&
        (data.nFileSizeLow | data.nFileSizeHigh) != 0 &&
        (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN)) {
      return true;
    }
  }
  return false;
}

// Holds `job` once it writes into `folder`: past every check it makes before its pass.
void HoldWhileWriting(JobThreads& job, const TempFolder& folder) {
  ASSERT_TRUE(PollUntil(kWaitMs, [&] { return WritingInto(folder); }, 1));
  ASSERT_TRUE(job.Hold());
  ASSERT_TRUE(WritingInto(folder)) << "the job ended before it was held";
}

// Kills the job of `app` in the middle of its writing into `folder`.
void KillWhileWriting(AppProcess& app, const TempFolder& folder) {
  JobThreads job = JobThreads::OfCommandLineJob(app);
  ASSERT_NO_FATAL_FAILURE(HoldWhileWriting(job, folder));
  app.Kill();
}

// A job killed while it writes leaves its new file, hidden; the next job into that folder
// removes it.
TEST_F(LongCliJobTest, TheNextJobRemovesTheNewFileOfAKilledOne) {
  AppProcess app = StartEncryption();
  ASSERT_TRUE(app.started());
  ASSERT_NO_FATAL_FAILURE(KillWhileWriting(app, folder_));
  ASSERT_TRUE(app.WaitForExit(kWaitMs));
  const std::vector<std::wstring> left = TempFilesIn(folder_);
  ASSERT_EQ(left.size(), 1u) << "the killed job's new file is left behind";
  EXPECT_TRUE(GetFileAttributesW((folder_ / left[0]).c_str()) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(ReadFileBytes(target_), "the target as it was");

  ASSERT_TRUE(WriteFileBytes(folder_ / L"small.txt", "small"));
  RunOptions options;
  options.password = L"p";
  const ProgramRun next = RunProgram(
      L"enc " + Quoted(folder_ / L"small.txt") + L" " + Quoted(folder_ / L"small.vsb") + L" rc4",
      options);
  ASSERT_TRUE(next.exited);
  EXPECT_EQ(next.exitCode, 0u);
  EXPECT_EQ(TempFilesIn(folder_), std::vector<std::wstring>{});
}

// A killed job's new file need not wait for the next job into that same folder: the next job
// into any folder removes it. A folder that no job wrote into is not touched, even where it
// holds what looks like a leftover.
TEST_F(LongCliJobTest, TheNextJobIntoAnotherFolderRemovesTheNewFileOfAKilledOne) {
  TempFolder elsewhere{L"vossbar-e2e-elsewhere"};
  TempFolder untouched{L"vossbar-e2e-untouched"};
  const std::wstring lookalike = untouched / L"~vsb0badf00d.tmp";
  ASSERT_TRUE(WriteFileBytes(lookalike, "no job's"));
  ASSERT_TRUE(SetFileAttributesW(lookalike.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY));

  AppProcess app = StartEncryption();
  ASSERT_TRUE(app.started());
  ASSERT_NO_FATAL_FAILURE(KillWhileWriting(app, folder_));
  ASSERT_TRUE(app.WaitForExit(kWaitMs));
  ASSERT_EQ(TempFilesIn(folder_).size(), 1u) << "the killed job's new file is left behind";

  ASSERT_TRUE(WriteFileBytes(elsewhere / L"small.txt", "small"));
  RunOptions options;
  options.password = L"p";
  const ProgramRun next = RunProgram(L"enc " + Quoted(elsewhere / L"small.txt") + L" " +
                                         Quoted(elsewhere / L"small.vsb") + L" rc4",
                                     options);
  ASSERT_TRUE(next.exited);
  EXPECT_EQ(next.exitCode, 0u);
  EXPECT_EQ(TempFilesIn(folder_), std::vector<std::wstring>{});
  EXPECT_EQ(ReadFileBytes(target_), "the target as it was");
  EXPECT_EQ(ReadFileBytes(lookalike), "no job's") << "a folder no job wrote into";
  SetFileAttributesW(lookalike.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A decryption whose input changes during the job (here from the Linux side, past the share
// mode the job holds it with) says so, by either method, and not that the password or the
// method is wrong; nothing is written.
TEST_F(LongCliJobTest, AnInputChangedDuringADecryptionIsToldAsSuch) {
  if (UnixPath(folder_.path()).empty()) GTEST_SKIP() << "needs Wine's Unix side";
  constexpr wchar_t kPassword[] = L"命令行 长任务";
  const std::wstring des = folder_ / L"input.bin.vsb";
  RunOptions options;
  options.password = kPassword;
  options.timeoutMs = kLongJobTimeoutMs;
  const ProgramRun encrypted = RunProgram(L"enc " + Quoted(input_) + L" " + Quoted(des) + L" des", options);
  ASSERT_TRUE(encrypted.exited);
  ASSERT_EQ(encrypted.exitCode, 0u);

  struct Case {
    const wchar_t* method;
    std::wstring file;
  };
  for (const Case& c : {Case{L"des", des}, Case{L"rc4", input_}}) {
    SCOPED_TRACE(::testing::PrintToString(std::wstring(c.method)));
    AppProcess app = StartApp(VOSSBAR_EXE, L"dec " + Quoted(c.file) + L" " + Quoted(target_) + L" " + c.method,
                              {{kPasswordVariable, kPassword}}, L"", kOneProcessor);
    ASSERT_TRUE(app.started());
    JobThreads job = JobThreads::OfCommandLineJob(app);
    ASSERT_NO_FATAL_FAILURE(HoldWhileWriting(job, folder_));
    ASSERT_TRUE(ResizeFromOutside(c.file, kLongJobBytes / 2));
    job.Release();
    ASSERT_NO_FATAL_FAILURE(ExpectOneOutcome(app, texts::kInputChangedWhileDecrypting, 1));
    EXPECT_EQ(ReadFileBytes(target_), "the target as it was");
    EXPECT_EQ(TempFilesIn(folder_), std::vector<std::wstring>{}) << "no new file is left";
  }
}

}  // namespace
}  // namespace vossbar::testing
