// Many small jobs at once into one folder: each job's clean-up looks for the leftovers of
// jobs that never ended while the others are creating, writing and committing their new
// files there. Every job must succeed, with exactly its own output. And many jobs at once
// onto one target: each must succeed, the target ending as one job's whole output.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "jobs/file_job.h"
#include "jobs/gbk_text.h"
#include "tests/jobs/test_files.h"
#include "tests/support/app_driver.h"
#include "tests/support/program_run.h"

namespace vossbar::testing {
namespace {

constexpr int kLoops = 4;
constexpr wchar_t kPassword[] = L"同一 目录";

std::wstring Numbered(const wchar_t* stem, int loop, int job) {
  wchar_t name[64];
  wsprintfW(name, L"%s-%d-%03d", stem, loop, job);
  return name;
}

// Runs kLoops loops of `jobsPerLoop` jobs at once, each job by `run` (true: written), and
// checks that every one succeeded with its own output and that no new file was left.
template <typename RunJob>
void RunLoopsIntoOneFolder(int jobsPerLoop, RunJob run) {
  TempFolder folder{L"vossbar-concurrent"};
  ASSERT_FALSE(folder.path().empty());
  const std::string plain = "a small file, one of many " + std::string(3000, 's');
  for (int loop = 0; loop < kLoops; ++loop) {
    for (int job = 0; job < jobsPerLoop; ++job) {
      ASSERT_TRUE(WriteFileBytes(folder / Numbered(L"in", loop, job), plain));
    }
  }

  std::atomic<int> failed{0};
  std::vector<std::wstring> failures(kLoops);
  std::vector<std::thread> loops;
  for (int loop = 0; loop < kLoops; ++loop) {
    loops.emplace_back([&, loop] {
      for (int job = 0; job < jobsPerLoop; ++job) {
        const CipherMethod method = job % 2 ? CipherMethod::Rc4 : CipherMethod::Des;
        std::wstring told;
        if (!run(folder / Numbered(L"in", loop, job), folder / Numbered(L"out", loop, job), method,
                 told)) {
          ++failed;
          if (failures[loop].empty()) failures[loop] = Numbered(L"out", loop, job) + L": " + told;
        }
      }
    });
  }
  for (std::thread& loop : loops) loop.join();
  std::printf("%d of %d jobs failed\n", failed.load(), kLoops * jobsPerLoop);
  EXPECT_EQ(failed.load(), 0);
  for (const std::wstring& failure : failures) {
    EXPECT_TRUE(failure.empty()) << ::testing::PrintToString(failure);
  }

  const ByteString data(plain.begin(), plain.end());
  const ByteString password = *ToGbk(kPassword);
  for (int loop = 0; loop < kLoops; ++loop) {
    for (int job = 0; job < jobsPerLoop; ++job) {
      const ByteString expected =
          reference::Encrypt(data, password, job % 2 ? CipherMethod::Rc4 : CipherMethod::Des);
      const std::string written = ReadFileBytes(folder / Numbered(L"out", loop, job));
      EXPECT_TRUE(ByteString(written.begin(), written.end()) == expected)
          << ::testing::PrintToString(Numbered(L"out", loop, job));
    }
  }
  for (const std::wstring& name : folder.Names()) {
    EXPECT_NE(name.rfind(L"~vsb", 0), 0u) << "left behind: " << ::testing::PrintToString(name);
  }
}

// Threads of one process: the clean-up of one job meets the new files of the others at any
// moment of their lives, the commit above all.
TEST(ConcurrentJobs, ManySmallJobsOfOneProcessIntoOneFolderAllSucceed) {
  RunLoopsIntoOneFolder(100, [](const std::wstring& in, const std::wstring& out, CipherMethod method,
                           std::wstring& told) {
    const JobResult result = CarryOutFileJob({JobAction::Encrypt, in, out, method, kPassword});
    told = L"job end " + std::to_wstring(static_cast<int>(result.end));
    return result.written();
  });
}

// The real program, started from the command line as a batch file's loops would: fewer
// jobs, since each start of the program under Wine costs far more than the job.
TEST(ConcurrentJobs, ManySmallCommandLineJobsIntoOneFolderAllSucceed) {
  RunLoopsIntoOneFolder(25, [](const std::wstring& in, const std::wstring& out, CipherMethod method,
                           std::wstring& told) {
    RunOptions options;
    options.password = kPassword;
    const ProgramRun run = RunProgram(
        L"enc " + Quoted(in) + L" " + Quoted(out) + (method == CipherMethod::Rc4 ? L" rc4" : L" des"), options);
    told = run.messages.empty() ? L"no message" : run.messages[0];
    return run.exited && run.exitCode == 0;
  });
}

// `total` jobs onto one target, `atOnce` of them running at any time, each encrypting an
// input of its own (so that a mixed output shows): every job must succeed, as when they
// run one after the other, and the target is one job's whole output, no new file left.
template <typename RunJob>
void RunJobsOntoOneTarget(int atOnce, int total, RunJob run) {
  TempFolder folder{L"vossbar-one-target"};
  ASSERT_FALSE(folder.path().empty());
  const ByteString password = *ToGbk(kPassword);
  std::vector<ByteString> outputs;
  for (int job = 0; job < total; ++job) {
    const std::string plain = "input " + std::to_string(job) + " " + std::string(20000 + job, 'a' + job % 26);
    ASSERT_TRUE(WriteFileBytes(folder / Numbered(L"in", 0, job), plain));
    outputs.push_back(reference::Encrypt(ByteString(plain.begin(), plain.end()), password, CipherMethod::Des));
  }
  const std::wstring target = folder / L"同一 输出.vsb";
  std::atomic<int> next{0}, failed{0};
  std::vector<std::wstring> told(atOnce);
  std::vector<std::thread> runners;
  for (int runner = 0; runner < atOnce; ++runner) {
    runners.emplace_back([&, runner] {
      for (int job; (job = next++) < total;) {
        std::wstring message;
        if (!run(folder / Numbered(L"in", 0, job), target, message)) {
          ++failed;
          if (told[runner].empty()) told[runner] = message;
        }
      }
    });
  }
  for (std::thread& runner : runners) runner.join();
  std::printf("%d jobs, %d at once, onto one target: %d failed\n", total, atOnce, failed.load());
  EXPECT_EQ(failed.load(), 0);
  for (const std::wstring& message : told) {
    EXPECT_TRUE(message.empty()) << ::testing::PrintToString(message);
  }
  const std::string written = ReadFileBytes(target);
  EXPECT_NE(std::find(outputs.begin(), outputs.end(), ByteString(written.begin(), written.end())), outputs.end())
      << "the target is one job's whole output";
  EXPECT_EQ(GetFileAttributesW(target.c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY), 0u);
  for (const std::wstring& name : folder.Names()) {
    EXPECT_NE(name.rfind(L"~vsb", 0), 0u) << "left behind: " << ::testing::PrintToString(name);
  }
}

// Each commit meets the others' checks of the target and their moves onto it.
TEST(ConcurrentJobs, JobsOfOneProcessOntoOneTargetAllSucceed) {
  RunJobsOntoOneTarget(8, 400, [](const std::wstring& in, const std::wstring& out, std::wstring& told) {
    const JobResult result = CarryOutFileJob({JobAction::Encrypt, in, out, CipherMethod::Des, kPassword});
    told = L"job end " + std::to_wstring(static_cast<int>(result.end));
    return result.written();
  });
}

// As a batch file started eight at once would, with the same output named in each.
TEST(ConcurrentJobs, EightCommandLineJobsAtOnceOntoOneTargetAllSucceed) {
  RunJobsOntoOneTarget(8, 100, [](const std::wstring& in, const std::wstring& out, std::wstring& told) {
    RunOptions options;
    options.password = kPassword;
    const ProgramRun run = RunProgram(L"enc " + Quoted(in) + L" " + Quoted(out) + L" des", options);
    told = run.messages.empty() ? L"no message" : run.messages[0];
    return run.exited && run.exitCode == 0;
  });
}

}  // namespace
}  // namespace vossbar::testing
