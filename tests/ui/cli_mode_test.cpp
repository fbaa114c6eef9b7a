#include "ui/cli_mode.h"

#include <gtest/gtest.h>

#include "jobs/gbk_text.h"
#include "resources/texts.h"
#include "tests/jobs/test_files.h"
#include "tests/support/app_driver.h"

namespace vossbar::testing {
namespace {

// The job carried out on this thread, with no window.
JobResult CarryOutHere(const FileJob& job, HWND, JobProgress* progress) {
  return CarryOutFileJob(job, progress);
}

class CommandLineModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder.path().empty());
    ASSERT_TRUE(WriteFileBytes(input, kPlain));
  }

  // Runs a call with the password from the environment, so no prompt appears.
  std::optional<int> Call(const std::wstring& arguments, const std::wstring& password = L"甲乙") {
    SetEnvironmentVariableW(kPasswordVariable, password.c_str());
    shown.clear();
    handed.clear();
    return RunCommandLine(L"\"C:\\程序 目录\\vossbar.exe\" " + arguments,
                          [this](const MessageRequest& r) {
                            shown.push_back(r.content);
                            return 0;
                          },
                          CarryOutHere, &handed);
  }

  // The same unattended; the lines written go to `written`. No password: the variable is
  // removed.
  int Quiet(const std::wstring& arguments, const std::optional<std::wstring>& password = L"甲乙") {
    SetEnvironmentVariableW(kPasswordVariable, password ? password->c_str() : nullptr);
    written.clear();
    return RunQuietly(L"\"C:\\程序 目录\\vossbar.exe\" " + arguments,
                      [this](const std::wstring& line, bool failure) {
                        written.push_back({line, failure});
                      },
                      CarryOutHere);
  }

  static std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

  const std::string kPlain = "command line content 内容";
  TempFolder folder{L"vossbar-cli"};
  const std::wstring input = folder / L"输入 文件.txt";
  const std::wstring output = folder / L"输出 文件.vsb";
  std::vector<std::wstring> shown;
  std::vector<std::wstring> handed;  // the files and folders the window is to open with
  struct Line {
    std::wstring text;
    bool failure;  // for the standard error
    bool operator==(const Line& other) const {
      return text == other.text && failure == other.failure;
    }
    friend void PrintTo(const Line& line, std::ostream* out) {
      *out << ::testing::PrintToString(line.text) << (line.failure ? " (error)" : " (output)");
    }
  };
  std::vector<Line> written;  // by an unattended run
  static std::vector<Line> OneLine(const std::wstring& text, bool failure) {
    return {{text, failure}};
  }
};

// An unattended run's line about `input`.
std::wstring About(const std::wstring& input, const std::wstring& told) {
  return input + texts::kFileReasonSeparator + told;
}

const std::wstring kInvalidCallWithFormat = std::wstring(texts::kCommandLineInvalid) + L"\n" +
                                            texts::kHelpFormatLabel + L"\n" +
                                            texts::kHelpCallFormat;

TEST_F(CommandLineModeTest, NoArgumentsMeansTheWindow) {
  EXPECT_EQ(Call(L""), std::nullopt);
  EXPECT_EQ(Call(L" \t  "), std::nullopt);
  EXPECT_TRUE(shown.empty());
}

TEST_F(CommandLineModeTest, InvalidCallsAreToldAndTouchNoFile) {
  const std::wstring in = Quoted(input), out = Quoted(output);
  struct Case {
    std::wstring arguments;
    const wchar_t* message;
  };
  const Case cases[] = {
      {L"enc", texts::kCommandLineInvalid},
      {L"enc " + in + L" " + out, texts::kCommandLineInvalid},
      {L"enc " + in + L" " + out + L" des extra", texts::kCommandLineInvalid},
      {L"encrypt " + in + L" " + out + L" des", texts::kCommandLineInvalid},
      {L"\"\" " + in + L" " + out + L" des", texts::kCommandLineInvalid},
      {L"\"\"", texts::kCommandLineInvalid},
      // Paths are handed to the window only when one of them names something.
      {Quoted(folder / L"无.txt") + L" " + Quoted(folder / L"也无.txt"), texts::kCommandLineInvalid},
      // One of the call's words makes it the call, whatever paths come with it.
      {in + L" " + in + L" " + in + L" des", texts::kCommandLineInvalid},
      {in + L" enc", texts::kCommandLineInvalid},
      {L"dec", texts::kCommandLineInvalid},
      {L"RC4", texts::kCommandLineInvalid},
      {L"enc " + in + L" " + out + L" aes", texts::kCommandLineMethodInvalid},
      {L"dec " + in + L" " + out + L" \"\"", texts::kCommandLineMethodInvalid},
      {L"enc " + in + L" " + out + L" rc4x", texts::kCommandLineMethodInvalid},
      {L"des " + in + L" " + out + L" enc", texts::kCommandLineInvalid},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Call(c.arguments), kExitInvalidCall) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(shown, std::vector<std::wstring>{c.message}) << ::testing::PrintToString(c.arguments);
    EXPECT_TRUE(handed.empty()) << ::testing::PrintToString(c.arguments);
    EXPECT_FALSE(FileExists(output));
  }
}

