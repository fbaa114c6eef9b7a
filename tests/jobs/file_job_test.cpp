#include "jobs/file_job.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "jobs/file_facts.h"
#include "jobs/replacement_file.h"
#include "jobs/gbk_text.h"
#include "jobs/output_failure.h"
#include "tests/jobs/test_files.h"
#include "tests/support/app_driver.h"

namespace vossbar::testing {
namespace {

// The GBK bytes of "密码": what the cipher must see for that password.
const ByteString kGbkMima = {0xC3, 0xDC, 0xC2, 0xEB};

class FileJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder.path().empty());
    ASSERT_TRUE(WriteFileBytes(input, kPlain));
  }

  // Carries out the job and keeps its result in `last`; true when the output was written.
  bool Run(JobAction action, const std::wstring& in, const std::wstring& out,
           CipherMethod method, const std::wstring& password = L"密码") {
    last = CarryOutFileJob({action, in, out, method, password});
    return last.written();
  }

  const std::string kPlain = std::string("plain text 明文\r\n\0\x01\xff", 24) + std::string(1000, 'z');
  TempFolder folder{L"vossbar-job"};
  const std::wstring input = folder / L"输入 文件.txt";
  JobResult last;
};

TEST_F(FileJobTest, RoundTripsBothMethodsWithTheGbkPassword) {
  for (CipherMethod method : {CipherMethod::Des, CipherMethod::Rc4}) {
    const std::wstring encrypted = folder / L"加密 结果.vsb";
    const std::wstring decrypted = folder / L"解密 结果.txt";
    ASSERT_TRUE(Run(JobAction::Encrypt, input, encrypted, method)) << "method " << method;
    EXPECT_EQ(last.outputPath, encrypted);
    EXPECT_EQ(Bytes(ReadFileBytes(encrypted)), reference::Encrypt(Bytes(kPlain), kGbkMima, method))
        << "the file is exactly the cipher's output for the GBK bytes of the password";

    ASSERT_TRUE(Run(JobAction::Decrypt, encrypted, decrypted, method)) << "method " << method;
    EXPECT_EQ(last.outputPath, decrypted);
    EXPECT_EQ(ReadFileBytes(decrypted), kPlain);
  }
}

