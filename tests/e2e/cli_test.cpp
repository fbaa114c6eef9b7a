// Command-line calls of the real program: every message box read and answered, the
// password prompt answered, the exit code checked, the files on disk compared.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "resources/texts.h"
#include "tests/support/app_driver.h"
#include "tests/support/program_run.h"
#include "win32/handles.h"

namespace vossbar::testing {
namespace {

// An output failure's text: the failure, and under it the reason found.
std::wstring OutputFailure(const wchar_t* reason) {
  return std::wstring(texts::kOutputFailed) + L"\n" + reason;
}


// Starts vossbar.exe with `args`, answers whatever it shows, and waits for its end.
// `password` set: given through the environment; otherwise the variable is removed and
// the prompt, when it comes, is answered with `promptAnswer` (nothing: "取消").
ProgramRun RunCli(const std::wstring& args, const std::optional<std::wstring>& password,
                  const std::optional<std::wstring>& promptAnswer = std::nullopt,
                  const std::wstring& cwd = L"") {
  RunOptions options;
  options.password = password;
  options.promptAnswer = promptAnswer;
  options.cwd = cwd;
  return RunProgram(args, options);
}

std::wstring Call(const wchar_t* action, const std::wstring& in, const std::wstring& out,
                  const wchar_t* method) {
  return std::wstring(action) + L" " + Quoted(in) + L" " + Quoted(out) + L" " + method;
}

// What an RC4 decryption into `output` says: the success, and under it that RC4 cannot
// check the password.
// The bytes of `text` in GBK, as a Chinese system's programs read and write them.
std::string Gbk(const std::wstring& text) {
  const int size = static_cast<int>(text.size());
  std::string bytes(WideCharToMultiByte(936, 0, text.data(), size, nullptr, 0, nullptr, nullptr),
                    '\0');
  WideCharToMultiByte(936, 0, text.data(), size, bytes.data(), static_cast<int>(bytes.size()),
                      nullptr, nullptr);
  return bytes;
}

std::wstring Rc4Decrypted(const std::wstring& output) {
  return texts::kDecryptSucceeded + output + L"\n" + texts::kRc4PasswordUnchecked;
}

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder.path().empty());
    ASSERT_TRUE(WriteFileBytes(input, kPlain));
  }

  const std::string kPlain = std::string("端到端 test data\0\xff\r\n", 22) + std::string(333, 'q');
  TempFolder folder{L"vossbar-e2e"};
  const std::wstring input = folder / L"中文 路径 文件.txt";
  const std::wstring encrypted = folder / L"加密 后.vsb";
  const std::wstring decrypted = folder / L"解密 后.txt";
};

TEST_F(CliTest, RoundTripsByBothMethodsWithAChinesePasswordAndPath) {
  for (const wchar_t* method : {L"des", L"rc4"}) {
    const ProgramRun enc = RunCli(Call(L"enc", input, encrypted, method), L"中文 密码");
    ASSERT_TRUE(enc.exited) << method;
    EXPECT_EQ(enc.exitCode, 0u) << method;
    EXPECT_EQ(enc.messages, std::vector<std::wstring>{texts::kEncryptSucceeded + encrypted});
    EXPECT_TRUE(enc.prompts.empty()) << "the environment's password needs no prompt";
    const std::string ciphertext = ReadFileBytes(encrypted);
    EXPECT_NE(ciphertext, kPlain);
    EXPECT_GE(ciphertext.size(), kPlain.size());

    const ProgramRun dec = RunCli(Call(L"dec", encrypted, decrypted, method), L"中文 密码");
    ASSERT_TRUE(dec.exited) << method;
    EXPECT_EQ(dec.exitCode, 0u) << method;
    const bool rc4 = std::wstring(method) == L"rc4";
    EXPECT_EQ(dec.messages, std::vector<std::wstring>{rc4 ? Rc4Decrypted(decrypted)
                                                          : texts::kDecryptSucceeded + decrypted});
    EXPECT_EQ(ReadFileBytes(decrypted), kPlain) << method;
  }
}

TEST_F(CliTest, WordsMatchWithoutRegardToCaseAndPathsAreRelativeToTheCurrentDirectory) {
  const ProgramRun run = RunCli(L"ENC \"中文 路径 文件.txt\" 输出.vsb Rc4", L"p", {}, folder.path());
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.messages, std::vector<std::wstring>{texts::kEncryptSucceeded + (folder / L"输出.vsb")});
  EXPECT_EQ(ReadFileBytes(folder / L"输出.vsb").size(), kPlain.size());
}

