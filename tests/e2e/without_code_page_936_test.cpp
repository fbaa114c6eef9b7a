// A Windows without code page 936, as a Western Windows XP without East Asian language support
// is (without_code_page_936.sh gives this suite such a system): a password of ASCII characters
// gives its key as anywhere, and the real program encrypts and decrypts with it to the same
// bytes; any other password ends the job before a file is touched, with its own message.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "jobs/file_job.h"
#include "jobs/gbk_text.h"
#include "resources/texts.h"
#include "tests/cipher/reference_cipher.h"
#include "tests/support/app_driver.h"
#include "tests/support/program_run.h"

namespace vossbar::testing {
namespace {

class WithoutCodePage936 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(IsValidCodePage(936)) << "this system has code page 936: the case tries nothing";
    ASSERT_FALSE(HasGbkCodePage());
    ASSERT_FALSE(folder_.path().empty());
  }
  TempFolder folder_{L"vossbar-no-936"};
};

TEST_F(WithoutCodePage936, AsciiPasswordsAreTheirBytesAndOthersAreRefusedForTheMissingCodePage) {
  struct Case {
    std::wstring password;
    std::optional<JobEnd> refused;
  };
  std::wstring everyAscii;
  for (wchar_t c = 1; c < 0x80; ++c) everyAscii += c;
  const Case cases[] = {
      {L"abc", std::nullopt},
      {L"P@ss w0rd~", std::nullopt},
      {everyAscii, std::nullopt},
      {L"密码", JobEnd::NoChineseCodePage},
      {L"pass密", JobEnd::NoChineseCodePage},
      {L"pässword", JobEnd::NoChineseCodePage},   // in code page 1252, the system's own
      {L"\U0001F600", JobEnd::NoChineseCodePage},  // not in GBK at all: the system cannot tell
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.password));
    FileJob job;
    job.password = c.password;
    EXPECT_EQ(CheckPassword(job), c.refused);
    const std::optional<ByteString> bytes = ToGbk(c.password);
    if (c.refused) {
      EXPECT_EQ(bytes, std::nullopt);
    } else {
      EXPECT_EQ(bytes, ByteString(c.password.begin(), c.password.end()));
    }
  }
}

// The bytes on disk are the reference cipher's under the password's ASCII bytes, which are
// its GBK bytes on any system: a file made here opens on a Chinese system and back.
TEST_F(WithoutCodePage936, TheProgramWorksWithAnAsciiPasswordAndTellsWhyItRefusesAnother) {
  static constexpr char kPlain[] = "plain text\r\n\0\x01\xff of a Western system";
  const std::string plain(kPlain, sizeof kPlain - 1);
  const std::wstring input = folder_ / L"plain.txt";
  ASSERT_TRUE(WriteFileBytes(input, plain));
  const std::wstring password = L"Ascii pw 1!";
  const ByteString key(password.begin(), password.end());
  for (const auto& [method, name] :
       {std::pair{CipherMethod::Des, L"des"}, std::pair{CipherMethod::Rc4, L"rc4"}}) {
    SCOPED_TRACE(::testing::PrintToString(std::wstring(name)));
    const std::wstring encrypted = folder_ / (std::wstring(name) + L".vsb");
    const std::wstring decrypted = folder_ / (std::wstring(name) + L".txt");
    RunOptions options;
    options.password = password;
    const ProgramRun encrypt =
        RunProgram(L"enc " + Quoted(input) + L" " + Quoted(encrypted) + L" " + name, options);
    ASSERT_TRUE(encrypt.exited);
    EXPECT_EQ(encrypt.exitCode, 0u);
    EXPECT_EQ(encrypt.messages, std::vector<std::wstring>{texts::kEncryptSucceeded + encrypted});
    const std::string file = ReadFileBytes(encrypted);
    EXPECT_EQ(ByteString(file.begin(), file.end()),
              reference::Encrypt(ByteString(plain.begin(), plain.end()), key, method));
    const ProgramRun decrypt =
        RunProgram(L"dec " + Quoted(encrypted) + L" " + Quoted(decrypted) + L" " + name, options);
    ASSERT_TRUE(decrypt.exited);
    EXPECT_EQ(decrypt.exitCode, 0u);
    EXPECT_EQ(ReadFileBytes(decrypted), plain);
  }

  // From the environment and from the prompt alike, before any file is touched.
  const std::wstring refusedOutput = folder_ / L"refused.vsb";
  const std::wstring call = L"enc " + Quoted(input) + L" " + Quoted(refusedOutput) + L" des";
  RunOptions fromEnvironment;
  fromEnvironment.password = L"密码";
  RunOptions fromPrompt;
  fromPrompt.promptAnswer = L"pässword";
  for (const RunOptions* options : {&fromEnvironment, &fromPrompt}) {
    const ProgramRun refused = RunProgram(call, *options);
    ASSERT_TRUE(refused.exited);
    EXPECT_EQ(refused.exitCode, 1u);
    EXPECT_EQ(refused.messages, std::vector<std::wstring>{texts::kNoChineseSupportForPassword});
  }
  EXPECT_FALSE(FileExists(refusedOutput));
}

}  // namespace
}  // namespace vossbar::testing