// Only an RC4 decryption writes what no check has passed: a wrong password goes through it.
TEST_F(FileJobTest, OnlyAnRc4DecryptionSaysItsPasswordWentUnchecked) {
  const std::wstring encrypted = folder / L"加密.vsb", decrypted = folder / L"解密.txt";
  for (CipherMethod method : {CipherMethod::Des, CipherMethod::Rc4}) {
    const bool rc4 = method == CipherMethod::Rc4;
    SCOPED_TRACE(rc4 ? "rc4" : "des");
    ASSERT_TRUE(Run(JobAction::Encrypt, input, encrypted, method));
    EXPECT_FALSE(last.passwordUnchecked);
    ASSERT_TRUE(Run(JobAction::Decrypt, encrypted, decrypted, method));
    EXPECT_EQ(last.passwordUnchecked, rc4);
    EXPECT_EQ(Run(JobAction::Decrypt, encrypted, decrypted, method, L"错的"), rc4);
    EXPECT_EQ(last.passwordUnchecked, rc4) << "a wrong password is written as a right one";
  }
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

// An empty key is no encryption (RC4 under it leaves much of the data readable, DES uses
// the all-zero key); files that earlier builds made that way still decrypt.
TEST_F(FileJobTest, AnEmptyPasswordEncryptsNothingButItsFilesStillDecrypt) {
  for (CipherMethod method : {CipherMethod::Des, CipherMethod::Rc4}) {
    SCOPED_TRACE(method == CipherMethod::Des ? "des" : "rc4");
    EXPECT_FALSE(Run(JobAction::Encrypt, input, folder / L"e.vsb", method, L""));
    EXPECT_EQ(last.end, JobEnd::EmptyPassword);
    EXPECT_FALSE(FileExists(folder / L"e.vsb"));

    const ByteString old = reference::Encrypt(Bytes(kPlain), {}, method);
    ASSERT_TRUE(WriteFileBytes(folder / L"old.vsb", std::string(old.begin(), old.end())));
    ASSERT_TRUE(Run(JobAction::Decrypt, folder / L"old.vsb", folder / L"d.txt", method, L""));
    EXPECT_EQ(ReadFileBytes(folder / L"d.txt"), kPlain);
  }
}

// A DES file passes its first-block check under its own password only; decrypting it by RC4
// with that password is refused as the wrong method, and an RC4 file decrypted by DES fails
// that check. Either way nothing is written, even over the input itself.
TEST_F(FileJobTest, TheWrongMethodIsToldBeforeAnythingIsWritten) {
  const std::wstring des = folder / L"des.vsb";
  const std::wstring rc4 = folder / L"rc4.vsb";
  ASSERT_TRUE(Run(JobAction::Encrypt, input, des, CipherMethod::Des, L"right"));
  ASSERT_TRUE(Run(JobAction::Encrypt, input, rc4, CipherMethod::Rc4, L"right"));
  const std::string desBytes = ReadFileBytes(des), rc4Bytes = ReadFileBytes(rc4);
  const std::wstring output = folder / L"output.bin";
  struct Case {
    const char* what;
    std::wstring in;
    CipherMethod method;
    const wchar_t* password;
    std::optional<JobEnd> refused;  // nothing: decrypted, to wrong bytes of the file's length
  };
  const Case cases[] = {
      {"DES file by RC4, its password", des, CipherMethod::Rc4, L"right", JobEnd::EncryptedByDes},
      {"DES file by RC4, another password: not to be told", des, CipherMethod::Rc4, L"wrong", std::nullopt},
      {"RC4 file by DES, its password", rc4, CipherMethod::Des, L"right", JobEnd::NoDesFile},
      {"RC4 file by DES, another password", rc4, CipherMethod::Des, L"wrong", JobEnd::NoDesFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FileJob job{JobAction::Decrypt, c.in, output, c.method, c.password};
    EXPECT_EQ(CheckFileJob(job), c.refused);
    DeleteFileW(output.c_str());
    EXPECT_EQ(Run(JobAction::Decrypt, c.in, output, c.method, c.password), !c.refused);
    if (c.refused) {
      EXPECT_EQ(last.end, *c.refused);
      EXPECT_FALSE(FileExists(output));
      // The user's scenario: the output proposed is the original itself.
      EXPECT_FALSE(Run(JobAction::Decrypt, c.in, c.in, c.method, c.password));
    } else {
      EXPECT_EQ(ReadFileBytes(output).size(), desBytes.size());
    }
  }
  EXPECT_EQ(ReadFileBytes(des), desBytes);
  EXPECT_EQ(ReadFileBytes(rc4), rc4Bytes);
  EXPECT_EQ(ReadFileBytes(input), kPlain);
}

// A genuine RC4 file passes the DES check by chance at about 8 in 2^32: none of many random
// ones, of every length the check looks at, is refused.
TEST_F(FileJobTest, GenuineRc4FilesAreNeverTakenForDesFiles) {
  std::mt19937 random(20240521);
  const std::wstring file = folder / L"random.vsb";
  for (int i = 0; i < 1500; ++i) {
    ByteString data(8 * (1 + random() % 40));
    for (std::uint8_t& byte : data) byte = static_cast<std::uint8_t>(random());
    std::wstring password(1 + random() % 12, L'a');
    for (wchar_t& c : password) c = static_cast<wchar_t>(L'!' + random() % 94);
    const ByteString encrypted = reference::Encrypt(data, *ToGbk(password), CipherMethod::Rc4);
    ASSERT_TRUE(WriteFileBytes(file, std::string(encrypted.begin(), encrypted.end())));
    const std::optional<JobEnd> refused =
        CheckFileJob({JobAction::Decrypt, file, folder / L"out.bin", CipherMethod::Rc4, password});
    ASSERT_FALSE(refused) << "file " << i << ": refused as " << static_cast<int>(*refused);
  }
}

TEST_F(FileJobTest, RelativeOutputIsToldByItsFullPath) {
  wchar_t previous[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryW(folder.path().c_str()));
  const bool written = Run(JobAction::Encrypt, L"输入 文件.txt", L"相对.vsb", CipherMethod::Rc4);
  SetCurrentDirectoryW(previous);
  EXPECT_TRUE(written);
  EXPECT_EQ(last.outputPath, (folder / L"相对.vsb"));
  EXPECT_TRUE(FileExists(folder / L"相对.vsb"));
}

TEST_F(FileJobTest, WrongPasswordUnderRc4GivesWrongBytesOfTheSameLength) {
  ASSERT_TRUE(Run(JobAction::Encrypt, input, folder / L"e.vsb", CipherMethod::Rc4, L"right"));
  ASSERT_TRUE(Run(JobAction::Decrypt, folder / L"e.vsb", folder / L"d.txt", CipherMethod::Rc4, L"wrong"));
  EXPECT_EQ(last.outputPath, (folder / L"d.txt"));
  const std::string wrong = ReadFileBytes(folder / L"d.txt");
  EXPECT_EQ(wrong.size(), kPlain.size());
  EXPECT_NE(wrong, kPlain);
}

// Every failure ends the job with its reason, returns false and leaves every file as it was:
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
  ASSERT_TRUE(MakeSparseFile(folder / L"2g.bin", std::uint64_t{1} << 31));
  ASSERT_TRUE(MakeSparseFile(folder / L"4g+100.bin", (std::uint64_t{1} << 32) + 100));
  ASSERT_TRUE(MakeSparseFile(folder / L"2g+16.vsb", (std::uint64_t{1} << 31) + 16));

  struct Case {
    const char* what;
    JobAction action;
    std::wstring in, out;
    CipherMethod method;
    std::wstring password;
    JobEnd end;
  };
  const JobAction enc = JobAction::Encrypt, dec = JobAction::Decrypt;
  const Case cases[] = {
      {"missing input to encrypt", enc, folder / L"无.txt", output, CipherMethod::Des, L"p", JobEnd::InputMissing},
      {"missing input to decrypt", dec, folder / L"无.vsb", output, CipherMethod::Rc4, L"p",
       JobEnd::InputMissing},
      {"empty input path", enc, L"", output, CipherMethod::Des, L"p", JobEnd::InputMissing},
      {"a directory as input", enc, dir, output, CipherMethod::Des, L"p", JobEnd::InputMissing},
      {"a wildcard as input", enc, folder / L"*.txt", output, CipherMethod::Des, L"p", JobEnd::InputMissing},
      {"2^31 bytes to encrypt by DES", enc, folder / L"2g.bin", output, CipherMethod::Des, L"p",
       JobEnd::InputTooLarge},
      {"4 GiB + 100 bytes to encrypt by DES", enc, folder / L"4g+100.bin", output, CipherMethod::Des,
       L"p", JobEnd::InputTooLarge},
      {"2^31 + 16 bytes to decrypt by DES: more than the DES file of 2^31 - 1 bytes", dec,
       folder / L"2g+16.vsb", output, CipherMethod::Des, L"p", JobEnd::InputTooLarge},
      {"4 GiB + 100 bytes to decrypt by DES", dec, folder / L"4g+100.bin", output, CipherMethod::Des,
       L"p", JobEnd::InputTooLarge},
      {"a password with a character GBK lacks, to encrypt", enc, input, output, CipherMethod::Des, L"口令😀",
       JobEnd::PasswordUnusable},
      {"a password with a character GBK lacks, to decrypt", dec, des, output, CipherMethod::Rc4, L"한글",
       JobEnd::PasswordUnusable},
      {"an empty password to encrypt", enc, input, output, CipherMethod::Rc4, L"", JobEnd::EmptyPassword},
      {"empty file to encrypt", enc, emptyFile, output, CipherMethod::Rc4, L"p", JobEnd::EmptyInput},
      {"empty file to decrypt", dec, emptyFile, output, CipherMethod::Des, L"p", JobEnd::EmptyInput},
      {"wrong password under DES", dec, des, output, CipherMethod::Des, L"wrong", JobEnd::NoDesFile},
      {"DES file cut to a length not a multiple of 8", dec, odd, output, CipherMethod::Des, L"right",
       JobEnd::NoDesFile},
      {"output into a missing folder", enc, input, folder / L"无目录\\out.vsb", CipherMethod::Des, L"p",
       JobEnd::OutputFolderMissing},
      {"output under a file as if it were a folder", enc, input, input + L"\\out.vsb",
       CipherMethod::Des, L"p", JobEnd::OutputFolderMissing},
      {"output onto a directory", enc, input, dir, CipherMethod::Rc4, L"p", JobEnd::OutputIsFolder},
      {"output path ending in a separator", dec, des, folder / L"新目录\\", CipherMethod::Des,
       L"right", JobEnd::OutputIsFolder},
      {"empty output path", enc, input, L"", CipherMethod::Rc4, L"p", JobEnd::NoOutput},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteFileBytes(output, "existing output"));
    const std::vector<std::wstring> before = folder.Names();
    const std::string desBytes = ReadFileBytes(des);
    EXPECT_FALSE(Run(c.action, c.in, c.out, c.method, c.password)) << c.what;
    EXPECT_EQ(last.end, c.end) << c.what;
    EXPECT_EQ(folder.Names(), before) << c.what;
    EXPECT_EQ(ReadFileBytes(output), "existing output") << c.what;
    EXPECT_EQ(ReadFileBytes(input), kPlain) << c.what;
    EXPECT_EQ(ReadFileBytes(des), desBytes) << c.what;
  }
  EXPECT_FALSE(FileExists(folder / L"无目录"));
}