TEST_F(CliTest, AFileEncryptedThroughThePromptDecryptsWithTheEnvironmentPassword) {
  const ProgramRun enc =
      RunCli(Call(L"enc", input, encrypted, L"des"), std::nullopt, {L"提示 口令"});
  ASSERT_TRUE(enc.exited);
  EXPECT_EQ(enc.prompts, (std::vector<std::wstring>{texts::kEncrypt, texts::kEncrypt}));
  EXPECT_EQ(enc.promptLabels,
            (std::vector<std::wstring>{texts::kPasswordPromptLabel, texts::kPasswordAgainLabel}));
  EXPECT_EQ(enc.exitCode, 0u);
  EXPECT_EQ(enc.messages, std::vector<std::wstring>{texts::kEncryptSucceeded + encrypted});

  const ProgramRun dec = RunCli(Call(L"dec", encrypted, decrypted, L"des"), L"提示 口令");
  ASSERT_TRUE(dec.exited);
  EXPECT_EQ(dec.exitCode, 0u);
  EXPECT_EQ(ReadFileBytes(decrypted), kPlain);
}

// The prompt takes as long a password as the environment gives: one of 40,000 characters,
// past an edit box's default limit (about 30,000, or 32,767), pasted in whole decrypts what
// the variable encrypted.
TEST_F(CliTest, ThePromptTakesAPastedPasswordOfAnyLength) {
  const std::wstring password(40000, L'长');
  ASSERT_EQ(RunCli(Call(L"enc", input, encrypted, L"des"), password).exitCode, 0u);
  RunOptions options;
  options.promptAnswer = password;
  options.pasteAnswer = true;
  const ProgramRun dec = RunProgram(Call(L"dec", encrypted, decrypted, L"des"), options);
  ASSERT_TRUE(dec.exited);
  EXPECT_EQ(dec.exitCode, 0u) << ::testing::PrintToString(dec.messages);
  EXPECT_EQ(ReadFileBytes(decrypted), kPlain);
  // Some systems' edit boxes let a paste past the limit through: the limit itself counts.
  ASSERT_EQ(dec.promptLimits.size(), 1u);
  EXPECT_GE(dec.promptLimits[0], password.size());
}

TEST_F(CliTest, ACancelledPromptRunsNoJob) {
  const ProgramRun run =
      RunCli(Call(L"dec", input, decrypted, L"rc4"), std::nullopt, {std::nullopt});
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.prompts, std::vector<std::wstring>{texts::kDecrypt});
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_TRUE(run.messages.empty());
  EXPECT_FALSE(FileExists(decrypted));
}

TEST_F(CliTest, InvalidCallsAreToldWithExitCodeTwo) {
  struct Case {
    std::wstring args;
    std::wstring message;
  };
  const std::wstring missing = folder / L"没有 这个.txt";
  const Case cases[] = {
      {L"enc " + Quoted(input) + L" " + Quoted(encrypted), texts::kCommandLineInvalid},
      {Call(L"enc", input, encrypted, L"des") + L" more", texts::kCommandLineInvalid},
      {Call(L"encode", input, encrypted, L"des"), texts::kCommandLineInvalid},
      {Call(L"enc", input, encrypted, L"aes"), texts::kCommandLineMethodInvalid},
      {L"\"\"", texts::kCommandLineInvalid},
      // Paths alone open the window only when one of them names an existing file or folder.
      {Quoted(missing), texts::kHandedFileMissing + missing},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunCli(c.args, L"p");
    ASSERT_TRUE(run.exited) << ::testing::PrintToString(c.args);
    EXPECT_EQ(run.exitCode, 2u) << ::testing::PrintToString(c.args);
    EXPECT_EQ(run.messages, std::vector<std::wstring>{c.message}) << ::testing::PrintToString(c.args);
    EXPECT_FALSE(FileExists(encrypted));
  }
}

