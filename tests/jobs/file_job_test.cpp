#include "jobs/file_job.h"

#include <gtest/gtest.h>

#include <vector>

#include "jobs/file_services.h"
#include "resources/texts.h"
#include "tests/jobs/test_files.h"
#include "tests/support/app_driver.h"

namespace vossbar::testing {
namespace {

// Collects what the job would have shown.
struct RecordingSink {
  std::vector<MessageRequest> shown;
  MessageSink sink() {
    return [this](const MessageRequest& r) {
      shown.push_back(r);
      return 0;
    };
  }
  std::wstring only() const { return shown.size() == 1 ? shown[0].content : L"<not one message>"; }
};

// The GBK bytes of "密码": what the cipher must see for that password.
const ByteString kGbkMima = {0xC3, 0xDC, 0xC2, 0xEB};

class FileJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder.path().empty());
    ASSERT_TRUE(WriteFileBytes(input, kPlain));
  }

  bool Run(JobAction action, const std::wstring& in, const std::wstring& out,
           std::optional<CipherMethod> method, const std::wstring& password = L"密码") {
    messages.shown.clear();
    return RunFileJob({action, in, out, method, password}, owner, messages.sink());
  }

  const std::string kPlain = std::string("plain text 明文\r\n\0\x01\xff", 24) + std::string(1000, 'z');
  TempFolder folder{L"vossbar-job"};
  const std::wstring input = folder / L"输入 文件.txt";
  const HWND owner = reinterpret_cast<HWND>(0x1234);
  RecordingSink messages;
};

TEST_F(FileJobTest, RoundTripsBothMethodsWithTheGbkPassword) {
  for (CipherMethod method : {CipherMethod::Des, CipherMethod::Rc4}) {
    const std::wstring encrypted = folder / L"加密 结果.vsb";
    const std::wstring decrypted = folder / L"解密 结果.txt";
    ASSERT_TRUE(Run(JobAction::Encrypt, input, encrypted, method)) << "method " << method;
    EXPECT_EQ(messages.only(), texts::kEncryptSucceeded + encrypted);
    EXPECT_EQ(Bytes(ReadFileBytes(encrypted)), reference::Encrypt(Bytes(kPlain), kGbkMima, method))
        << "the file is exactly the cipher's output for the GBK bytes of the password";

    ASSERT_TRUE(Run(JobAction::Decrypt, encrypted, decrypted, method)) << "method " << method;
    EXPECT_EQ(messages.only(), texts::kDecryptSucceeded + decrypted);
    EXPECT_EQ(ReadFileBytes(decrypted), kPlain);
  }
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].title, texts::kMessageTitle);
  EXPECT_EQ(messages.shown[0].flags, 0u);
  EXPECT_EQ(messages.shown[0].owner, owner);
}

TEST_F(FileJobTest, OutputOverItsInputRoundTrips) {
  for (CipherMethod method : {CipherMethod::Des, CipherMethod::Rc4}) {
    ASSERT_TRUE(Run(JobAction::Encrypt, input, input, method));
    EXPECT_NE(ReadFileBytes(input), kPlain);
    ASSERT_TRUE(Run(JobAction::Decrypt, input, input, method));
    EXPECT_EQ(ReadFileBytes(input), kPlain) << "method " << method;
  }
  EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"输入 文件.txt"});
}

TEST_F(FileJobTest, EmptyPasswordIsAllowed) {
  ASSERT_TRUE(Run(JobAction::Encrypt, input, folder / L"e.vsb", CipherMethod::Des, L""));
  ASSERT_TRUE(Run(JobAction::Decrypt, folder / L"e.vsb", folder / L"d.txt", CipherMethod::Des, L""));
  EXPECT_EQ(ReadFileBytes(folder / L"d.txt"), kPlain);
}

TEST_F(FileJobTest, RelativeOutputIsToldByItsFullPath) {
  wchar_t previous[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryW(folder.path().c_str()));
  const bool written = Run(JobAction::Encrypt, L"输入 文件.txt", L"相对.vsb", CipherMethod::Rc4);
  SetCurrentDirectoryW(previous);
  EXPECT_TRUE(written);
  EXPECT_EQ(messages.only(), texts::kEncryptSucceeded + (folder / L"相对.vsb"));
  EXPECT_TRUE(FileExists(folder / L"相对.vsb"));
}