TEST(FileJobBounds, DesTakesWhatItsLengthFieldHoldsAndRc4AnySize) {
  constexpr std::uint64_t kDesMost = (std::uint64_t{1} << 31) - 1;
  EXPECT_EQ(MaxInputSize(JobAction::Encrypt, CipherMethod::Des), kDesMost);
  // The DES frame adds the same to every size of the same remainder mod 8, so a small input
  // of the largest input's remainder shows how long the largest input's DES file is.
  const size_t small = 8 + kDesMost % 8;
  const size_t overhead = reference::Encrypt(ByteString(small, 0x5A), Bytes("p"), CipherMethod::Des).size() - small;
  ASSERT_GT(overhead, 0u);
  EXPECT_EQ(MaxInputSize(JobAction::Decrypt, CipherMethod::Des), kDesMost + overhead);
  EXPECT_EQ(MaxInputSize(JobAction::Encrypt, CipherMethod::Rc4), ~std::uint64_t{0});
  EXPECT_EQ(MaxInputSize(JobAction::Decrypt, CipherMethod::Rc4), ~std::uint64_t{0});
}

// Sparse files of each size around the formats' bounds, taken or refused by the job's
// checks, which read no more than a first block: DES holds data of fewer than 2^31 bytes,
// and decrypts every file such data gives; RC4 takes any size, past 4 GiB too.
TEST_F(FileJobTest, SizesAroundTheFormatsBoundsAreTakenOrRefusedBeforeAnythingIsRead) {
  constexpr std::uint64_t G = std::uint64_t{1} << 30;
  constexpr std::size_t kDesMost = (std::size_t{1} << 31) - 1;
  const JobAction enc = JobAction::Encrypt, dec = JobAction::Decrypt;
  struct Case {
    const char* what;
    JobAction action;
    CipherMethod method;
    std::uint64_t size;
    std::size_t desData;  // to decrypt by DES: the data length its first block announces
    bool taken;
  };
  const Case cases[] = {
      {"DES, 2^30 bytes", enc, CipherMethod::Des, G, 0, true},
      {"DES, 2^31 - 1 bytes", enc, CipherMethod::Des, 2 * G - 1, 0, true},
      {"DES, 2^31 bytes", enc, CipherMethod::Des, 2 * G, 0, false},
      {"the DES file of 2^30 bytes", dec, CipherMethod::Des, DesFrameLength(G), G, true},
      {"the DES file of 2^31 - 1 bytes", dec, CipherMethod::Des, DesFrameLength(kDesMost), kDesMost,
       true},
      {"a block more than the DES file of 2^31 - 1 bytes", dec, CipherMethod::Des,
       DesFrameLength(kDesMost) + 8, 0, false},
      {"RC4, 2^32 - 1 bytes", enc, CipherMethod::Rc4, 4 * G - 1, 0, true},
      {"RC4, 2^32 bytes", enc, CipherMethod::Rc4, 4 * G, 0, true},
      {"RC4, 2^32 + 1 bytes", enc, CipherMethod::Rc4, 4 * G + 1, 0, true},
      {"RC4, 5 GiB", enc, CipherMethod::Rc4, 5 * G, 0, true},
      {"an RC4 file of 2^32 + 1 bytes", dec, CipherMethod::Rc4, 4 * G + 1, 0, true},
      {"an RC4 file of 5 GiB", dec, CipherMethod::Rc4, 5 * G, 0, true},
  };
  // The volume's room is checked too: the largest output must fit.
  ULARGE_INTEGER free = {};
  ASSERT_TRUE(GetDiskFreeSpaceExW(folder.path().c_str(), &free, nullptr, nullptr));
  if (free.QuadPart < 6 * G) {
    GTEST_SKIP() << "the temporary folder's disk has " << (free.QuadPart >> 20)
                 << " MiB free; the largest output here is 5 GiB";
  }
  const std::wstring in = folder / L"大 文件.bin", out = folder / L"输出.bin";
  for (const Case& c : cases) {
    ASSERT_TRUE(c.desData ? MakeSparseDesFile(in, c.desData, kGbkMima) : MakeSparseFile(in, c.size))
        << c.what;
    ASSERT_EQ(*QueryFullFileSize(in), c.size) << c.what;
    const std::vector<std::wstring> before = folder.Names();
    const std::optional<JobEnd> refused = CheckFileJob({c.action, in, out, c.method, L"密码"});
    EXPECT_EQ(refused, c.taken ? std::nullopt : std::optional<JobEnd>(JobEnd::InputTooLarge))
        << c.what;
    EXPECT_EQ(folder.Names(), before) << c.what << ": nothing written";
    ASSERT_TRUE(DeleteFileW(in.c_str())) << c.what;
  }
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
      EXPECT_EQ(last.end, JobEnd::ReadFailed);
      EXPECT_EQ(folder.Names(), before);
    }
    EXPECT_TRUE(Run(c.action, c.in, output, c.method));
    if (c.action == JobAction::Decrypt) {
      EXPECT_EQ(ReadFileBytes(output), kPlain);
    }
  }
}