TEST_F(CliTest, WithoutArgumentsNoCommandLineMessageAppears) {
  for (const wchar_t* args : {L"", L"   \t  "}) {
    AppProcess app = StartApp(VOSSBAR_EXE, args, {{kPasswordVariable, L""}});
    ASSERT_TRUE(app.started());
    // Either the main window comes up or the program ends; never a message box or prompt,
    // which would come before the window.
    HWND main = nullptr, box = nullptr;
    DWORD exitCode = 0;
    bool exited = false;
    ASSERT_TRUE(PollUntil(kWaitMs, [&] {
      main = WaitForTopWindow(app.pid(), nullptr, texts::kMainWindowCaption, 0);
      box = WaitForTopWindow(app.pid(), L"#32770", nullptr, 0);
      exited = app.WaitForExit(0, &exitCode);
      return main || box || exited;
    })) << ::testing::PrintToString(std::wstring(args));
    if (main) WaitForWindowThread(main);
    EXPECT_EQ(WaitForTopWindow(app.pid(), L"#32770", nullptr, 0), nullptr)
        << ::testing::PrintToString(std::wstring(args));
    if (exited) {
      EXPECT_EQ(exitCode, 0u);
    }
  }
}

TEST_F(CliTest, JobFailuresAreToldWithExitCodeOneAndWriteNothing) {
  // No password is asked for a job that cannot run.
  const ProgramRun missing =
      RunCli(Call(L"enc", folder / L"不存在.txt", encrypted, L"des"), std::nullopt);
  ASSERT_TRUE(missing.exited);
  EXPECT_EQ(missing.exitCode, 1u);
  EXPECT_EQ(missing.messages, std::vector<std::wstring>{texts::kInputMissing});
  EXPECT_TRUE(missing.prompts.empty());

  ASSERT_EQ(RunCli(Call(L"enc", input, encrypted, L"des"), L"正确").exitCode, 0u);
  const ProgramRun wrong = RunCli(Call(L"dec", encrypted, decrypted, L"des"), L"错误");
  ASSERT_TRUE(wrong.exited);
  EXPECT_EQ(wrong.exitCode, 1u);
  EXPECT_EQ(wrong.messages, std::vector<std::wstring>{texts::kAlgorithmErrorExplained});
  EXPECT_FALSE(FileExists(decrypted));

  // A password GBK cannot hold, from the environment and from the prompt alike.
  const ProgramRun fromEnvironment = RunCli(Call(L"dec", encrypted, decrypted, L"des"), L"😀");
  const ProgramRun fromPrompt =
      RunCli(Call(L"enc", input, decrypted, L"rc4"), std::nullopt, {L"한글"});
  for (const ProgramRun* run : {&fromEnvironment, &fromPrompt}) {
    ASSERT_TRUE(run->exited);
    EXPECT_EQ(run->exitCode, 1u);
    EXPECT_EQ(run->messages, std::vector<std::wstring>{texts::kPasswordUnusable});
  }
  EXPECT_FALSE(FileExists(decrypted));
}

// Through the prompt an encryption asks twice; a decryption, and a password from the
// environment, once or never.
TEST_F(CliTest, TheSecondEntryDecidesWhetherAnEncryptionRuns) {
  using Answers = std::vector<std::optional<std::wstring>>;
  struct Case {
    const char* what;
    const wchar_t* action;
    Answers answers;
    std::vector<std::wstring> labels;
    std::vector<std::wstring> messages;  // without the output's path after a success
    DWORD exitCode;
  };
  const std::wstring first = texts::kPasswordPromptLabel, again = texts::kPasswordAgainLabel;
  const Case cases[] = {
      {"the same twice", L"enc", {L"两 次", L"两 次"}, {first, again}, {texts::kEncryptSucceeded}, 0},
      {"a decryption", L"dec", {L"两 次"}, {first}, {texts::kDecryptSucceeded}, 0},
      {"two different entries", L"enc", {L"两 次", L"两 欠"}, {first, again},
       {texts::kPasswordsDiffer}, 1},
      {"the second entry cancelled", L"enc", {L"两 次", std::nullopt}, {first, again}, {}, 1},
      {"an empty first entry", L"enc", {L""}, {first}, {texts::kEmptyPassword}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool encrypt = std::wstring(c.action) == L"enc";
    if (encrypt) DeleteFileW(encrypted.c_str());
    RunOptions options;
    options.promptAnswers = c.answers;
    const std::wstring out = encrypt ? encrypted : decrypted;
    const ProgramRun run =
        RunProgram(Call(c.action, encrypt ? input : encrypted, out, L"rc4"), options);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.promptLabels, c.labels);
    std::vector<std::wstring> expected = c.messages;
    if (c.exitCode == 0) expected[0] = encrypt ? expected[0] + out : Rc4Decrypted(out);
    EXPECT_EQ(run.messages, expected);
    EXPECT_EQ(FileExists(out), c.exitCode == 0);
  }
  EXPECT_EQ(ReadFileBytes(decrypted), kPlain);

  const ProgramRun fromEnvironment = RunCli(Call(L"enc", input, encrypted, L"des"), L"环境");
  ASSERT_TRUE(fromEnvironment.exited);
  EXPECT_EQ(fromEnvironment.exitCode, 0u);
  EXPECT_TRUE(fromEnvironment.prompts.empty());
}