TEST_F(CommandLineModeTest, OneExistingFileAloneIsHandedToTheWindowWithItsFullPath) {
  EXPECT_EQ(Call(Quoted(input)), std::nullopt);
  EXPECT_EQ(handed, std::vector<std::wstring>{input});
  EXPECT_TRUE(shown.empty());

  // Relative to the current directory, and given in full as a drop gives it.
  wchar_t previous[MAX_PATH];
  ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, previous), 0u);
  ASSERT_TRUE(SetCurrentDirectoryW(folder.path().c_str()));
  const std::optional<int> relative = Call(L"\"输入 文件.txt\"");
  SetCurrentDirectoryW(previous);
  EXPECT_EQ(relative, std::nullopt);
  EXPECT_EQ(handed, std::vector<std::wstring>{input});
  EXPECT_TRUE(shown.empty());
}

// Explorer's "Send To" and a drop on the program's icon: several paths, files and folders,
// in the order given; those that are not there are named in one box and left out.
TEST_F(CommandLineModeTest, SeveralPathsAreHandedToTheWindowAndTheMissingNamedOnce) {
  const std::wstring second = folder / L"第二.doc", missing = folder / L"不在.doc";
  ASSERT_TRUE(WriteFileBytes(second, "2"));
  EXPECT_EQ(Call(Quoted(input) + L" " + Quoted(folder.path()) + L" " + Quoted(second)),
            std::nullopt);
  EXPECT_EQ(handed, (std::vector<std::wstring>{input, folder.path(), second}));
  EXPECT_TRUE(shown.empty());

  EXPECT_EQ(Call(Quoted(missing) + L" " + Quoted(input) + L" 也不在.txt"), std::nullopt);
  EXPECT_EQ(handed, std::vector<std::wstring>{input});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], std::wstring(texts::kPathsMissing) + L"\n" + missing + L"\n也不在.txt");
  EXPECT_FALSE(FileExists(output));
}

TEST_F(CommandLineModeTest, OneArgumentAloneThatNamesNoFileSaysSo) {
  for (const std::wstring& missing : {folder / L"无.txt", std::wstring(L"报告.doc")}) {
    EXPECT_EQ(Call(Quoted(missing)), kExitInvalidCall);
    EXPECT_EQ(shown, std::vector<std::wstring>{texts::kHandedFileMissing + missing});
    EXPECT_TRUE(handed.empty());
  }
}

TEST(QuietVariable, OnlyOneIsOnWhateverSpacesAndTabsSurroundIt) {
  struct Case {
    const wchar_t* value;
    bool quiet;
  };
  const Case cases[] = {
      {L"1", true},       {L"1 ", true},  {L" 1", true},   {L"\t1\t ", true},
      {L"", false},       {L" ", false},  {L"0", false},   {L"0 ", false},
      {L"11", false},     {L"1 1", false}, {L"yes", false}, {L"\"1\"", false},
      {L"1\n", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MeansQuiet(c.value), c.quiet) << ::testing::PrintToString(std::wstring(c.value));
  }
}

TEST_F(CommandLineModeTest, UnattendedHelpIsTheCallFormatAsText) {
  for (const wchar_t* word : {L"/?", L"-h", L"--help", L"--HELP"}) {
    EXPECT_EQ(Quiet(word), kExitSuccess) << ::testing::PrintToString(std::wstring(word));
    ASSERT_EQ(written.size(), 1u);
    EXPECT_FALSE(written[0].failure);
    EXPECT_EQ(written[0].text.find(texts::kHelpFormatLabel), 0u);
    EXPECT_NE(written[0].text.find(texts::kHelpCallFormat), std::wstring::npos);
    EXPECT_NE(written[0].text.find(texts::kHelpNotes), std::wstring::npos);
  }
}

