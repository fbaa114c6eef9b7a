// A commit stopped between its steps, as a power cut or a kill would stop it: the process
// that commits runs under this test as its debugger (tests/jobs/stopping_debugger.h), which
// ends it just before its Nth change of a file's information (the move into the target's
// place, then the attributes), whatever those steps are. No stop may leave the new bytes in a file without the marks of
// a new file, since no clean-up would ever take such a file for a leftover.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "tests/jobs/stopping_debugger.h"
#include "tests/jobs/test_files.h"
#include "tests/support/app_driver.h"

namespace vossbar::testing {
namespace {

constexpr wchar_t kNewBytes[] = L"decrypted data of the stopped job";

// How a run of the committing process ended.
struct StoppedRun {
  bool ran = false;       // it ran under the debugger up to its end or its stop
  bool stopped = false;   // ended before its `stopAt`th change of file information
  int changesSeen = 0;    // the changes it began before its end
};

// Runs the committing process onto `target` and ends it just before its `stopAt`th change
// of a file's information after its flush (0: never).
StoppedRun RunStoppedAt(const std::wstring& target, int stopAt) {
  StoppedRun run;
  const std::wstring command = L"\"" COMMIT_STOP_TARGET_EXE L"\" \"" + target + L"\" \"" + kNewBytes + L"\"";
  // "commit": the bytes are written and flushed, the steps of the commit come next.
  const DebuggedRun debugged = RunUnderDebugger(command, {"NtSetInformationFile"},
                                                [&](std::size_t, const CallArguments&) {
                                                  return ++run.changesSeen == stopAt;
                                                });
  run.ran = debugged.ran;
  run.stopped = debugged.ended;
  return run;
}

std::string NewBytes() {
  const std::wstring text = kNewBytes;
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

TEST(StoppedCommit, NeverLeavesTheNewBytesInAFileWithoutTheMarks) {
  TempFolder folder{L"vossbar-stopped-commit"};
  ASSERT_FALSE(folder.path().empty());
  const std::wstring target = folder / L"报告.doc";
  // 1: before the move; 2: after the move, before the attributes; 3: never stopped.
  for (int stopAt = 1; stopAt <= 3; ++stopAt) {
    SCOPED_TRACE(stopAt);
    ASSERT_TRUE(WriteFileBytes(target, "the target as it was"));
    const StoppedRun run = RunStoppedAt(target, stopAt);
    ASSERT_TRUE(run.ran) << "the committing process did not run to its commit";
    EXPECT_EQ(run.stopped, stopAt <= 2);
    if (stopAt == 3) {
      EXPECT_EQ(run.changesSeen, 2) << "a commit of two steps";
    }

    bool anywhere = false;
    for (const std::wstring& name : folder.Names()) {
      const std::wstring path = folder / name;
      if (ReadFileBytes(path) != NewBytes()) continue;
      anywhere = true;
      const DWORD attributes = GetFileAttributesW(path.c_str());
      if (path != target) {
        EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN)
            << "a copy of the new bytes without the marks: " << ::testing::PrintToString(name);
      }
    }
    EXPECT_TRUE(anywhere) << "the new bytes were written before the commit";
    EXPECT_EQ(ReadFileBytes(target), stopAt == 1 ? "the target as it was" : NewBytes());

    // The next job into the folder leaves no other copy of them.
    ASSERT_TRUE(ReplaceWith(folder / L"next.bin", "the next job"));
    for (const std::wstring& name : folder.Names()) {
      if (folder / name != target) {
        EXPECT_NE(ReadFileBytes(folder / name), NewBytes()) << ::testing::PrintToString(name);
      }
    }
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

// A job onto the same target as another job held up in its commit, past the moment any hold
// is waited out (a disk busy with other writes can hold a commit's steps up that long): the
// later job waits for the commit to end and then replaces its output, as it would one after
// the other. Its look at the target and its own move both meet the held commit.
TEST(StoppedCommit, AJobOntoTheSameTargetWaitsForAnotherHeldUpInItsCommit) {
  TempFolder folder{L"vossbar-held-commit"};
  ASSERT_FALSE(folder.path().empty());
  const std::wstring target = folder / L"同一 输出.vsb";
  ASSERT_TRUE(WriteFileBytes(target, "the target as it was"));
  const std::string laterBytes = "the job that came second";
  bool laterWritten = false;
  std::thread later;
  int changesSeen = 0;
  const std::wstring command = L"\"" COMMIT_STOP_TARGET_EXE L"\" \"" + target + L"\" \"" + kNewBytes + L"\"";
  const DebuggedRun debugged = RunUnderDebugger(command, {"NtSetInformationFile"},
                                                [&](std::size_t, const CallArguments&) {
    // 2: moved into the target's place, still open, before its attributes.
    if (++changesSeen == 2) {
      later = std::thread([&] { laterWritten = ReplaceWith(target, laterBytes); });
      Sleep(2500);
    }
    return false;
  });
  if (later.joinable()) later.join();
  ASSERT_TRUE(debugged.ran) << "the committing process did not run to its commit";
  EXPECT_EQ(debugged.exitCode, 0u) << "the held commit itself succeeded";
  ASSERT_EQ(changesSeen, 2);
  EXPECT_TRUE(laterWritten) << "the later job failed for the held commit";
  EXPECT_EQ(ReadFileBytes(target), laterBytes);
  EXPECT_EQ(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

}  // namespace
}  // namespace vossbar::testing
