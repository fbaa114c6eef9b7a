// The file job in pieces: the same bytes as the whole-buffer reference wherever the pieces
// fall, the input changed under a running job from outside (the Linux side, as only it can
// while the job holds the file), a cancel from another thread, and the number of DES workers.
#include "jobs/file_stream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cipher/des_frame.h"
#include "jobs/file_job.h"
#include "jobs/file_facts.h"
#include "jobs/replacement_file.h"
#include "jobs/gbk_text.h"
#include "jobs/thread_runner.h"
#include "tests/jobs/test_files.h"
#include "tests/support/app_driver.h"
#include "tests/support/linux_side.h"
#include "win32/handles.h"

namespace vossbar::testing {
namespace {

constexpr wchar_t kPassword[] = L"分块 密码";
constexpr std::size_t P = kStreamPiece;

ByteString Gbk(const wchar_t* text) { return ToGbk(text).value_or(ByteString{}); }

// Bytes that differ from piece to piece and block to block, so that a piece written at the
// wrong place or ciphered twice shows.
std::string Pattern(std::size_t size, std::uint32_t seed) {
  std::string bytes(size, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (char& byte : bytes) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    byte = static_cast<char>(x >> 24);
  }
  return bytes;
}

JobResult Carry(JobAction action, const std::wstring& in, const std::wstring& out,
                 CipherMethod method, JobProgress* progress = nullptr) {
  return CarryOutFileJob({action, in, out, method, kPassword}, progress);
}

class StreamedJobTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(folder.path().empty()); }
  TempFolder folder{L"vossbar-stream"};
};

// Around one piece of the input, of the DES frame (4 bytes behind the input) and of the DES
// file, around a multiple of it by a byte and by a block, the smallest inputs, and inputs on
// several DES threads (from 1 MiB on).
TEST_F(StreamedJobTest, GivesTheBytesOfTheReferenceWhereverThePiecesFall) {
  const std::size_t sizes[] = {1,         7,         8,         9,         P - 12,    P - 5,
                               P - 4,     P - 3,     P - 1,     P,         P + 1,     P + 4,
                               P + 8,     3 * P - 8, 3 * P - 4, 3 * P - 1, 3 * P,     3 * P + 1,
                               3 * P + 8, 16 * P + 1, 40 * P - 3};
  const ByteString password = Gbk(kPassword);
  ASSERT_FALSE(password.empty());
  const std::wstring plainPath = folder / L"plain", cipherPath = folder / L"cipher",
                     backPath = folder / L"back";
  for (const std::size_t size : sizes) {
    for (const CipherMethod method : {CipherMethod::Des, CipherMethod::Rc4}) {
      const std::string what = "size " + std::to_string(size) + (method == CipherMethod::Des ? " des" : " rc4");
      const std::string plain = Pattern(size, static_cast<std::uint32_t>(size));
      ASSERT_TRUE(WriteFileBytes(plainPath, plain));

      JobProgress progress;
      EXPECT_TRUE(Carry(JobAction::Encrypt, plainPath, cipherPath, method, &progress).written())
          << what;
      const ByteString cipher = Bytes(ReadFileBytes(cipherPath));
      EXPECT_EQ(cipher, reference::Encrypt(Bytes(plain), password, method)) << what;
      EXPECT_EQ(progress.Total(), size) << what;
      EXPECT_EQ(progress.Done(), size) << what;

      EXPECT_TRUE(Carry(JobAction::Decrypt, cipherPath, backPath, method).written()) << what;
      EXPECT_EQ(Bytes(ReadFileBytes(backPath)), reference::Decrypt(cipher, password, method)) << what;
      EXPECT_EQ(ReadFileBytes(backPath), plain) << what;
    }
  }
  EXPECT_EQ(folder.Names(), (std::vector<std::wstring>{L"back", L"cipher", L"plain"}));
}

TEST_F(StreamedJobTest, OutputOverItsInputInManyPieces) {
  const std::string plain = Pattern(5 * P + 3, 5);
  const std::wstring path = folder / L"same";
  for (const CipherMethod method : {CipherMethod::Des, CipherMethod::Rc4}) {
    ASSERT_TRUE(WriteFileBytes(path, plain));
    ASSERT_TRUE(Carry(JobAction::Encrypt, path, path, method).written());
    EXPECT_EQ(Bytes(ReadFileBytes(path)), reference::Encrypt(Bytes(plain), Gbk(kPassword), method));
    ASSERT_TRUE(Carry(JobAction::Decrypt, path, path, method).written());
    EXPECT_EQ(ReadFileBytes(path), plain);
  }
  EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"same"});
}

