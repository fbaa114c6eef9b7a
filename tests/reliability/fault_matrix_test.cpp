// Faults of the file system met by the real program, started from the command line: for
// each, the message and exit code, and that nothing was lost: the input as it was, an
// earlier output as it was unless the job succeeded, and no temporary file left behind.
//
// The full disk and the read-only folder come from tmpfs mounts that fault_matrix.sh makes
// (as root) before it starts this driver; it passes them in the environment:
//   VOSSBAR_FAULT_FULL_DRIVE    the drive letter of the small tmpfs ("T:")
//   VOSSBAR_FAULT_READONLY_DIR  the read-only tmpfs, holding "已有 输出.vsb" ("earlier output")
//                               and "只读 原文.txt"
//   VOSSBAR_FAULT_SKIP          why they are missing, when they are
//   VOSSBAR_FAULT_FAT_DRIVE     the drive letter of a small FAT32 volume ("F:")
//   VOSSBAR_FAULT_FAT_SKIP      why it is missing, when it is
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "cipher/data_cipher.h"
#include "jobs/gbk_text.h"
#include "resources/texts.h"
#include "tests/jobs/test_files.h"
#include "tests/support/app_driver.h"
#include "tests/support/program_run.h"

namespace vossbar::testing {
namespace {

constexpr wchar_t kPassword[] = L"故障 矩阵 pw";

std::wstring Env(const wchar_t* name) {
  wchar_t value[1024] = {};
  const DWORD length = GetEnvironmentVariableW(name, value, 1024);
  return length > 0 && length < 1024 ? value : L"";
}

std::vector<std::wstring> ListNames(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search, &data));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }
std::wstring NameOf(const std::wstring& path) { return path.substr(path.find_last_of(L'\\') + 1); }

bool IsSmallRegularFile(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  return GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) &&
         !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && data.nFileSizeHigh == 0 &&
         data.nFileSizeLow < (1u << 20);
}

std::string Transformed(const std::string& bytes, bool encrypt, CipherMethod method) {
  const ByteString password = *ToGbk(kPassword);
  const ByteString data(bytes.begin(), bytes.end());
  const ByteString result = encrypt ? reference::Encrypt(data, password, method)
                                    : reference::Decrypt(data, password, method);
  return std::string(result.begin(), result.end());
}

// Holds a file open as another program might: `share` says what others may do meanwhile.
HANDLE Hold(const std::wstring& path, DWORD access, DWORD share) {
  return CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

// Fills the drive of `folder` until not one more page fits; the filler is `folder`\填充.
bool FillUp(const std::wstring& folder) {
  HANDLE file = CreateFileW((folder + L"\\填充").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  static const std::string chunk(64 << 10, 'f');
  for (DWORD size : {64u << 10, 4u << 10, 1u}) {
    DWORD written = 0;
    for (int i = 0; i < 100000; ++i) {
      if (!WriteFile(file, chunk.data(), size, &written, nullptr) || written != size) break;
    }
  }
  CloseHandle(file);
  ULARGE_INTEGER free = {};
  return GetDiskFreeSpaceExW((folder + L"\\").c_str(), &free, nullptr, nullptr) &&
         free.QuadPart < 4096;
}

// Removes a file or a folder with everything in it; "\\?\" paths reach below MAX_PATH.
void RemoveTree(const std::wstring& path) {
  const std::wstring longPath = L"\\\\?\\" + path;
  const DWORD attributes = GetFileAttributesW(longPath.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  SetFileAttributesW(longPath.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    DeleteFileW(longPath.c_str());
    return;
  }
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW((longPath + L"\\*").c_str(), &data);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = data.cFileName;
      if (name != L"." && name != L"..") RemoveTree(path + L"\\" + name);
    } while (FindNextFileW(search, &data));
    FindClose(search);
  }
  RemoveDirectoryW(longPath.c_str());
}

void EmptyFolder(const std::wstring& folder) {
  for (const std::wstring& name : ListNames(folder)) {
    const std::wstring path = folder + L"\\" + name;
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!DeleteFileW(path.c_str())) RemoveDirectoryW(path.c_str());
  }
}