// A DES file decrypted by RC4 with its own password is refused as the wrong method; an RC4
// file decrypted by DES fails the DES check. Only a DES file decrypted by RC4 with another
// password cannot be told from an RC4 file.
TEST_F(CliTest, TheWrongMethodIsToldAndWritesNothing) {
  const std::wstring des = folder / L"des.vsb";
  const std::wstring rc4 = folder / L"rc4.vsb";
  ASSERT_EQ(RunCli(Call(L"enc", input, des, L"des"), L"正确").exitCode, 0u);
  ASSERT_EQ(RunCli(Call(L"enc", input, rc4, L"rc4"), L"正确").exitCode, 0u);
  struct Case {
    const char* what;
    std::wstring in;
    const wchar_t* method;
    const wchar_t* password;
    const wchar_t* message;  // nullptr: decrypted
  };
  const Case cases[] = {
      {"DES file by RC4, its password", des, L"rc4", L"正确", texts::kEncryptedByDes},
      {"DES file by RC4, another password", des, L"rc4", L"错误", nullptr},
      {"RC4 file by DES, its password", rc4, L"des", L"正确", texts::kAlgorithmErrorExplained},
      {"RC4 file by DES, another password", rc4, L"des", L"错误",
       texts::kAlgorithmErrorExplained},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteFileW(decrypted.c_str());
    const ProgramRun run = RunCli(Call(L"dec", c.in, decrypted, c.method), c.password);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, c.message ? 1u : 0u);
    const std::wstring told = c.message ? c.message : Rc4Decrypted(decrypted);
    EXPECT_EQ(run.messages, std::vector<std::wstring>{told});
    EXPECT_EQ(FileExists(decrypted), c.message == nullptr);
  }
}

TEST_F(CliTest, AWrongPasswordUnderRc4WritesWrongBytes) {
  ASSERT_EQ(RunCli(Call(L"enc", input, encrypted, L"rc4"), L"正确").exitCode, 0u);
  const ProgramRun wrong = RunCli(Call(L"dec", encrypted, decrypted, L"rc4"), L"错误");
  ASSERT_TRUE(wrong.exited);
  EXPECT_EQ(wrong.exitCode, 0u);
  EXPECT_EQ(wrong.messages, std::vector<std::wstring>{Rc4Decrypted(decrypted)})
      << "the success says that nothing could check the password";
  const std::string bytes = ReadFileBytes(decrypted);
  EXPECT_EQ(bytes.size(), kPlain.size());
  EXPECT_NE(bytes, kPlain);
}

TEST_F(CliTest, AFailedWriteChangesNothingOnDisk) {
  ASSERT_TRUE(WriteFileBytes(encrypted, "earlier output"));
  const std::vector<std::wstring> before = folder.Names();
  ProgramRun run;
  {
    HANDLE held = CreateFileW(encrypted.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    run = RunCli(Call(L"enc", input, encrypted, L"des"), L"p");
    CloseHandle(held);
  }
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_EQ(run.messages, std::vector<std::wstring>{OutputFailure(texts::kOutputHeld)});
  EXPECT_EQ(ReadFileBytes(encrypted), "earlier output");
  EXPECT_EQ(folder.Names(), before);
}

// Runs `batch` by cmd in `folder`, as a scheduled task runs one, cmd's standard output and
// error going to `log`. True when it ended before the deadline; a batch file that waits for
// someone (a box, a prompt, a window) is ended then, with everything it started.
bool RunBatchFile(const std::wstring& batch, const std::wstring& folder, const std::wstring& log) {
  UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
  if (!job) return false;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  UniqueHandle output(CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                  CREATE_ALWAYS, 0, nullptr));
  if (!output) return false;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = output.get();
  startup.hStdError = output.get();
  std::wstring line = L"cmd.exe /c " + Quoted(batch);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                      folder.c_str(), &startup, &process)) {
    return false;
  }
  AssignProcessToJobObject(job.get(), process.hProcess);
  ResumeThread(process.hThread);
  output.reset();
  const bool ended = WaitForSingleObject(process.hProcess, 4 * kWaitMs) == WAIT_OBJECT_0;
  if (!ended) TerminateJobObject(job.get(), 1);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return ended;
}