TEST_F(FileJobTest, WrongPasswordUnderRc4GivesWrongBytesOfTheSameLength) {
  ASSERT_TRUE(Run(JobAction::Encrypt, input, folder / L"e.vsb", CipherMethod::Rc4, L"right"));
  ASSERT_TRUE(Run(JobAction::Decrypt, folder / L"e.vsb", folder / L"d.txt", CipherMethod::Rc4, L"wrong"));
  EXPECT_EQ(messages.only(), texts::kDecryptSucceeded + (folder / L"d.txt"));
  const std::string wrong = ReadFileBytes(folder / L"d.txt");
  EXPECT_EQ(wrong.size(), kPlain.size());
  EXPECT_NE(wrong, kPlain);
}

// Every failure tells its one message, returns false and leaves every file as it was:
// the input, and an existing output that the job would have replaced.
TEST_F(FileJobTest, FailuresTellTheirMessageAndWriteNothing) {
  const std::wstring des = folder / L"des.vsb";
  const std::wstring output = folder / L"output.bin";
  const std::wstring emptyFile = folder / L"empty.txt";
  const std::wstring odd = folder / L"odd.vsb";
  const std::wstring dir = folder / L"目录";
  ASSERT_TRUE(Run(JobAction::Encrypt, input, des, CipherMethod::Des, L"right"));
  ASSERT_TRUE(WriteFileBytes(emptyFile, ""));
  ASSERT_TRUE(WriteFileBytes(odd, ReadFileBytes(des).substr(0, 20)));
  ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
  ASSERT_TRUE(MakeSparseFile(folder / L"1g+1.bin", kMaxInputSize + 1));
  ASSERT_TRUE(MakeSparseFile(folder / L"4g+100.bin", (std::uint64_t{1} << 32) + 100));
  ASSERT_TRUE(MakeSparseFile(folder / L"1g+9.vsb", kMaxInputSize + 9));

  struct Case {
    const char* what;
    JobAction action;
    std::wstring in, out;
    std::optional<CipherMethod> method;
    std::wstring password;
    const wchar_t* message;
  };
  const JobAction enc = JobAction::Encrypt, dec = JobAction::Decrypt;
  const Case cases[] = {
      {"no method to encrypt", enc, input, output, std::nullopt, L"p", texts::kChooseEncryptMethod},
      {"no method to decrypt", dec, des, output, std::nullopt, L"p", texts::kChooseDecryptMethod},
      {"missing input to encrypt", enc, folder / L"无.txt", output, CipherMethod::Des, L"p", texts::kInputMissing},
      {"missing input to decrypt", dec, folder / L"无.vsb", output, CipherMethod::Rc4, L"p", texts::kInputMissing},
      {"empty input path", enc, L"", output, CipherMethod::Des, L"p", texts::kInputMissing},
      {"a directory as input", enc, dir, output, CipherMethod::Des, L"p", texts::kInputMissing},
      {"a wildcard as input", enc, folder / L"*.txt", output, CipherMethod::Des, L"p", texts::kInputMissing},
      {"1 GiB + 1 byte", enc, folder / L"1g+1.bin", output, CipherMethod::Rc4, L"p", texts::kFileTooLarge},
      {"4 GiB + 100 bytes", enc, folder / L"4g+100.bin", output, CipherMethod::Rc4, L"p", texts::kFileTooLarge},
      {"1 GiB + 9 bytes to decrypt: more than the DES file of 1 GiB", dec, folder / L"1g+9.vsb",
       output, CipherMethod::Des, L"p", texts::kFileTooLarge},
      {"4 GiB + 100 bytes to decrypt", dec, folder / L"4g+100.bin", output, CipherMethod::Des, L"p",
       texts::kFileTooLarge},
      {"1 GiB + 1 byte to decrypt by RC4: an output larger than is ever encrypted", dec,
       folder / L"1g+1.bin", output, CipherMethod::Rc4, L"p", texts::kFileTooLarge},
      {"a password with a character GBK lacks, to encrypt", enc, input, output, CipherMethod::Des, L"口令😀",
       texts::kPasswordUnusable},
      {"a password with a character GBK lacks, to decrypt", dec, des, output, CipherMethod::Rc4, L"한글",
       texts::kPasswordUnusable},
      {"empty file to encrypt", enc, emptyFile, output, CipherMethod::Rc4, L"p", texts::kEncryptFailed},
      {"empty file to decrypt", dec, emptyFile, output, CipherMethod::Des, L"p", texts::kAlgorithmError},
      {"wrong password under DES", dec, des, output, CipherMethod::Des, L"wrong", texts::kAlgorithmError},
      {"DES file cut to a length not a multiple of 8", dec, odd, output, CipherMethod::Des, L"right",
       texts::kAlgorithmError},
      {"output into a missing folder", enc, input, folder / L"无目录\\out.vsb", CipherMethod::Des, L"p",
       texts::kOutputFailed},
      {"output onto a directory", enc, input, dir, CipherMethod::Rc4, L"p", texts::kOutputFailed},
      {"empty output path", enc, input, L"", CipherMethod::Rc4, L"p", texts::kOutputFailed},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteFileBytes(output, "existing output"));
    const std::vector<std::wstring> before = folder.Names();
    const std::string desBytes = ReadFileBytes(des);
    EXPECT_FALSE(Run(c.action, c.in, c.out, c.method, c.password)) << c.what;
    EXPECT_EQ(messages.only(), c.message) << c.what;
    EXPECT_EQ(folder.Names(), before) << c.what;
    EXPECT_EQ(ReadFileBytes(output), "existing output") << c.what;
    EXPECT_EQ(ReadFileBytes(input), kPlain) << c.what;
    EXPECT_EQ(ReadFileBytes(des), desBytes) << c.what;
  }
  EXPECT_FALSE(FileExists(folder / L"无目录"));
}