// The files of one case and what the program is expected to do with them.
struct Scene {
  TempFolder folder{L"vossbar-fault"};
  std::string plain = std::string("故障矩阵的原文\r\n\0\x01\xff", 21) + std::string(100 << 10, 'p');
  std::wstring input, output;
  std::wstring message;  // a success text is followed by the output's full path
  DWORD exitCode = 1;
  std::vector<HANDLE> held;          // closed after the run
  std::function<void()> onPrompt;    // set: the password comes from the prompt
  bool testDeletesInput = false;     // the input goes while the program runs, by the test
  std::function<void()> cleanup;
  std::string skip;                  // set by a case that cannot run here

  std::wstring In(const wchar_t* name) const { return folder / name; }
  bool Put(const std::wstring& path, const std::string& bytes) const {
    return WriteFileBytes(path, bytes);
  }
  ~Scene() {
    for (HANDLE h : held) CloseHandle(h);
    if (cleanup) cleanup();
    // The long-path cases leave nested folders, which the temporary folder does not remove.
    for (const std::wstring& name : folder.Names()) RemoveTree(folder / name);
  }
};

struct FaultCase {
  const char* name;
  bool needsMounts;
  const wchar_t* action;  // "enc" or "dec"
  const wchar_t* method;  // "des" or "rc4"
  std::wstring message;
  DWORD exitCode;
  std::function<bool(Scene&)> prepare;  // false: the case could not be set up
};

// An output failure's text: the failure, and under it the reason found.
std::wstring OutputFailure(const wchar_t* reason) {
  return std::wstring(texts::kOutputFailed) + L"\n" + reason;
}

const wchar_t* const kEnc = L"enc";
const wchar_t* const kDec = L"dec";

// A long path: nested folders of 60 letters each under `base`, made with the system's own
// limits (plain paths when it takes them, else "\\?\" paths), then a file name.
struct LongPath {
  std::wstring folder;
  bool plainPathsWork = true;
};
LongPath MakeLongFolder(const std::wstring& base) {
  LongPath result;
  result.folder = base;
  for (wchar_t c = L'a'; result.folder.size() < 300; ++c) {
    result.folder += L"\\" + std::wstring(60, c);
    if (!CreateDirectoryW(result.folder.c_str(), nullptr)) {
      result.plainPathsWork = false;
      CreateDirectoryW((L"\\\\?\\" + result.folder).c_str(), nullptr);
    }
  }
  return result;
}

