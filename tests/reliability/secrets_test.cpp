// Secrets in memory: the wipe helpers; a job of either path freeing no block that still
// holds the password (its GBK bytes or its characters) and leaving no copy anywhere in this
// process's private memory; the clipboard's copy of a password leaving no ANSI copy behind;
// the generator's characters spread evenly over its alphabet.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "jobs/batch_job.h"
#include "jobs/file_job.h"
#include "resources/texts.h"
#include "tests/reliability/test_password.h"
#include "tests/support/app_driver.h"
#include "ui/cli_mode.h"
#include "ui/clipboard.h"
#include "ui/password_generator.h"
#include "ui/progress_job.h"
#include "win32/secure_wipe.h"

namespace vossbar::testing {
namespace {


struct Found {
  const void* at;
  const void* regionBase;
};

// Where `pattern` occurs in this process's committed private read-write memory.
std::vector<Found> FindInPrivateMemory(const void* pattern, std::size_t size) {
  std::vector<Found> found;
  const auto* first = static_cast<const unsigned char*>(pattern);
  MEMORY_BASIC_INFORMATION region;
  const unsigned char* address = nullptr;
  while (VirtualQuery(address, &region, sizeof region) == sizeof region) {
    const auto* base = static_cast<const unsigned char*>(region.BaseAddress);
    const DWORD writable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE;
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE && (region.Protect & writable) &&
        !(region.Protect & (PAGE_GUARD | PAGE_NOACCESS))) {
      const unsigned char* end = base + region.RegionSize;
      for (const unsigned char* p = base; (p = std::search(p, end, first, first + size)) != end;
           ++p) {
        if (found.size() < 100) found.push_back({p, base});
      }
    }
    address = base + region.RegionSize;
    if (address < base) break;  // wrapped at the top of the address space
  }
  return found;
}

std::string Describe(const std::vector<Found>& found) {
  std::string text;
  for (const Found& f : found) {
    char line[64];
    std::snprintf(line, sizeof line, " %p (region %p)", f.at, f.regionBase);
    text += line;
  }
  return text;
}

// Copies of `bytes`, whole or in part: a freed block keeps the heap's own bookkeeping over
// its first bytes, so each quarter is sought.
std::vector<Found> QuartersInPrivateMemory(const unsigned char* bytes, std::size_t size) {
  std::vector<Found> copies;
  for (int quarter = 0; quarter < 4; ++quarter) {
    const std::vector<Found> found = FindInPrivateMemory(bytes + quarter * size / 4, size / 4);
    copies.insert(copies.end(), found.begin(), found.end());
  }
  return copies;
}

// Copies of the password, whole or in part: its GBK bytes and its characters.
std::vector<Found> PasswordCopies() {
  const auto* wide = reinterpret_cast<const unsigned char*>(kPassword);
  const std::size_t wideSize = sizeof kPassword - sizeof(wchar_t);
  static_assert(sizeof kPasswordGbk % 4 == 0 && (sizeof kPassword - sizeof(wchar_t)) % 4 == 0);
  std::vector<Found> copies = QuartersInPrivateMemory(kPasswordGbk, sizeof kPasswordGbk);
  const std::vector<Found> chars = QuartersInPrivateMemory(wide, wideSize);
  copies.insert(copies.end(), chars.begin(), chars.end());
  return copies;
}

// Every block that this program gives back through operator delete is looked at while a
// test watches: one that still holds a quarter of a test password was freed without a wipe.
bool HoldsPartOf(const unsigned char* block, std::size_t size, const wchar_t* password,
                 std::size_t wideSize, const unsigned char* gbkBytes, std::size_t gbkSize) {
  const auto* wide = reinterpret_cast<const unsigned char*>(password);
  const unsigned char* end = block + size;
  for (int quarter = 0; quarter < 4; ++quarter) {
    const unsigned char* gbk = gbkBytes + quarter * gbkSize / 4;
    const unsigned char* chars = wide + quarter * wideSize / 4;
    if (std::search(block, end, gbk, gbk + gbkSize / 4) != end) return true;
    if (std::search(block, end, chars, chars + wideSize / 4) != end) return true;
  }
  return false;
}

bool HoldsPasswordPart(const unsigned char* block, std::size_t size) {
  static_assert(sizeof kScratchPasswordGbk % 4 == 0 &&
                (sizeof kScratchPassword - sizeof(wchar_t)) % 4 == 0);
  return HoldsPartOf(block, size, kPassword, sizeof kPassword - sizeof(wchar_t), kPasswordGbk,
                     sizeof kPasswordGbk) ||
         HoldsPartOf(block, size, kScratchPassword, sizeof kScratchPassword - sizeof(wchar_t),
                     kScratchPasswordGbk, sizeof kScratchPasswordGbk);
}

volatile bool watchingFrees = false;
volatile long unwipedFrees = 0;

}  // namespace
}  // namespace vossbar::testing

