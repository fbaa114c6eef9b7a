// An encryption that deletes its original, killed during its read-back, as a power cut or the
// task manager would end it: the job's process runs under this test as its debugger
// (tests/jobs/stopping_debugger.h), which ends it once the encrypted file is in its place, just
// before a chosen read of the read-back or before the original's deletion. Whenever it ends,
// the original stays as it was, and the encrypted file is complete: it decrypts to the
// original.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "jobs/file_stream.h"
#include "tests/jobs/stopping_debugger.h"
#include "tests/jobs/test_files.h"
#include "tests/support/app_driver.h"

namespace vossbar::testing {
namespace {

constexpr wchar_t kPassword[] = L"stopped while proving";
// What ntdll's NtSetInformationFile is asked to change (FILE_INFORMATION_CLASS): the move of
// the new file into the target's place (the commit), the deletion of a file.
constexpr std::uint32_t kRenameClass = 10, kDispositionClass = 13;
constexpr std::size_t kSetInformation = 0, kRead = 1;

ByteString PasswordBytes() {
  const std::wstring password = kPassword;
  return ByteString(password.begin(), password.end());  // ASCII: its GBK bytes are its characters
}

std::string RandomText(std::size_t size) {
  std::mt19937 random(static_cast<unsigned>(size));
  std::string text(size, '\0');
  for (char& c : text) c = static_cast<char>(random());
  return text;
}

// Where the run is ended once the encrypted file is committed: just before the read-back's
// read number `read` (from 1), or before the original's deletion; neither: never.
struct Moment {
  const char* what;
  int read;
  bool beforeDeletion;
};

// What the debugger saw of a run after the commit.
struct SeenRun {
  DebuggedRun run;
  int readsAfterCommit = 0;
  int deletionsAfterCommit = 0;
};

SeenRun RunEndedAt(const Moment& moment, CipherMethod method, const std::wstring& original,
                   const std::wstring& encrypted) {
  SeenRun seen;
  bool committed = false;
  const std::wstring command = L"\"" REMOVAL_STOP_TARGET_EXE L"\" " +
                               std::wstring(method == CipherMethod::Rc4 ? L"rc4" : L"des") + L" \"" +
                               kPassword + L"\" \"" + original + L"\" \"" + encrypted + L"\"";
  seen.run = RunUnderDebugger(command, {"NtSetInformationFile", "NtReadFile"},
                              [&](std::size_t function, const CallArguments& arguments) {
    if (function == kSetInformation) {
      const std::uint32_t what = arguments[4];
      if (!committed) {
        committed = what == kRenameClass;
        return false;
      }
      if (what != kDispositionClass) return false;
      ++seen.deletionsAfterCommit;
      return moment.beforeDeletion;
    }
    if (function != kRead || !committed) return false;
    return ++seen.readsAfterCommit == moment.read;
  });
  return seen;
}

TEST(StoppedRemoval, KeepsTheOriginalAndACompleteEncryptedFile) {
  TempFolder folder{L"vossbar-stopped-removal"};
  ASSERT_FALSE(folder.path().empty());
  const std::wstring original = folder / L"原文件.txt", encrypted = folder / L"原文件.txt.vsb";
  const std::string data = RandomText(6 * kStreamPiece + 1000);
  // The read-back reads each piece once, on the one thread of a process on one processor.
  const int reads = static_cast<int>(DesReadPieces(data.size()));
  ASSERT_EQ(Rc4ReadPieces(data.size()), DesReadPieces(data.size()));
  const auto encryptionBy = [&](CipherMethod method) {
    const ByteString file = reference::Encrypt(Bytes(data), PasswordBytes(), method);
    return std::string(file.begin(), file.end());
  };
  const Moment moments[] = {
      {"before the read-back's first read", 1, false},
      {"half-way through the read-back", reads / 2 + 1, false},
      {"proven, before the original's deletion", 0, true},
      {"never", 0, false},
  };
  for (const CipherMethod method : {CipherMethod::Des, CipherMethod::Rc4}) {
    for (const Moment& moment : moments) {
      const std::string what = std::string(method == CipherMethod::Rc4 ? "rc4, " : "des, ") + moment.what;
      const std::string encryption = encryptionBy(method);
      ASSERT_TRUE(WriteFileBytes(original, data)) << what;
      DeleteFileW(encrypted.c_str());
      const SeenRun seen = RunEndedAt(moment, method, original, encrypted);
      ASSERT_TRUE(seen.run.ran) << what << ": the job's process did not run under the debugger";
      const bool ends = moment.read > 0 || moment.beforeDeletion;
      EXPECT_EQ(seen.run.ended, ends) << what;
      EXPECT_EQ(seen.readsAfterCommit, moment.read > 0 ? moment.read : reads) << what;
      EXPECT_EQ(seen.deletionsAfterCommit, moment.read > 0 ? 0 : 1) << what;
      if (!ends) {
        EXPECT_EQ(seen.run.exitCode, 0u) << what << ": the original proven and deleted";
      }

      // Compared whole, never printed: a megabyte and a half of random bytes.
      EXPECT_TRUE(ReadFileBytes(encrypted) == encryption) << what << ": the encrypted file, complete";
      if (ends) {
        EXPECT_TRUE(ReadFileBytes(original) == data) << what << ": the original, as it was";
      } else {
        EXPECT_EQ(GetFileAttributesW(original.c_str()), INVALID_FILE_ATTRIBUTES) << what;
      }
    }
  }
}

}  // namespace
}  // namespace vossbar::testing
