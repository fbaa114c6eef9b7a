// An encryption that deletes its original: the encrypted file proven by reading it back from
// the disk, and the original deleted only when it is still the file the job read; every
// other outcome keeps it.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "cipher/des_frame.h"
#include "jobs/file_facts.h"
#include "jobs/file_job.h"
#include "jobs/original_removal.h"
#include "jobs/piece_digests.h"
#include "jobs/piece_io.h"
#include "jobs/read_back.h"
#include "jobs/stream_plan.h"
#include "tests/jobs/test_files.h"
#include "tests/support/app_driver.h"
#include "tests/support/linux_side.h"

namespace vossbar::testing {
namespace {

// The GBK bytes of "密码".
const ByteString kGbkMima = {0xC3, 0xDC, 0xC2, 0xEB};

std::string RandomText(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string text(size, '\0');
  for (char& c : text) c = static_cast<char>(random());
  return text;
}

bool SetLastWriteInThePast(const std::wstring& path) {
  const UniqueHandle file(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  SYSTEMTIME then = {2001, 1, 1, 1, 12, 0, 0, 0};
  FILETIME time;
  return file && SystemTimeToFileTime(&then, &time) && SetFileTime(file.get(), nullptr, nullptr, &time);
}

// The 4096 bytes at `offset` of the file at `path`, as this side reads them.
std::string BytesAt(const std::wstring& path, std::uint64_t offset) {
  const std::string whole = ReadFileBytes(path);
  return whole.size() < offset + 4096 ? std::string() : whole.substr(offset, 4096);
}

// Zeros 4096 bytes at `offset` of the file `name` in `folder` from the Linux side, past the
// system's cache of the file; the file is watched until they are in (its bytes there were not
// zero, as no enciphered block is).
bool ZeroFromOutside(const std::wstring& folder, const std::string& name, const std::wstring& path,
                     std::uint64_t offset) {
  return RunShellInFolder(folder,
                          "dd if=/dev/zero bs=4096 count=1 conv=notrunc seek=" +
                              std::to_string(offset / 4096) + " of='" + name + "' 2>/dev/null",
                          [&] { return BytesAt(path, offset) == std::string(4096, '\0'); });
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// What the job's pass would record of `data`, piece by piece.
PieceDigests DigestsOf(const std::string& data, CipherMethod method) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
  PieceDigests digests;
  if (method == CipherMethod::Rc4) {
    const std::size_t pieces = (data.size() + kStreamPiece - 1) / kStreamPiece;
    EXPECT_TRUE(digests.Reserve(pieces));
    for (std::size_t k = 0; k < pieces; ++k) {
      digests.Record(k, bytes + k * kStreamPiece, std::min(kStreamPiece, data.size() - k * kStreamPiece));
    }
    return digests;
  }
  const PassShape shape = DesEncryptPass(data.size(), kStreamPiece);
  EXPECT_TRUE(digests.Reserve(PieceCount(shape)));
  for (std::size_t k = 0; k < PieceCount(shape); ++k) {
    const PiecePlan plan = PlanPiece(shape, k);
    digests.Record(k, bytes + plan.inputOffset, plan.inputSize);
  }
  return digests;
}

ReadBack ReadBackFile(const std::wstring& path, const std::string& data, CipherMethod method,
                      JobProgress& progress) {
  const PieceDigests read = DigestsOf(data, method);
  if (method == CipherMethod::Rc4) return ReadBackRc4File(path, data.size(), kGbkMima, read, progress);
  return ReadBackDesFile(path, data.size(), DesKeySchedule(kGbkMima, des::Direction::Decrypt), read,
                         progress);
}

class OriginalRemovalTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(folder.path().empty()); }

  JobResult Encrypt(const std::wstring& in, const std::wstring& out, CipherMethod method,
                    JobAction action = JobAction::Encrypt) {
    FileJob job{action, in, out, method, L"密码"};
    job.deleteOriginal = true;
    return CarryOutFileJob(job);
  }