namespace {
// Each block carries its size in front of it.
constexpr std::size_t kBlockHeader = 16;

void* Allocate(std::size_t size) {
  auto* raw = static_cast<unsigned char*>(HeapAlloc(GetProcessHeap(), 0, size + kBlockHeader));
  if (!raw) throw std::bad_alloc();
  *reinterpret_cast<std::size_t*>(raw) = size;
  return raw + kBlockHeader;
}

void Free(void* block) {
  if (!block) return;
  unsigned char* raw = static_cast<unsigned char*>(block) - kBlockHeader;
  const std::size_t size = *reinterpret_cast<std::size_t*>(raw);
  if (vossbar::testing::watchingFrees &&
      vossbar::testing::HoldsPasswordPart(static_cast<unsigned char*>(block), size)) {
    vossbar::testing::unwipedFrees = vossbar::testing::unwipedFrees + 1;
  }
  HeapFree(GetProcessHeap(), 0, raw);
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { Free(block); }
void operator delete[](void* block) noexcept { Free(block); }
void operator delete(void* block, std::size_t) noexcept { Free(block); }
void operator delete[](void* block, std::size_t) noexcept { Free(block); }

namespace vossbar::testing {
namespace {

// Counts the blocks freed with a part of the password in them while it lives.
class FreeWatch {
 public:
  FreeWatch() {
    unwipedFrees = 0;
    watchingFrees = true;
  }
  ~FreeWatch() { watchingFrees = false; }
  long unwiped() const { return unwipedFrees; }
};

template <typename Char>
bool AllZero(const Char* data, std::size_t count) {
  return std::all_of(data, data + count, [](Char c) { return c == 0; });
}

TEST(SecureWipe, ClearsTheWholeCapacityNotJustTheSize) {
  std::wstring heapText(100, L'x');
  heapText.resize(3);  // the characters behind the end stay in the buffer
  const std::size_t heapCapacity = heapText.capacity();
  SecureWipe(heapText);
  EXPECT_TRUE(heapText.empty());
  EXPECT_TRUE(AllZero(heapText.data(), heapCapacity));

  std::wstring shortText(L"abc");  // kept inside the string object itself
  const std::size_t shortCapacity = shortText.capacity();
  SecureWipe(shortText);
  EXPECT_TRUE(AllZero(shortText.data(), shortCapacity));

  ByteString bytes(64, 0xAB);
  bytes.resize(2);
  const std::size_t byteCapacity = bytes.capacity();
  SecureWipe(bytes);
  EXPECT_TRUE(bytes.empty());
  EXPECT_TRUE(AllZero(bytes.data(), byteCapacity));
}

TEST(SecureWipe, WipeOnExitWipesHoweverTheScopeIsLeft) {
  std::wstring secret(40, L's');
  try {
    WipeOnExit<std::wstring> wipe(secret);
    throw 1;
  } catch (int) {
  }
  EXPECT_TRUE(secret.empty());
  EXPECT_TRUE(AllZero(secret.data(), secret.capacity()));
}

// The scan must see what a careless job would leave: bytes in a block already given back.
TEST(SecretsInMemory, TheScanFindsACopyLeftInFreedMemory) {
  static constexpr unsigned char kMarker[] = {0x9D, 0x17, 0xE4, 0x5A, 0x03, 0xC6, 0x71, 0xB8,
                                              0x2F, 0xD0, 0x88, 0x4E, 0x36, 0xA1, 0x5C, 0xF9};
  EXPECT_TRUE(FindInPrivateMemory(kMarker, sizeof kMarker).empty());
  auto* block = new unsigned char[256];
  std::memcpy(block + 100, kMarker, sizeof kMarker);
  delete[] block;
  EXPECT_FALSE(FindInPrivateMemory(kMarker, sizeof kMarker).empty());

  // So must the watch on freed blocks.
  {
    FreeWatch watch;
    {
      std::wstring careless;
      careless.reserve(100);
      careless.assign(kScratchPassword);
      EXPECT_EQ(watch.unwiped(), 0);
    }
    EXPECT_EQ(watch.unwiped(), 1);
  }

  // Wiped before it is freed, the same copy is gone.
  static constexpr unsigned char kOther[] = {0x61, 0xF3, 0x0B, 0xA7, 0xD9, 0x24, 0x8E, 0x52,
                                             0xC1, 0x3D, 0x96, 0x7A, 0xE8, 0x05, 0xBB, 0x40};
  {
    ByteString copy(kOther, kOther + sizeof kOther);
    SecureWipe(copy);
  }
  EXPECT_TRUE(FindInPrivateMemory(kOther, sizeof kOther).empty());
}

class SecretsAfterJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder.path().empty());
    ASSERT_TRUE(WriteFileBytes(input, std::string(5000, 'q') + "plain"));
    ASSERT_TRUE(WriteFileBytes(folder / L"odd.vsb", std::string(13, 'x')));
    // Pieces on several threads: DES on every processor, RC4 reader, cipher and writer.
    ASSERT_TRUE(WriteFileBytes(large, std::string(2 << 20, 'L') + "arge"));
    ASSERT_EQ(Describe(PasswordCopies()), "") << "copies from before the test";
  }

  MessageSink sink = [this](const MessageRequest& request) {
    messages.push_back(request.content);
    return 0;
  };
  std::vector<std::wstring> messages;
  TempFolder folder{L"vossbar-secrets"};
  const std::wstring input = folder / L"原文.txt";
  const std::wstring large = folder / L"大文件.txt";
};

TEST_F(SecretsAfterJobs, AWindowJobLeavesNoCopyOfThePassword) {
  struct Step {
    JobAction action;
    const wchar_t* in;
    const wchar_t* out;
    CipherMethod method;
    bool written;
  };
  const Step steps[] = {
      {JobAction::Encrypt, L"原文.txt", L"des.vsb", CipherMethod::Des, true},
      {JobAction::Decrypt, L"des.vsb", L"des.txt", CipherMethod::Des, true},
      {JobAction::Encrypt, L"原文.txt", L"rc4.vsb", CipherMethod::Rc4, true},
      {JobAction::Decrypt, L"rc4.vsb", L"rc4.txt", CipherMethod::Rc4, true},
      {JobAction::Encrypt, L"大文件.txt", L"大.des", CipherMethod::Des, true},
      {JobAction::Decrypt, L"大.des", L"大.txt", CipherMethod::Des, true},
      {JobAction::Encrypt, L"大文件.txt", L"大.rc4", CipherMethod::Rc4, true},
      {JobAction::Decrypt, L"odd.vsb", L"odd.txt", CipherMethod::Des, false},  // the cipher refuses it
      {JobAction::Encrypt, L"原文.txt", L"无目录\\x.vsb", CipherMethod::Rc4, false},  // the write fails
  };
  FreeWatch watch;
  // On this thread, and on the worker thread that the window and command-line mode use.
  const FileJobRunner runners[] = {
      [](const FileJob& job, HWND, JobProgress* progress) {
        return CarryOutFileJob(job, progress);
      },
      RunJobWithProgress};
  for (const FileJobRunner runner : runners) {
    for (const Step& step : steps) {
      FileJob job;
      job.action = step.action;
      job.inputPath = folder / step.in;
      job.outputPath = folder / step.out;
      job.method = step.method;
      job.password = kPassword;
      EXPECT_EQ(runner(job, nullptr, nullptr).written(), step.written)
          << ::testing::PrintToString(step.out);
      SecureWipe(job.password);  // the caller's own copy
    }
  }
  EXPECT_EQ(watch.unwiped(), 0) << "blocks freed with the password still in them";
  EXPECT_EQ(ReadFileBytes(folder / L"des.txt"), ReadFileBytes(input));
  EXPECT_EQ(ReadFileBytes(folder / L"rc4.txt"), ReadFileBytes(input));
  EXPECT_EQ(ReadFileBytes(folder / L"大.txt"), ReadFileBytes(large));
  EXPECT_EQ(Describe(PasswordCopies()), "") << "copies of the password left in memory";
}

// A batch's files' jobs, several at once on threads of their own, each with its own copy of
// the batch's job: small files and a large one, each way, and files whose checks refuse them.
TEST_F(SecretsAfterJobs, ABatchOfSeveralJobsAtOnceLeavesNoCopyOfThePassword) {
  const std::wstring tree = folder / L"批";
  ASSERT_TRUE(CreateDirectoryW(tree.c_str(), nullptr));
  for (int i = 0; i < 24; ++i) {
    ASSERT_TRUE(WriteFileBytes(tree + L"\\" + std::to_wstring(i) + L".txt", std::string(100 + 97 * i, 'b')));
  }
  ASSERT_TRUE(WriteFileBytes(tree + L"\\大.txt", std::string(3 << 20, 'B')));
  FreeWatch watch;
  for (const CipherMethod method : {CipherMethod::Des, CipherMethod::Rc4}) {
    for (const JobAction action : {JobAction::Encrypt, JobAction::Decrypt}) {
      BatchJob batch;
      batch.job.action = action;
      batch.job.method = method;
      batch.job.password = kPassword;
      JobProgress listing, running;
      ASSERT_TRUE(PrepareBatch(batch, {tree}, listing));
      CarryOutBatch(batch, running, 8);
      SecureWipe(batch.job.password);  // the owner's copy
      EXPECT_EQ(CountBatch(batch).written, 25u);
      // The decrypted files replace the inputs; the encrypted ones go, for the other method.
      if (action == JobAction::Decrypt) {
        for (const BatchFile& file : batch.files) EXPECT_TRUE(DeleteFileW(file.input.c_str()));
      }
    }
  }
  EXPECT_EQ(watch.unwiped(), 0) << "blocks freed with the password still in them";
  EXPECT_EQ(ReadFileBytes(tree + L"\\大.txt"), std::string(3 << 20, 'B'));
  EXPECT_EQ(Describe(PasswordCopies()), "") << "copies of the password left in memory";
}

TEST_F(SecretsAfterJobs, ACommandLineJobLeavesNoCopyOfThePassword) {
  FreeWatch watch;
  for (const wchar_t* method : {L"des", L"rc4"}) {
    ASSERT_TRUE(SetEnvironmentVariableW(kPasswordVariable, kPassword));
    const std::wstring line = L"\"vossbar.exe\" enc \"" + input + L"\" \"" +
                              (folder / L"cli.vsb") + L"\" " + method;
    messages.clear();
    EXPECT_EQ(RunCommandLine(line, sink, RunJobWithProgress), kExitSuccess);
    EXPECT_EQ(messages, std::vector<std::wstring>{texts::kEncryptSucceeded + (folder / L"cli.vsb")});
  }
  EXPECT_EQ(watch.unwiped(), 0) << "blocks freed with the password still in them";
  wchar_t left[8];
  EXPECT_EQ(GetEnvironmentVariableW(kPasswordVariable, left, 8), 0u) << "the variable is removed";
  EXPECT_EQ(Describe(PasswordCopies()), "") << "copies of the password left in memory";
}

// The generator's password goes to the clipboard as Unicode text only: the ANSI text (the GBK
// bytes, under this code page 936) is the system's to make for a program that asks for it.
// A copy converted here would stay behind in memory given back. The characters themselves
// are the clipboard's, which holds them in this process until it is emptied and then gives
// them back as they are: hence the scratch password.
TEST(SecretsInMemory, TheClipboardCopyLeavesNoAnsiCopyOfThePassword) {
  ASSERT_EQ(GetACP(), 936u) << "the GBK bytes are the ANSI text only under code page 936";
  const auto ansiCopies = [] {
    return Describe(QuartersInPrivateMemory(kScratchPasswordGbk, sizeof kScratchPasswordGbk));
  };
  ASSERT_EQ(ansiCopies(), "") << "copies from before the test";
  {
    std::wstring password = kScratchPassword;
    FreeWatch watch;
    EXPECT_TRUE(SetClipboardText(password));
    SecureWipe(password);  // the caller's own copy
    EXPECT_EQ(watch.unwiped(), 0) << "blocks freed with the password still in them";
  }
  EXPECT_EQ(ansiCopies(), "") << "ANSI copies of the password left in memory";
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
}

// Fair characters are drawn with probability 1/40 each. With 40,000 of them each count is
// expected at 1,000 with a standard deviation near 31, so 30% off is nine deviations away:
// only a biased source (or alphabet) gets there.
TEST(GeneratedPasswords, SpreadEvenlyOverTheAlphabet) {
  constexpr int kCharacters = 40000;
  const std::size_t alphabet = kPasswordAlphabet.size();
  std::map<wchar_t, int> counts;
  for (int drawn = 0; drawn < kCharacters; drawn += kMaxPasswordLength) {
    const std::optional<std::wstring> password = GeneratePassword(kMaxPasswordLength);
    ASSERT_TRUE(password.has_value());
    for (wchar_t c : *password) ++counts[c];
  }
  ASSERT_EQ(counts.size(), alphabet);
  const double expected = kCharacters / static_cast<double>(alphabet);
  int lowest = kCharacters, highest = 0;
  for (const auto& [c, n] : counts) {
    EXPECT_NE(kPasswordAlphabet.find(c), std::wstring_view::npos) << static_cast<int>(c);
    EXPECT_NEAR(n, expected, 0.3 * expected) << static_cast<char>(c);
    lowest = std::min(lowest, n);
    highest = std::max(highest, n);
  }
  std::printf("%d generated characters: each of the %zu drawn %d to %d times (expected %.0f)\n",
              kCharacters, alphabet, lowest, highest, expected);
}

}  // namespace
}  // namespace vossbar::testing