// Text as cmd writes it: every line break CR LF.
std::wstring WithCrLf(const std::wstring& text) {
  std::wstring lines;
  for (wchar_t c : text) {
    if (c == L'\n' && (lines.empty() || lines.back() != L'\r')) lines += L'\r';
    lines += c;
  }
  return lines;
}

// The line of an unattended run about `input`.
std::wstring About(const std::wstring& input, const std::wstring& told) {
  return input + texts::kFileReasonSeparator + told;
}

// What an unattended run says about a call it cannot make: that it is invalid, and its format.
std::wstring InvalidCallWithFormat() {
  return std::wstring(texts::kCommandLineInvalid) + L"\n" + texts::kHelpFormatLabel + L"\n" +
         texts::kHelpCallFormat;
}

// A batch file with VOSSBAR_QUIET=1: no box and no prompt appears, each outcome is text on the
// output cmd hands down (GBK, the system's code page) naming the call's input, and ERRORLEVEL
// is the exit code.
TEST_F(CliTest, AnUnattendedBatchFileGetsEveryOutcomeAsTextAndItsExitCode) {
  ASSERT_TRUE(WriteFileBytes(folder / L"in.txt", kPlain));
  const std::wstring in = folder / L"in.txt", des = folder / L"des.vsb", rc4 = folder / L"rc4.vsb";
  const std::wstring back = folder / L"back.txt", none = folder / L"none.vsb";
  struct Step {
    std::wstring call;   // after the program's path; "-" as the password: the variable is cleared
    std::wstring password;
    std::wstring told;
    int exitCode;
  };
  const Step steps[] = {
      {Call(L"enc", in, des, L"des"), L"batch pass", About(in, texts::kEncryptSucceeded + des), 0},
      {Call(L"enc", in, rc4, L"rc4"), L"batch pass", About(in, texts::kEncryptSucceeded + rc4), 0},
      {Call(L"dec", rc4, back, L"rc4"), L"wrong pass", About(rc4, Rc4Decrypted(back)), 0},
      {Call(L"dec", des, back, L"des"), L"wrong pass", About(des, texts::kAlgorithmErrorExplained), 1},
      {Call(L"dec", none, back, L"des"), L"batch pass", About(none, texts::kDecryptInputMissing), 1},
      {Call(L"enc", in, folder / L"no folder\\x.vsb", L"des"), L"batch pass",
       About(in, OutputFailure(texts::kOutputFolderMissing)), 1},
      {Call(L"enc", in, des, L"aes"), L"batch pass", About(in, texts::kCommandLineMethodInvalid), 2},
      {Call(L"enc", in, folder / L"unasked.vsb", L"des"), L"-",
       About(in, texts::kPasswordVariableMissing), 2},
      {L"enc " + Quoted(in), L"batch pass", About(in, InvalidCallWithFormat()), 2},
      {L"/?", L"-", std::wstring(texts::kHelpFormatLabel) + L"\n" + texts::kHelpCallFormat +
                        L"\n" + texts::kHelpNotes, 0},
      {L"/register", L"-", texts::kExplorerEntriesAdded, 0},
      {L"/unregister", L"-", texts::kExplorerEntriesRemoved, 0},
  };
  std::wstring script = L"@echo off\r\nset VOSSBAR_QUIET=1\r\n";
  std::wstring expected;
  for (const Step& step : steps) {
    script += step.password == L"-" ? L"set VOSSBAR_PASSWORD=\r\n"
                                    : L"set VOSSBAR_PASSWORD=" + step.password + L"\r\n";
    script += Quoted(VOSSBAR_EXE) + L" " + step.call + L"\r\necho exit %ERRORLEVEL%\r\n";
    expected += WithCrLf(step.told) + L"\r\nexit " + std::to_wstring(step.exitCode) + L"\r\n";
  }
  const std::wstring batch = folder / L"unattended.bat";
  ASSERT_TRUE(WriteFileBytes(batch, Gbk(script)));

  const std::wstring log = folder / L"output.log";
  EXPECT_TRUE(RunBatchFile(batch, folder.path(), log)) << "the batch file waited for someone";
  EXPECT_EQ(ReadFileBytes(log), Gbk(expected));
  EXPECT_EQ(ReadFileBytes(back).size(), kPlain.size()) << "RC4 wrote the wrong bytes";
  EXPECT_FALSE(FileExists(folder / L"unasked.vsb"));
}