  TempFolder folder{L"vossbar-removal"};
  const std::wstring original = folder / L"原文件.txt";
  const std::wstring encrypted = folder / L"原文件.txt.vsb";
};

// Below one piece, across several, the sizes at which the DES frame's length field and fill
// shift its data over a piece's end, and enough pieces for a read-back on several threads.
TEST_F(OriginalRemovalTest, AProvenEncryptionDeletesItsOriginal) {
  for (CipherMethod method : {CipherMethod::Des, CipherMethod::Rc4}) {
    for (std::size_t size : {std::size_t{1}, std::size_t{1000}, kStreamPiece - 4, kStreamPiece,
                             3 * kStreamPiece + 77, 24 * kStreamPiece + 5}) {
      const std::string what = (method == CipherMethod::Rc4 ? "rc4, " : "des, ") + std::to_string(size);
      const std::string data = RandomText(size, static_cast<unsigned>(size));
      ASSERT_TRUE(WriteFileBytes(original, data)) << what;
      const JobResult result = Encrypt(original, encrypted, method);
      ASSERT_TRUE(result.written()) << what;
      EXPECT_EQ(result.original, OriginalEnd::Deleted) << what;
      EXPECT_FALSE(Exists(original)) << what;
      EXPECT_EQ(Bytes(ReadFileBytes(encrypted)), reference::Encrypt(Bytes(data), kGbkMima, method)) << what;
    }
  }
}

// The encrypted file changed on the disk after it was written (from the Linux side, past the
// system's cache of the file): the read-back tells it, for either method.
TEST_F(OriginalRemovalTest, ReadBackTellsAnEncryptedFileChangedOnTheDisk) {
  const std::string data = RandomText(2 * kStreamPiece + 100, 7);
  for (CipherMethod method : {CipherMethod::Des, CipherMethod::Rc4}) {
    SCOPED_TRACE(method == CipherMethod::Rc4 ? "rc4" : "des");
    const ByteString file = reference::Encrypt(Bytes(data), kGbkMima, method);
    ASSERT_TRUE(WriteFileBytes(encrypted, std::string(file.begin(), file.end())));
    JobProgress progress;
    EXPECT_EQ(ReadBackFile(encrypted, data, method, progress), ReadBack::Same);
    ASSERT_NE(BytesAt(encrypted, kStreamPiece + 4096), std::string(4096, '\0'));
    ASSERT_TRUE(ZeroFromOutside(folder.path(), "原文件.txt.vsb", encrypted, kStreamPiece + 4096));
    EXPECT_EQ(ReadBackFile(encrypted, data, method, progress), ReadBack::Differs);
  }
}

TEST_F(OriginalRemovalTest, ReadBackTellsAFileOfAnotherSizeOrLengthField) {
  const std::string data = RandomText(5000, 9);
  const ByteString file = reference::Encrypt(Bytes(data), kGbkMima, CipherMethod::Des);
  JobProgress progress;
  const struct {
    const char* what;
    std::string bytes;
  } rows[] = {
      {"a block more", std::string(file.begin(), file.end()) + std::string(8, '\0')},
      {"the last block gone", std::string(file.begin(), file.end() - 8)},
      {"another data length announced",
       [&] {
         ByteString other = reference::Encrypt(Bytes(data.substr(0, 4999)), kGbkMima, CipherMethod::Des);
         std::string bytes(file.begin(), file.end());
         bytes.replace(0, 8, std::string(other.begin(), other.begin() + 8));
         return bytes;
       }()},
  };
  for (const auto& row : rows) {
    ASSERT_TRUE(WriteFileBytes(encrypted, row.bytes)) << row.what;
    EXPECT_EQ(ReadBackFile(encrypted, data, CipherMethod::Des, progress), ReadBack::Differs) << row.what;
  }
}

// A job that deletes its original counts its input twice, in the pass and in the read-back,
// so that its bar goes on moving while the encrypted file is proven; every other job once, as
// does one that finds its output is its input and so reads nothing back.
TEST_F(OriginalRemovalTest, TheReadBackCountsInTheJobsProgress) {
  const std::string data = RandomText(3 * kStreamPiece + 77, 11);
  const struct {
    const char* what;
    CipherMethod method;
    JobAction action;
    bool deleteOriginal;
    bool inPlace;
    std::uint64_t counted;  // times the input, by ProgressBytes
    std::uint64_t times;    // times the input, by the job
  } rows[] = {
      {"des encryption deleting its original", CipherMethod::Des, JobAction::Encrypt, true, false, 2, 2},
      {"rc4 encryption deleting its original", CipherMethod::Rc4, JobAction::Encrypt, true, false, 2, 2},
      {"des encryption", CipherMethod::Des, JobAction::Encrypt, false, false, 1, 1},
      {"des decryption asked to delete", CipherMethod::Des, JobAction::Decrypt, true, false, 1, 1},
      {"rc4 decryption asked to delete", CipherMethod::Rc4, JobAction::Decrypt, true, false, 1, 1},
      {"des encryption in place asked to delete", CipherMethod::Des, JobAction::Encrypt, true, true, 2, 1},
  };
  for (const auto& row : rows) {
    std::string input = data;
    if (row.action == JobAction::Decrypt) {
      const ByteString file = reference::Encrypt(Bytes(data), kGbkMima, row.method);
      input.assign(file.begin(), file.end());
    }
    ASSERT_TRUE(WriteFileBytes(original, input)) << row.what;
    FileJob job{row.action, original, row.inPlace ? original : encrypted, row.method, L"密码"};
    job.deleteOriginal = row.deleteOriginal;
    job.rc4EvenIfDesFile = true;
    JobProgress progress;
    ASSERT_TRUE(CarryOutFileJob(job, &progress).written()) << row.what;
    EXPECT_EQ(ProgressBytes(job, input.size()), row.counted * input.size()) << row.what;
    EXPECT_EQ(progress.Total(), row.times * input.size()) << row.what;
    EXPECT_EQ(progress.Done(), row.times * input.size()) << row.what;
  }
}

TEST_F(OriginalRemovalTest, ACancelDuringTheReadBackProvesNothing) {
  const std::string data = RandomText(3000, 3);
  for (CipherMethod method : {CipherMethod::Des, CipherMethod::Rc4}) {
    SCOPED_TRACE(method == CipherMethod::Rc4 ? "rc4" : "des");
    const ByteString file = reference::Encrypt(Bytes(data), kGbkMima, method);
    ASSERT_TRUE(WriteFileBytes(encrypted, std::string(file.begin(), file.end())));
    JobProgress progress;
    progress.Cancel();
    EXPECT_EQ(ReadBackFile(encrypted, data, method, progress), ReadBack::Cancelled);
  }
}

// The original as the job saw it, then each way it may stop being that file or be kept.
TEST_F(OriginalRemovalTest, AnOriginalThatIsNotTheFileReadOrCannotGoStays) {
  struct Seen {
    FileIdentity identity;
    FileStamp stamp;
  };
  const auto see = [&](Seen& seen) {
    const UniqueHandle file(CreateFileW(original.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file);
    seen.identity = *IdentityOf(file.get());
    seen.stamp = *StampOf(file.get());
  };
  UniqueHandle holder;
  Seen seen;
  // Another file of the same size and last-write time: only which file it is tells it.
  const auto putTwin = [&] {
    ASSERT_TRUE(ReplaceWith(original, std::string(8192, 'x')));
    const UniqueHandle twin(CreateFileW(original.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(twin);
    FILETIME time{static_cast<DWORD>(seen.stamp.lastWrite), static_cast<DWORD>(seen.stamp.lastWrite >> 32)};
    ASSERT_TRUE(SetFileTime(twin.get(), nullptr, nullptr, &time));
  };
  const struct {
    const char* what;
    std::function<void()> change;
    OriginalEnd end;
  } rows[] = {
      {"unchanged", [] {}, OriginalEnd::Deleted},
      {"written from the Linux side, same size", [&] { ASSERT_TRUE(OverwriteFromOutside(original, 0)); },
       OriginalEnd::Changed},
      {"grown", [&] { ASSERT_TRUE(ResizeFromOutside(original, 9000)); }, OriginalEnd::Changed},
      {"another file put at its name", [&] { ASSERT_TRUE(ReplaceWith(original, std::string(8192, 'x'))); },
       OriginalEnd::Changed},
      {"another file of its size and time put at its name", putTwin, OriginalEnd::Changed},
      {"marked read-only", [&] { ASSERT_TRUE(SetFileAttributesW(original.c_str(), FILE_ATTRIBUTE_READONLY)); },
       OriginalEnd::ReadOnly},
      {"held open by another program, even one that lets others delete it",
       [&] {
         holder.reset(CreateFileW(original.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
         ASSERT_TRUE(holder);
       },
       OriginalEnd::Held},
  };
  for (const auto& row : rows) {
    SetFileAttributesW(original.c_str(), FILE_ATTRIBUTE_NORMAL);
    // Zeros, which the Linux side's overwrite is seen to replace.
    ASSERT_TRUE(WriteFileBytes(original, std::string(8192, '\0'))) << row.what;
    // A last-write time well in the past, so that a change made now cannot fall within the
    // same tick of the file system's clock.
    ASSERT_TRUE(SetLastWriteInThePast(original)) << row.what;
    see(seen);
    row.change();
    EXPECT_EQ(DeleteUnchangedOriginal(original, seen.identity, seen.stamp), row.end) << row.what;
    EXPECT_EQ(Exists(original), row.end != OriginalEnd::Deleted) << row.what;
    holder.reset();
  }
  SetFileAttributesW(original.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A job held against its original by another program keeps it, with its encrypted file.
TEST_F(OriginalRemovalTest, AJobKeepsAReadOnlyOrHeldOriginalAndSaysWhy) {
  ASSERT_TRUE(WriteFileBytes(original, "read-only"));
  ASSERT_TRUE(SetFileAttributesW(original.c_str(), FILE_ATTRIBUTE_READONLY));
  JobResult result = Encrypt(original, encrypted, CipherMethod::Des);
  ASSERT_TRUE(result.written());
  EXPECT_EQ(result.original, OriginalEnd::ReadOnly);
  EXPECT_TRUE(Exists(original));
  ASSERT_TRUE(SetFileAttributesW(original.c_str(), FILE_ATTRIBUTE_NORMAL));

  const UniqueHandle holder(CreateFileW(original.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(holder);
  result = Encrypt(original, encrypted, CipherMethod::Rc4);
  ASSERT_TRUE(result.written());
  EXPECT_EQ(result.original, OriginalEnd::Held);
  EXPECT_TRUE(Exists(original));
}

// In place there is no original left once the job is done; a decryption never deletes.
TEST_F(OriginalRemovalTest, AnInPlaceJobAndADecryptionDeleteNothing) {
  const std::string data = RandomText(4000, 5);
  ASSERT_TRUE(WriteFileBytes(original, data));
  JobResult result = Encrypt(original, original, CipherMethod::Des);
  ASSERT_TRUE(result.written());
  EXPECT_EQ(result.original, OriginalEnd::InPlace);
  ASSERT_TRUE(Exists(original));
  EXPECT_EQ(Bytes(ReadFileBytes(original)), reference::Encrypt(Bytes(data), kGbkMima, CipherMethod::Des));

  const std::wstring decrypted = folder / L"解密.txt";
  result = Encrypt(original, decrypted, CipherMethod::Des, JobAction::Decrypt);
  ASSERT_TRUE(result.written());
  EXPECT_FALSE(result.original.has_value());
  EXPECT_TRUE(Exists(original));
  EXPECT_EQ(ReadFileBytes(decrypted), data);
}

}  // namespace
}  // namespace vossbar::testing