TEST(FileJobBounds, TheDesFileOfTheLargestInputCanBeDecrypted) {
  EXPECT_EQ(MaxInputSize(JobAction::Encrypt), kMaxInputSize);
  // The DES frame adds the same to every size of the same remainder mod 8, so a small input
  // of the largest input's remainder shows how long the largest input's DES file is.
  const size_t small = 8 + kMaxInputSize % 8;
  const size_t overhead = reference::EncryptDes(ByteString(small, 0x5A), Bytes("p")).size() - small;
  ASSERT_GT(overhead, 0u);
  EXPECT_EQ(MaxInputSize(JobAction::Decrypt), kMaxInputSize + overhead);
  EXPECT_EQ(MaxInputSize(JobAction::Decrypt, CipherMethod::Des), kMaxInputSize + overhead);
  EXPECT_EQ(MaxInputSize(JobAction::Decrypt, CipherMethod::Rc4), kMaxInputSize);
}

// A file that another program holds open without read sharing is no wrong password: the
// failed read is told as such, and the same file is worked on once it is released.
TEST_F(FileJobTest, AnInputThatCannotBeReadIsToldAsAFailedRead) {
  const std::wstring des = folder / L"des.vsb";
  const std::wstring rc4 = folder / L"rc4.vsb";
  const std::wstring output = folder / L"output.bin";
  ASSERT_TRUE(Run(JobAction::Encrypt, input, des, CipherMethod::Des));
  ASSERT_TRUE(Run(JobAction::Encrypt, input, rc4, CipherMethod::Rc4));
  struct Case {
    JobAction action;
    std::wstring in;
    CipherMethod method;
  };
  for (const Case& c : {Case{JobAction::Encrypt, input, CipherMethod::Des}, Case{JobAction::Encrypt, input, CipherMethod::Rc4},
                        Case{JobAction::Decrypt, des, CipherMethod::Des}, Case{JobAction::Decrypt, rc4, CipherMethod::Rc4}}) {
    SCOPED_TRACE(::testing::PrintToString(c.in) + (c.method == CipherMethod::Des ? " des" : " rc4"));
    {
      HeldOpen held(c.in);
      ASSERT_TRUE(held.ok());
      const std::vector<std::wstring> before = folder.Names();
      EXPECT_FALSE(Run(c.action, c.in, output, c.method));
      EXPECT_EQ(messages.only(), texts::kReadFailed);
      EXPECT_EQ(folder.Names(), before);
    }
    EXPECT_TRUE(Run(c.action, c.in, output, c.method));
    if (c.action == JobAction::Decrypt) EXPECT_EQ(ReadFileBytes(output), kPlain);
  }
}

TEST_F(FileJobTest, FailedWriteKeepsTheOriginalOutput) {
  const std::wstring target = folder / L"held.vsb";
  ASSERT_TRUE(WriteFileBytes(target, "the original"));
  {
    HeldOpen held(target);
    ASSERT_TRUE(held.ok());
    EXPECT_FALSE(Run(JobAction::Encrypt, input, target, CipherMethod::Rc4));
    EXPECT_EQ(messages.only(), texts::kOutputFailed);
  }
  EXPECT_EQ(ReadFileBytes(target), "the original");
  EXPECT_EQ(folder.Names(), (std::vector<std::wstring>{L"held.vsb", L"输入 文件.txt"}));
}

}  // namespace
}  // namespace vossbar::testing