// Nobody is there to close a window: what would open one, and any other call that cannot
// run, is an invalid call told on the standard error with the call's format, naming the
// first path given.
TEST_F(CommandLineModeTest, UnattendedPathsAloneAndNoArgumentsAreInvalidCalls) {
  const std::wstring missing = folder / L"无.txt";
  struct Case {
    std::wstring arguments;
    std::wstring told;
  };
  const Case cases[] = {
      {L"", kInvalidCallWithFormat},
      {L" \t ", kInvalidCallWithFormat},
      {Quoted(input), About(input, kInvalidCallWithFormat)},
      {Quoted(folder.path()) + L" " + Quoted(input), About(folder.path(), kInvalidCallWithFormat)},
      {Quoted(missing), About(missing, kInvalidCallWithFormat)},
      {Quoted(missing) + L" " + Quoted(input), About(missing, kInvalidCallWithFormat)},
      {L"enc " + Quoted(input) + L" " + Quoted(output), About(input, kInvalidCallWithFormat)},
      {L"enc", kInvalidCallWithFormat},
      {L"/? " + Quoted(input), About(input, kInvalidCallWithFormat)},
      {L"enc " + Quoted(input) + L" " + Quoted(output) + L" aes",
       About(input, texts::kCommandLineMethodInvalid)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Quiet(c.arguments), kExitInvalidCall) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(written, OneLine(c.told, true)) << ::testing::PrintToString(c.arguments);
    EXPECT_FALSE(FileExists(output));
  }
}

// Each line names the job's input as the call gave it, so a log of many calls tells which
// file each outcome is about; successes are for the standard output, failures for the error.
TEST_F(CommandLineModeTest, UnattendedLinesNameTheInputAndFailuresAreErrors) {
  const std::wstring missing = folder / L"无.txt", back = folder / L"还原.txt";
  struct Case {
    const char* what;
    std::wstring arguments;
    std::optional<std::wstring> password;
    int exitCode;
    std::wstring told;
  };
  const Case cases[] = {
      {"encrypted", L"enc " + Quoted(input) + L" " + Quoted(output) + L" des", L"甲乙", kExitSuccess,
       About(input, texts::kEncryptSucceeded + output)},
      {"decrypted with a wrong password", L"dec " + Quoted(output) + L" " + Quoted(back) + L" des",
       L"错误", kExitJobFailed, About(output, texts::kAlgorithmErrorExplained)},
      {"decrypted", L"DEC " + Quoted(output) + L" " + Quoted(back) + L" DES", L"甲乙", kExitSuccess,
       About(output, texts::kDecryptSucceeded + back)},
      {"a missing input", L"enc " + Quoted(missing) + L" " + Quoted(back) + L" rc4", L"甲乙",
       kExitJobFailed, About(missing, texts::kInputMissing)},
      {"an empty input", L"enc \"\" " + Quoted(back) + L" rc4", L"甲乙", kExitJobFailed,
       texts::kInputMissing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Quiet(c.arguments, c.password), c.exitCode);
    EXPECT_EQ(written, OneLine(c.told, c.exitCode != kExitSuccess));
  }
  EXPECT_EQ(ReadFileBytes(back), kPlain);
}

// Nobody is there to type a password: a run without the variable is refused before any
// prompt, and touches no file.
TEST_F(CommandLineModeTest, UnattendedWithoutThePasswordVariableIsRefused) {
  for (const wchar_t* action : {L"enc", L"dec"}) {
    EXPECT_EQ(Quiet(std::wstring(action) + L" " + Quoted(input) + L" " + Quoted(output) + L" rc4",
                    std::nullopt),
              kExitInvalidCall);
    EXPECT_EQ(written, OneLine(About(input, texts::kPasswordVariableMissing), true));
    EXPECT_FALSE(FileExists(output));
  }
  EXPECT_EQ(Quiet(L"enc " + Quoted(input) + L" " + Quoted(output) + L" rc4"), kExitSuccess);
  EXPECT_EQ(written, OneLine(About(input, texts::kEncryptSucceeded + output), false));
}

TEST_F(CommandLineModeTest, RoundTripWithWordsInAnyCase) {
  const std::wstring back = folder / L"还原.txt";
  for (const wchar_t* method : {L"des", L"RC4", L"Des", L"rc4"}) {
    EXPECT_EQ(Call(L"ENC " + Quoted(input) + L" " + Quoted(output) + L" " + method), kExitSuccess);
    EXPECT_EQ(shown, std::vector<std::wstring>{texts::kEncryptSucceeded + output});
    EXPECT_EQ(Call(L"Dec " + Quoted(output) + L"\t" + Quoted(back) + L"  " + method), kExitSuccess);
    const bool rc4 = method[0] == L'R' || method[0] == L'r';
    EXPECT_EQ(shown, std::vector<std::wstring>{texts::kDecryptSucceeded + back +
                                               (rc4 ? std::wstring(L"\n") + texts::kRc4PasswordUnchecked
                                                    : L"")});
    EXPECT_EQ(ReadFileBytes(back), kPlain) << ::testing::PrintToString(std::wstring(method));
  }
}