// A read that comes short ends the pass, whichever piece it is in: the job never takes a
// short read for the end of the file.
TEST_F(StreamedJobTest, APassOverMoreBytesThanTheInputHoldsFails) {
  const std::size_t size = 3 * P + 5;
  ASSERT_TRUE(WriteFileBytes(folder / L"in", Pattern(size, 9)));
  const des::KeySchedule encrypt = DesKeySchedule(Gbk(kPassword), des::Direction::Encrypt);
  const des::KeySchedule decrypt = DesKeySchedule(Gbk(kPassword), des::Direction::Decrypt);
  const std::size_t blocks = size / des::kBlockSize * des::kBlockSize;
  struct Case {
    const char* what;
    std::uint64_t stated;
    std::uint64_t statedFrame;  // to decipher: whole blocks
    StreamEnd end;
  };
  for (const Case c : {Case{"as large as it is", size, blocks, StreamEnd::Done},
                       Case{"a byte more", size + 1, blocks + 8, StreamEnd::InputChanged},
                       Case{"a piece more", size + P, blocks + P, StreamEnd::InputChanged}}) {
    for (int kind = 0; kind < 3; ++kind) {
      UniqueHandle in(CreateFileW((folder / L"in").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
      UniqueHandle out(CreateFileW((folder / L"out").c_str(), GENERIC_WRITE, 0, nullptr,
                                   CREATE_ALWAYS, 0, nullptr));
      ASSERT_TRUE(in && out);
      JobProgress progress;
      rc4::State state;
      rc4::KeySetup(state, nullptr, 0);
      const std::size_t n = static_cast<std::size_t>(c.statedFrame) - 8;
      const StreamEnd end =
          kind == 0   ? EncryptDesStream(in.get(), c.stated, out.get(), encrypt, progress)
          : kind == 1 ? DecryptDesStream(in.get(), c.statedFrame, n, out.get(), decrypt, progress)
                      : Rc4Stream(in.get(), c.stated, out.get(), state, progress);
      EXPECT_EQ(end, c.end) << c.what << ", kind " << kind;
    }
  }
}

// A large input whose job takes long enough to be caught in the middle, each piece alike
// (sparse, all zero); to decrypt by DES, a DES file whose first block passes the length rule.
bool MakeLargeInput(const std::wstring& path, JobAction action, CipherMethod method) {
  constexpr std::size_t kLarge = std::size_t{1} << 30;
  if (action == JobAction::Encrypt || method == CipherMethod::Rc4) return MakeSparseFile(path, kLarge);
  return MakeSparseDesFile(path, kLarge, Gbk(kPassword));
}

// A job on its own thread, as the window runs it; `during` runs once the job has done its
// first piece.
template <typename During>
JobResult CarryWhile(const FileJob& job, JobProgress& progress, During during) {
  JobResult outcome;
  std::atomic<bool> ended{false};
  std::thread worker([&] {
    outcome = CarryOutFileJob(job, &progress);
    ended = true;
  });
  while (progress.Done() == 0 && !ended) SwitchToThread();
  during();
  worker.join();
  return outcome;
}

// The first bytes of a file too large to read whole.
std::string FirstBytes(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes(64, '\0');
  DWORD got = 0;
  if (!ReadFile(file, bytes.data(), 64, &got, nullptr)) got = 0;
  CloseHandle(file);
  bytes.resize(got);
  return bytes;
}

struct FolderState {
  std::vector<std::wstring> names;
  std::string target;
};

class InterruptedJobTest : public StreamedJobTest {
 protected:
  FolderState State() const { return {folder.Names(), ReadFileBytes(target)}; }
  const std::wstring input = folder / L"large.in";
  const std::wstring target = folder / L"earlier.out";
};

TEST_F(InterruptedJobTest, AnInputChangedFromOutsideEndsTheJobAndWritesNothing) {
  struct Case {
    const char* what;
    JobAction action;
    CipherMethod method;
    std::int64_t change;  // bytes added, or taken away when negative; 0: overwritten in the middle
    JobEnd end;
  };
  const Case cases[] = {
      {"cut short while encrypting by DES", JobAction::Encrypt, CipherMethod::Des, -1000 << 20,
       JobEnd::InputChanged},
      {"cut short while encrypting by RC4", JobAction::Encrypt, CipherMethod::Rc4, -1, JobEnd::InputChanged},
      {"appended to while encrypting", JobAction::Encrypt, CipherMethod::Des, 1, JobEnd::InputChanged},
      {"cut short while decrypting", JobAction::Decrypt, CipherMethod::Des, -8, JobEnd::InputChanged},
      {"appended to while decrypting", JobAction::Decrypt, CipherMethod::Rc4, 8, JobEnd::InputChanged},
      {"overwritten in the middle while encrypting", JobAction::Encrypt, CipherMethod::Des, 0,
       JobEnd::InputChanged},
      {"overwritten in the middle while decrypting", JobAction::Decrypt, CipherMethod::Rc4, 0,
       JobEnd::InputChanged},
  };
  if (UnixPath(folder.path()).empty()) GTEST_SKIP() << "needs Wine's Unix side";
  for (const Case& c : cases) {
    ASSERT_TRUE(MakeLargeInput(input, c.action, c.method)) << c.what;
    ASSERT_TRUE(WriteFileBytes(target, "earlier output")) << c.what;
    const FolderState before = State();
    bool shareRefused = false;
    bool changed = false;
    JobProgress progress;
    const JobResult outcome = CarryWhile({c.action, input, target, c.method, kPassword}, progress, [&] {
      // No Windows program can write to the input meanwhile...
      HANDLE writer = CreateFileW(input.c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
      shareRefused = writer == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION;
      if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
      // ...but the Linux side can.
      const std::uint64_t size = *QueryFullFileSize(input);
      changed = c.change == 0 ? OverwriteFromOutside(input, size / 2 / 4096 * 4096)
                              : ResizeFromOutside(input, size + c.change);
    });
    EXPECT_TRUE(shareRefused) << c.what;
    ASSERT_TRUE(changed) << c.what;
    EXPECT_EQ(outcome.end, c.end) << c.what;
    const FolderState after = State();
    EXPECT_EQ(after.names, before.names) << c.what << ": no temporary file left";
    EXPECT_EQ(after.target, "earlier output") << c.what;
  }
}

TEST_F(InterruptedJobTest, ACancelFromAnotherThreadLeavesEveryFileAsItWas) {
  struct Case {
    const char* what;
    JobAction action;
    CipherMethod method;
    bool overItsInput;
  };
  const Case cases[] = {
      {"DES encryption", JobAction::Encrypt, CipherMethod::Des, false},
      {"RC4 encryption", JobAction::Encrypt, CipherMethod::Rc4, false},
      {"DES decryption", JobAction::Decrypt, CipherMethod::Des, false},
      {"DES encryption over its input", JobAction::Encrypt, CipherMethod::Des, true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(MakeLargeInput(input, c.action, c.method)) << c.what;
    ASSERT_TRUE(WriteFileBytes(target, "earlier output")) << c.what;
    const std::optional<std::uint64_t> inputSize = QueryFullFileSize(input);
    const std::string inputStart = FirstBytes(input);
    const FolderState before = State();
    JobProgress progress;
    std::chrono::steady_clock::time_point cancelled;
    const JobResult outcome = CarryWhile(
        {c.action, input, c.overItsInput ? input : target, c.method, kPassword}, progress, [&] {
          cancelled = std::chrono::steady_clock::now();
          progress.Cancel();
        });
    const auto took = std::chrono::steady_clock::now() - cancelled;
    std::printf("%s: the job ended %.1f ms after the cancel, %.1f of %.1f MiB done\n", c.what,
                std::chrono::duration<double, std::milli>(took).count(), progress.Done() / 1048576.0,
                progress.Total() / 1048576.0);
    EXPECT_EQ(outcome.end, JobEnd::Cancelled) << c.what;
    EXPECT_LT(progress.Done(), progress.Total()) << c.what << ": stopped before the end";
    const FolderState after = State();
    EXPECT_EQ(after.names, before.names) << c.what << ": no temporary file left";
    EXPECT_EQ(after.target, "earlier output") << c.what;
    EXPECT_EQ(QueryFullFileSize(input), inputSize) << c.what;
    EXPECT_EQ(FirstBytes(input), inputStart) << c.what;
  }
}

// The share mode is what keeps other programs from writing during the job: a program that
// already writes to the input keeps the job from starting, and is told as a failed read.
TEST_F(InterruptedJobTest, AnInputOpenForWritingElsewhereIsNotRead) {
  ASSERT_TRUE(WriteFileBytes(input, Pattern(3 * P, 3)));
  ASSERT_TRUE(WriteFileBytes(target, "earlier output"));
  HANDLE writer = CreateFileW(input.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  const JobResult encrypted = Carry(JobAction::Encrypt, input, target, CipherMethod::Des);
  const JobResult decrypted = Carry(JobAction::Decrypt, input, target, CipherMethod::Rc4);
  CloseHandle(writer);
  EXPECT_EQ(encrypted.end, JobEnd::ReadFailed);
  EXPECT_EQ(decrypted.end, JobEnd::ReadFailed);
  EXPECT_EQ(ReadFileBytes(target), "earlier output");
  EXPECT_EQ(folder.Names(), (std::vector<std::wstring>{L"earlier.out", L"large.in"}));
}

// An output that could never be written is refused before the input is read: the job counts
// no byte of its 1 GiB input, and ends at once (the time is printed; the whole pass takes
// seconds).
TEST_F(InterruptedJobTest, AnOutputThatCannotBeWrittenIsRefusedBeforeTheInputIsRead) {
  struct Case {
    const char* what;
    std::wstring output;
    std::function<bool()> prepare;
    JobEnd end;  // the reason found
  };
  const std::wstring readOnly = folder / L"只读.out";
  const Case cases[] = {
      {"a target held open by another program", target, [] { return true; }, JobEnd::OutputHeld},
      {"a read-only target", readOnly,
       [&] {
         return WriteFileBytes(readOnly, "read-only") &&
                SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
       },
       JobEnd::OutputReadOnly},
      {"a folder that does not exist", folder / L"没有\\x.out", [] { return true; },
       JobEnd::OutputFolderMissing},
      {"a folder as target", folder / L"目录",
       [&] { return CreateDirectoryW((folder / L"目录").c_str(), nullptr) != FALSE; },
       JobEnd::OutputIsFolder},
  };
  ASSERT_TRUE(MakeLargeInput(input, JobAction::Encrypt, CipherMethod::Rc4));
  ASSERT_TRUE(WriteFileBytes(target, "earlier output"));
  HeldOpen held(target);
  ASSERT_TRUE(held.ok());
  for (const Case& c : cases) {
    ASSERT_TRUE(c.prepare()) << c.what;
    const std::vector<std::wstring> before = folder.Names();
    JobProgress progress;
    const auto start = std::chrono::steady_clock::now();
    const JobResult result =
        CarryOutFileJob({JobAction::Encrypt, input, c.output, CipherMethod::Rc4, kPassword}, &progress);
    const auto took = std::chrono::steady_clock::now() - start;
    std::printf("%s: refused after %.1f ms, %.1f MiB of the input read\n", c.what,
                std::chrono::duration<double, std::milli>(took).count(),
                progress.Done() / 1048576.0);
    EXPECT_EQ(result.end, c.end) << c.what;
    EXPECT_EQ(progress.Done(), 0u) << c.what << ": input bytes read";
    EXPECT_EQ(progress.Total(), 0u) << c.what << ": the pass began";
    EXPECT_EQ(folder.Names(), before) << c.what;
  }
  SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Under `start /affinity` or taskset the DES workers are as many as the processors the
// process may use, not as the machine has.
TEST(StreamWorkers, AreAsManyAsTheProcessorsTheProcessMayRunOn) {
  DWORD_PTR process = 0, system = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
  if ((system & 3) != 3) GTEST_SKIP() << "needs two processors";
  struct Case {
    DWORD_PTR mask;
    std::size_t workers;
  };
  for (const Case c : {Case{1, 1}, Case{2, 1}, Case{3, 2}}) {
    ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), c.mask));
    EXPECT_EQ(Win32ThreadRunner().Workers(), c.workers) << "mask " << c.mask;
  }
  ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), process));
}

}  // namespace
}  // namespace vossbar::testing