std::vector<FaultCase> Cases() {
  const std::wstring full = Env(L"VOSSBAR_FAULT_FULL_DRIVE");
  const std::wstring readOnly = Env(L"VOSSBAR_FAULT_READONLY_DIR");
  const std::wstring earlier = readOnly + L"\\已有 输出.vsb";
  const std::wstring readOnlyPlain = readOnly + L"\\只读 原文.txt";
  const std::wstring fat = Env(L"VOSSBAR_FAULT_FAT_DRIVE");
  const std::wstring fatSkip = Env(L"VOSSBAR_FAULT_FAT_SKIP");
  // A sparse input of `size` bytes in the case's folder, encrypted onto the FAT32 drive.
  auto ontoFat = [fat, fatSkip](Scene& s, std::uint64_t size) {
    if (fat.empty()) {
      s.skip = "needs the FAT32 drive of fault_matrix.sh: " +
               (fatSkip.empty() ? std::string("the driver was not started by it")
                                : ::testing::PrintToString(fatSkip));
      return true;
    }
    // Wine reads a drive's file system from its device when its server starts.
    wchar_t fileSystem[MAX_PATH + 1] = {};
    GetVolumeInformationW((fat + L"\\").c_str(), nullptr, 0, nullptr, nullptr, nullptr, fileSystem,
                          MAX_PATH + 1);
    if (std::wstring(fileSystem) != L"FAT32") {
      s.skip = "the FAT32 drive of fault_matrix.sh reads as " +
               ::testing::PrintToString(std::wstring(fileSystem)) +
               ": the prefix's server started before the drive was linked";
      return true;
    }
    s.input = s.In(L"大 原文.bin");
    s.output = fat + L"\\大 输出.vsb";
    s.cleanup = [fat] { EmptyFolder(fat); };
    return MakeSparseFile(s.input, size) && s.Put(s.output, "earlier output");
  };
  auto fillDrive = [full](Scene& s) {
    s.cleanup = [full] { EmptyFolder(full); };
    return FillUp(full);
  };
  return {
      {"full disk, over an earlier output", true, kEnc, L"des", OutputFailure(texts::kDiskFull), 1,
       [=](Scene& s) {
         s.input = s.In(L"原文 文件.txt");
         s.output = full + L"\\加密 输出.vsb";
         return s.Put(s.input, s.plain) && s.Put(s.output, "earlier output") && fillDrive(s);
       }},
      {"full disk, new output", true, kDec, L"rc4", OutputFailure(texts::kDiskFull), 1,
       [=](Scene& s) {
         s.input = s.In(L"密文.vsb");
         s.output = full + L"\\解密 输出.txt";
         return s.Put(s.input, s.plain) && fillDrive(s);
       }},
      {"full disk, the input encrypted over itself", true, kEnc, L"rc4",
       OutputFailure(texts::kDiskFull), 1,
       [=](Scene& s) {
         s.input = s.output = full + L"\\原地 文件.txt";
         return s.Put(s.input, s.plain) && fillDrive(s);
       }},
      {"read-only folder, over an earlier output", true, kEnc, L"des", texts::kOutputFailed, 1,
       [=](Scene& s) {
         s.input = s.In(L"原文.txt");
         s.output = earlier;
         return s.Put(s.input, s.plain);
       }},
      {"read-only folder, input read from it and new output in it", true, kEnc, L"rc4",
       texts::kOutputFailed, 1,
       [=](Scene& s) {
         s.input = readOnlyPlain;
         s.output = readOnly + L"\\新 输出.vsb";
         return true;
       }},
      {"read-only folder, the input decrypted over itself", true, kDec, L"rc4",
       texts::kOutputFailed, 1,
       [=](Scene& s) {
         s.input = s.output = readOnlyPlain;
         return true;
       }},
      {"read-only target file", false, kEnc, L"des", OutputFailure(texts::kOutputReadOnly), 1,
       [](Scene& s) {
         s.input = s.In(L"原文.txt");
         s.output = s.In(L"只读 输出.vsb");
         return s.Put(s.input, s.plain) && s.Put(s.output, "earlier output") &&
                SetFileAttributesW(s.output.c_str(), FILE_ATTRIBUTE_READONLY);
       }},
      {"input held open by another program that shares nothing", false, kEnc, L"des",
       texts::kReadFailed, 1,
       [](Scene& s) {
         s.input = s.In(L"锁定 原文.txt");
         s.output = s.In(L"输出.vsb");
         if (!s.Put(s.input, s.plain) || !s.Put(s.output, "earlier output")) return false;
         s.held.push_back(Hold(s.input, GENERIC_READ, 0));
         return s.held.back() != INVALID_HANDLE_VALUE;
       }},
      {"input held open by another program that shares nothing, to decrypt", false, kDec,
       L"rc4", texts::kReadFailed, 1,
       [](Scene& s) {
         s.input = s.In(L"锁定 密文.vsb");
         s.output = s.In(L"输出.txt");
         if (!s.Put(s.input, s.plain) || !s.Put(s.output, "earlier output")) return false;
         s.held.push_back(Hold(s.input, GENERIC_READ, 0));
         return s.held.back() != INVALID_HANDLE_VALUE;
       }},
      {"input being written by another program (which shares reading and writing)", false, kEnc,
       L"rc4", texts::kReadFailed, 1,
       [](Scene& s) {
         s.input = s.In(L"写入中.txt");
         s.output = s.In(L"输出.vsb");
         if (!s.Put(s.input, s.plain)) return false;
         s.held.push_back(Hold(s.input, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE));
         return s.held.back() != INVALID_HANDLE_VALUE;
       }},
      {"input deleted while the password prompt is open", false, kEnc, L"des",
       texts::kInputMissing, 1,
       [](Scene& s) {
         s.input = s.In(L"将删除.txt");
         s.output = s.In(L"输出.vsb");
         const std::wstring input = s.input;
         s.onPrompt = [input] { DeleteFileW(input.c_str()); };
         s.testDeletesInput = true;
         return s.Put(s.input, s.plain) && s.Put(s.output, "earlier output");
       }},
      {"output in a folder that does not exist", false, kEnc, L"des",
       OutputFailure(texts::kOutputFolderMissing), 1,
       [](Scene& s) {
         s.input = s.In(L"原文.txt");
         s.output = s.In(L"没有 目录\\输出.vsb");
         return s.Put(s.input, s.plain);
       }},
      {"output path is a directory", false, kEnc, L"rc4", OutputFailure(texts::kOutputIsFolder), 1,
       [](Scene& s) {
         s.input = s.In(L"原文.txt");
         s.output = s.In(L"输出 目录");
         return s.Put(s.input, s.plain) && CreateDirectoryW(s.output.c_str(), nullptr);
       }},
      {"input is a directory, to encrypt", false, kEnc, L"des", texts::kInputMissing, 1,
       [](Scene& s) {
         s.input = s.In(L"输入 目录");
         s.output = s.In(L"输出.vsb");
         return CreateDirectoryW(s.input.c_str(), nullptr) && s.Put(s.output, "earlier output");
       }},
      {"input is a directory, to decrypt", false, kDec, L"rc4", texts::kDecryptInputMissing, 1,
       [](Scene& s) {
         s.input = s.In(L"输入 目录");
         s.output = s.In(L"输出.txt");
         return CreateDirectoryW(s.input.c_str(), nullptr);
       }},
      {"empty input, to encrypt", false, kEnc, L"rc4", texts::kEncryptFailed, 1,
       [](Scene& s) {
         s.input = s.In(L"空.txt");
         s.output = s.In(L"输出.vsb");
         return s.Put(s.input, "") && s.Put(s.output, "earlier output");
       }},
      {"empty input, to decrypt", false, kDec, L"des", texts::kAlgorithmErrorExplained, 1,
       [](Scene& s) {
         s.input = s.In(L"空.vsb");
         s.output = s.In(L"输出.txt");
         return s.Put(s.input, "");
       }},
      {"sparse input of 2^31 bytes, to encrypt by DES", false, kEnc, L"des", texts::kTooLargeForDes,
       1,
       [](Scene& s) {
         s.input = s.In(L"2g.bin");
         s.output = s.In(L"输出.vsb");
         return MakeSparseFile(s.input, 1ull << 31) && s.Put(s.output, "earlier output");
       }},
      {"sparse input of 4 GiB + 100 bytes, to decrypt by DES", false, kDec, L"des",
       texts::kTooLargeToBeDesFile, 1,
       [](Scene& s) {
         s.input = s.In(L"4g+100.vsb");
         s.output = s.In(L"输出.txt");
         return MakeSparseFile(s.input, (1ull << 32) + 100) && s.Put(s.output, "earlier output");
       }},
      // A FAT32 volume holds files of up to 4 GiB - 1 bytes; this one has room for less.
      {"sparse input of 4 GiB by RC4 onto a FAT32 drive", false, kEnc, L"rc4",
       OutputFailure(texts::kOutputVolumeIsFat), 1, [=](Scene& s) { return ontoFat(s, 1ull << 32); }},
      {"sparse input of 4 GiB + 100 bytes by RC4 onto a FAT32 drive", false, kEnc, L"rc4",
       OutputFailure(texts::kOutputVolumeIsFat), 1,
       [=](Scene& s) { return ontoFat(s, (1ull << 32) + 100); }},
      {"sparse input of 4 GiB - 1 bytes by RC4 onto a FAT32 drive with less room", false, kEnc,
       L"rc4", OutputFailure(texts::kDiskFull), 1,
       [=](Scene& s) { return ontoFat(s, (1ull << 32) - 1); }},
      // Paths of more than MAX_PATH characters go to the system unchanged: where the system
      // takes them the job runs; where it does not, the input counts as missing.
      {"input path longer than 260 characters", false, kEnc, L"des", texts::kEncryptSucceeded, 0,
       [](Scene& s) {
         const LongPath deep = MakeLongFolder(s.folder.path());
         s.input = deep.folder + L"\\长 路径 原文.txt";
         s.output = s.In(L"输出.vsb");
         if (!deep.plainPathsWork) {
           s.message = texts::kInputMissing;
           s.exitCode = 1;
           return WriteFileBytes(L"\\\\?\\" + s.input, s.plain);
         }
         return s.Put(s.input, s.plain);
       }},
      {"output path longer than 260 characters", false, kDec, L"rc4", texts::kDecryptSucceeded,
       0,
       [](Scene& s) {
         const LongPath deep = MakeLongFolder(s.folder.path());
         s.input = s.In(L"密文.vsb");
         s.output = deep.folder + L"\\长 路径 输出.txt";
         if (!deep.plainPathsWork) {
           s.message = texts::kOutputFailed;
           s.exitCode = 1;
         }
         return s.Put(s.input, s.plain);
       }},
      {"output = input, DES encryption", false, kEnc, L"des", texts::kEncryptSucceeded, 0,
       [](Scene& s) {
         s.input = s.output = s.In(L"同一 文件.txt");
         return s.Put(s.input, s.plain);
       }},
      {"output = input, DES decryption", false, kDec, L"des", texts::kDecryptSucceeded, 0,
       [](Scene& s) {
         s.input = s.output = s.In(L"同一 文件.vsb");
         return s.Put(s.input, Transformed(s.plain, true, CipherMethod::Des));
       }},
      {"output = input, RC4 encryption", false, kEnc, L"rc4", texts::kEncryptSucceeded, 0,
       [](Scene& s) {
         s.input = s.output = s.In(L"同一 文件.txt");
         return s.Put(s.input, s.plain);
       }},
      {"output = input, RC4 decryption", false, kDec, L"rc4", texts::kDecryptSucceeded, 0,
       [](Scene& s) {
         s.input = s.output = s.In(L"同一 文件.vsb");
         return s.Put(s.input, Transformed(s.plain, true, CipherMethod::Rc4));
       }},
      {"output = input, DES decryption of what is no DES file", false, kDec, L"des",
       texts::kAlgorithmErrorExplained, 1,
       [](Scene& s) {
         s.input = s.output = s.In(L"同一 文件.vsb");
         return s.Put(s.input, s.plain);
       }},
  };
}