// Each call of a batch file with redirections of its own, as a script keeps its logs: the
// line of a failure on the standard error, of a success on the standard output. No call
// waits: paths alone and no arguments open no window, and the value that cmd's usual
// `set VOSSBAR_QUIET=1 && ...` stores, "1 ", counts as "1".
TEST_F(CliTest, QuietCallsNeverWaitAndTellFailuresOnTheStandardError) {
  const std::wstring in = folder / L"in.txt", des = folder / L"des.vsb", back = folder / L"back.txt";
  ASSERT_TRUE(WriteFileBytes(in, kPlain));
  struct Step {
    const char* what;
    bool sameLine;  // set VOSSBAR_QUIET=1 && vossbar.exe ...
    std::wstring call;
    std::wstring password;
    std::wstring out, err;
    int exitCode;
  };
  const Step steps[] = {
      {"paths alone", false, Quoted(in) + L" " + Quoted(folder.path()), L"p", L"",
       About(in, InvalidCallWithFormat()), 2},
      {"a missing path alone", false, Quoted(back), L"p", L"", About(back, InvalidCallWithFormat()), 2},
      {"no arguments", false, L"", L"p", L"", InvalidCallWithFormat(), 2},
      {"the value cmd's && leaves", true, Call(L"enc", in, des, L"des"), L"p",
       About(in, texts::kEncryptSucceeded + des), L"", 0},
      {"a failure", false, Call(L"dec", des, back, L"des"), L"wrong", L"",
       About(des, texts::kAlgorithmErrorExplained), 1},
      {"a success", false, Call(L"dec", des, back, L"des"), L"p",
       About(des, texts::kDecryptSucceeded + back), L"", 0},
  };
  std::wstring script = L"@echo off\r\n";
  std::wstring expected;
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const Step& step = steps[i];
    const std::wstring n = std::to_wstring(i);
    script += L"set VOSSBAR_QUIET=\r\nset VOSSBAR_PASSWORD=" + step.password + L"\r\n";
    script += step.sameLine ? L"set VOSSBAR_QUIET=1 && " : L"set VOSSBAR_QUIET=1\r\n";
    script += Quoted(VOSSBAR_EXE) + L" " + step.call + L" >out" + n + L".txt 2>err" + n +
              L".txt\r\necho exit %ERRORLEVEL%\r\n";
    expected += L"exit " + std::to_wstring(step.exitCode) + L"\r\n";
  }
  const std::wstring batch = folder / L"redirected.bat";
  ASSERT_TRUE(WriteFileBytes(batch, Gbk(script)));

  const std::wstring log = folder / L"exit codes.log";
  EXPECT_TRUE(RunBatchFile(batch, folder.path(), log)) << "the batch file waited for someone";
  EXPECT_EQ(ReadFileBytes(log), Gbk(expected));
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(steps[i].what);
    const std::wstring n = std::to_wstring(i);
    auto lines = [](const std::wstring& told) {
      return told.empty() ? std::string() : Gbk(WithCrLf(told) + L"\r\n");
    };
    EXPECT_EQ(ReadFileBytes(folder / (L"out" + n + L".txt")), lines(steps[i].out));
    EXPECT_EQ(ReadFileBytes(folder / (L"err" + n + L".txt")), lines(steps[i].err));
  }
  EXPECT_EQ(ReadFileBytes(back), kPlain);
}

}  // namespace
}  // namespace vossbar::testing