TEST_F(CommandLineModeTest, ThePasswordComesFromTheEnvironmentAsGbkBytes) {
  ASSERT_EQ(Call(L"enc " + Quoted(input) + L" " + Quoted(output) + L" rc4", L"甲乙 密码"), kExitSuccess);
  const ByteString expected =
      reference::Encrypt(Bytes(kPlain), *ToGbk(L"甲乙 密码"), CipherMethod::Rc4);
  EXPECT_EQ(Bytes(ReadFileBytes(output)), expected);
  EXPECT_EQ(GetEnvironmentVariableW(kPasswordVariable, nullptr, 0), 0u)
      << "the password does not stay in the environment for processes started later";
}

// A runner in place of the real one: it records the job it is given and answers as told.
struct RunnerCalls {
  std::vector<FileJob> jobs;
  bool written = true;
};
RunnerCalls runnerCalls;

JobResult RecordingRunner(const FileJob& job, HWND owner, JobProgress*) {
  runnerCalls.jobs.push_back(job);
  EXPECT_EQ(owner, nullptr) << "command-line mode has no window to own the progress";
  if (!runnerCalls.written) return {JobEnd::WriteFailed};
  return {JobEnd::Written, L"D:\\全路径\\输出.vsb"};
}

TEST_F(CommandLineModeTest, TheJobGoesToTheRunnerGivenWhoseAnswerMakesTheExitCode) {
  const std::wstring line = L"\"C:\\vossbar.exe\" dec " + Quoted(input) + L" " + Quoted(output);
  auto call = [&](const std::wstring& method) {
    SetEnvironmentVariableW(kPasswordVariable, L"口令");
    shown.clear();
    return RunCommandLine(line + L" " + method,
                          [this](const MessageRequest& r) {
                            shown.push_back(r.content);
                            return 0;
                          },
                          RecordingRunner);
  };
  for (const bool written : {true, false}) {
    runnerCalls = {{}, written};
    EXPECT_EQ(call(L"RC4"), written ? kExitSuccess : kExitJobFailed);
    ASSERT_EQ(runnerCalls.jobs.size(), 1u);
    const FileJob& job = runnerCalls.jobs[0];
    EXPECT_EQ(job.action, JobAction::Decrypt);
    EXPECT_EQ(job.inputPath, input);
    EXPECT_EQ(job.outputPath, output);
    EXPECT_EQ(job.method, CipherMethod::Rc4);
    EXPECT_EQ(job.password, L"口令");
    const std::wstring told =
        written ? texts::kDecryptSucceeded + std::wstring(L"D:\\全路径\\输出.vsb") : texts::kOutputFailed;
    EXPECT_EQ(shown, std::vector<std::wstring>{told});
  }
  runnerCalls = {};
  EXPECT_EQ(call(L"aes"), kExitInvalidCall);
  EXPECT_TRUE(runnerCalls.jobs.empty()) << "an invalid call runs no job";
}

TEST_F(CommandLineModeTest, JobFailuresGiveExitCodeOne) {
  EXPECT_EQ(Call(L"enc " + Quoted(folder / L"无.txt") + L" " + Quoted(output) + L" des"),
            kExitJobFailed);
  EXPECT_EQ(shown, std::vector<std::wstring>{texts::kInputMissing});

  ASSERT_EQ(Call(L"enc " + Quoted(input) + L" " + Quoted(output) + L" des", L"right"), kExitSuccess);
  const std::string encrypted = ReadFileBytes(output);
  EXPECT_EQ(Call(L"dec " + Quoted(output) + L" " + Quoted(output) + L" des", L"wrong"),
            kExitJobFailed);
  EXPECT_EQ(shown, std::vector<std::wstring>{texts::kAlgorithmErrorExplained});
  EXPECT_EQ(ReadFileBytes(output), encrypted);
}

// A variable set to nothing is an empty password: no encryption with it, while the files an
// earlier build made with it still decrypt.
TEST_F(CommandLineModeTest, AnEmptyVariableEncryptsNothingButDecrypts) {
  EXPECT_EQ(Call(L"enc " + Quoted(input) + L" " + Quoted(output) + L" rc4", L""), kExitJobFailed);
  EXPECT_EQ(shown, std::vector<std::wstring>{texts::kEmptyPassword});
  EXPECT_FALSE(FileExists(output));

  const ByteString old = reference::Encrypt(Bytes(kPlain), {}, CipherMethod::Des);
  ASSERT_TRUE(WriteFileBytes(output, std::string(old.begin(), old.end())));
  const std::wstring back = folder / L"还原.txt";
  EXPECT_EQ(Call(L"dec " + Quoted(output) + L" " + Quoted(back) + L" des", L""), kExitSuccess);
  EXPECT_EQ(ReadFileBytes(back), kPlain);
}

}  // namespace
}  // namespace vossbar::testing