struct Snapshot {
  std::vector<std::pair<std::wstring, std::vector<std::wstring>>> listings;
  bool inputRead = false;
  std::string input;
  bool outputWasFile = false;
  std::string output;
};

Snapshot Take(const Scene& s) {
  Snapshot snap;
  std::vector<std::wstring> folders = {s.folder.path(), FolderOf(s.input), FolderOf(s.output)};
  std::sort(folders.begin(), folders.end());
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  for (const std::wstring& folder : folders) snap.listings.push_back({folder, ListNames(folder)});
  snap.inputRead = IsSmallRegularFile(s.input);
  // A file held without sharing cannot be read here either; it holds s.plain.
  if (snap.inputRead) snap.input = s.held.empty() ? ReadFileBytes(s.input) : s.plain;
  snap.outputWasFile = IsSmallRegularFile(s.output);
  if (snap.outputWasFile) snap.output = ReadFileBytes(s.output);
  return snap;
}

const char* Label(const std::wstring& message) {
  struct Known {
    const wchar_t* text;
    const char* label;
  };
  static const Known known[] = {
      {texts::kInputMissing, "input missing"},
      {texts::kDecryptInputMissing, "input missing"},
      {texts::kTooLargeForDes, "too large for DES"},
      {texts::kTooLargeToBeDesFile, "too large for a DES file"},
      {texts::kAlgorithmErrorExplained, "algorithm error"},
      {texts::kEncryptFailed, "encryption failed"},
      {texts::kOutputFailed, "output failed"},   {texts::kEncryptSucceeded, "encrypted"},
      {texts::kDecryptSucceeded, "decrypted"},
  };
  for (const Known& k : known) {
    if (message.rfind(k.text, 0) == 0) return k.label;
  }
  return "another message";
}