// The reasons that need more than a path: room on the disk, and no reason seen at all.
TEST_F(FileJobTest, AnOutputFailureWithoutAVisibleCauseStaysUnnamed) {
  const std::wstring fresh = folder / L"新.vsb";
  EXPECT_EQ(WhyOutputFailed(fresh, std::uint64_t{1} << 62), JobEnd::DiskFull);
  EXPECT_EQ(WhyOutputFailed(fresh, 1), JobEnd::WriteFailed);
  EXPECT_EQ(WhyOutputFailed(input, 1), JobEnd::WriteFailed) << "a plain, free, writable file";
}

TEST_F(FileJobTest, FailedWriteKeepsTheOriginalOutput) {
  const std::wstring target = folder / L"held.vsb";
  ASSERT_TRUE(WriteFileBytes(target, "the original"));
  {
    HeldOpen held(target);
    ASSERT_TRUE(held.ok());
    EXPECT_FALSE(Run(JobAction::Encrypt, input, target, CipherMethod::Rc4));
    EXPECT_EQ(last.end, JobEnd::OutputHeld);
  }
  EXPECT_EQ(ReadFileBytes(target), "the original");
  EXPECT_EQ(folder.Names(), (std::vector<std::wstring>{L"held.vsb", L"输入 文件.txt"}));
}

}  // namespace
}  // namespace vossbar::testing