const std::vector<FaultCase>& AllCases() {
  static const std::vector<FaultCase> cases = Cases();
  return cases;
}

class FaultMatrix : public ::testing::TestWithParam<std::size_t> {};

TEST_P(FaultMatrix, NothingIsLostAndTheRightMessageIsShown) {
  const FaultCase& c = AllCases()[GetParam()];
  std::printf("case: %s\n", c.name);
  const std::wstring skipMounts = Env(L"VOSSBAR_FAULT_SKIP");
  if (c.needsMounts && (!skipMounts.empty() || Env(L"VOSSBAR_FAULT_FULL_DRIVE").empty())) {
    GTEST_SKIP() << "needs the tmpfs mounts of fault_matrix.sh: "
                 << (skipMounts.empty() ? "the driver was not started by it"
                                        : ::testing::PrintToString(skipMounts));
  }
  Scene s;
  s.message = c.message;
  s.exitCode = c.exitCode;
  ASSERT_FALSE(s.folder.path().empty());
  ASSERT_TRUE(c.prepare(s)) << "the case could not be set up";
  if (!s.skip.empty()) GTEST_SKIP() << s.skip;
  const Snapshot before = Take(s);
  const bool encrypt = std::wstring(c.action) == kEnc;
  const CipherMethod method = std::wstring(c.method) == L"des" ? CipherMethod::Des : CipherMethod::Rc4;

  RunOptions options;
  if (!s.onPrompt) options.password = kPassword;
  options.promptAnswer = kPassword;
  options.onPrompt = s.onPrompt;
  const ProgramRun run = RunProgram(
      std::wstring(c.action) + L" " + Quoted(s.input) + L" " + Quoted(s.output) + L" " + c.method,
      options);
  for (HANDLE h : s.held) CloseHandle(h);
  s.held.clear();

  ASSERT_TRUE(run.exited) << "the program did not end";
  EXPECT_EQ(run.exitCode, s.exitCode);
  const bool written = s.exitCode == 0;
  std::wstring expected = s.message;
  if (written) expected += s.output;
  // Nothing could check an RC4 decryption's password, and its success says so.
  if (written && !encrypt && method == CipherMethod::Rc4) {
    expected += std::wstring(L"\n") + texts::kRc4PasswordUnchecked;
  }
  EXPECT_EQ(run.messages, std::vector<std::wstring>{expected});
  // An encryption through the prompt asks for the password twice.
  EXPECT_EQ(run.prompts.size(), s.onPrompt ? (encrypt ? 2u : 1u) : 0u);

  const Snapshot after = Take(s);
  for (std::size_t i = 0; i < before.listings.size(); ++i) {
    std::vector<std::wstring> names = before.listings[i].second;
    const std::wstring& folder = before.listings[i].first;
    if (written && folder == FolderOf(s.output) && !before.outputWasFile) {
      names.push_back(NameOf(s.output));
    }
    if (s.testDeletesInput && folder == FolderOf(s.input)) {
      names.erase(std::find(names.begin(), names.end(), NameOf(s.input)));
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(after.listings[i].second, names)
        << "no file is left behind or lost in " << ::testing::PrintToString(folder);
  }
  if (written) {
    EXPECT_EQ(ReadFileBytes(s.output), Transformed(before.input, encrypt, method))
        << "the output holds exactly the cipher's result";
    if (s.input != s.output) {
      EXPECT_EQ(after.input, before.input) << "the input is only read";
    }
  } else {
    if (before.inputRead && !s.testDeletesInput) {
      EXPECT_EQ(after.input, before.input) << "the input is unchanged";
    }
    if (before.outputWasFile) {
      EXPECT_EQ(after.output, before.output) << "the earlier output stays";
    }
  }
  std::printf("outcome: exit code %lu, %s\n", run.exitCode,
              run.messages.empty() ? "no message" : Label(run.messages[0]));
}

std::string CaseName(const ::testing::TestParamInfo<std::size_t>& info) {
  std::string name;
  for (const char* p = AllCases()[info.param].name; *p; ++p) {
    const bool alnum = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9');
    if (alnum) name += *p;
    else if (!name.empty() && name.back() != '_') name += '_';
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, FaultMatrix, ::testing::Range<std::size_t>(0, AllCases().size()),
                         CaseName);

}  // namespace
}  // namespace vossbar::testing
