#include "jobs/file_facts.h"
#include "jobs/paths.h"
#include "jobs/replacement_file.h"

#include <gtest/gtest.h>

#include "jobs/batch_clean_up.h"
#include "jobs/file_job.h"
#include "jobs/job_notes.h"
#include "jobs/leftovers.h"
#include "jobs/temp_file.h"
#include "win32/nt_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/jobs/test_files.h"
#include "tests/support/app_driver.h"
#include "tests/support/linux_side.h"

namespace vossbar::testing {
namespace {

class ReplacementFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(folder.path().empty()); }
  TempFolder folder{L"vossbar-files"};
};

TEST_F(ReplacementFileTest, RelativePathsReferToTheCurrentDirectory) {
  wchar_t previous[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryW(folder.path().c_str()));
  const bool wrote = ReplaceWith(L"相对.bin", "relative");
  const std::optional<std::uint64_t> size = QueryFullFileSize(L"相对.bin");
  const std::wstring full = FullPath(L"相对.bin");
  SetCurrentDirectoryW(previous);
  EXPECT_TRUE(wrote);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(full, folder / L"相对.bin");
  EXPECT_EQ(ReadFileBytes(folder / L"相对.bin"), "relative");
}

TEST_F(ReplacementFileTest, AReplacementLeavesExactlyTheNewBytes) {
  ASSERT_TRUE(WriteFileBytes(folder / L"out.bin", std::string(1000, 'x')));
  EXPECT_TRUE(ReplaceWith(folder / L"out.bin", "short"));
  EXPECT_EQ(ReadFileBytes(folder / L"out.bin"), "short");
  EXPECT_TRUE(ReplaceWith(folder / L"none.bin", ""));
  EXPECT_EQ(QueryFullFileSize(folder / L"none.bin"), 0u);
  EXPECT_EQ(folder.Names(), (std::vector<std::wstring>{L"none.bin", L"out.bin"}))
      << "no temporary file stays";
}

TEST_F(ReplacementFileTest, AReplacementOfItsOwnSourceReplacesIt) {
  ASSERT_TRUE(WriteFileBytes(folder / L"same.bin", "original content"));
  std::string data = ReadFileBytes(folder / L"same.bin");
  std::reverse(data.begin(), data.end());
  EXPECT_TRUE(ReplaceWith(folder / L"same.bin", data));
  EXPECT_EQ(ReadFileBytes(folder / L"same.bin"), "tnetnoc lanigiro");
}

// Every failure leaves the folder exactly as it was: the target untouched, nothing new.
TEST_F(ReplacementFileTest, FailedWritesChangeNothing) {
  ASSERT_TRUE(WriteFileBytes(folder / L"held.bin", "held original"));
  ASSERT_TRUE(WriteFileBytes(folder / L"readonly.bin", "read-only original"));
  ASSERT_TRUE(SetFileAttributesW((folder / L"readonly.bin").c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(CreateDirectoryW((folder / L"dir").c_str(), nullptr));
  {
    HeldOpen held(folder / L"held.bin");
    ASSERT_TRUE(held.ok());
    const std::vector<std::wstring> before = folder.Names();
    const std::wstring targets[] = {L"", folder / L"no such folder\\out.bin", folder / L"dir",
                                    folder / L"held.bin", folder / L"readonly.bin",
                                    folder.path() + L"\\"};
    for (const std::wstring& target : targets) {
      EXPECT_FALSE(ReplaceWith(target, "new bytes")) << ::testing::PrintToString(target);
      EXPECT_EQ(folder.Names(), before) << ::testing::PrintToString(target);
    }
  }
  EXPECT_EQ(ReadFileBytes(folder / L"held.bin"), "held original");
  EXPECT_EQ(ReadFileBytes(folder / L"readonly.bin"), "read-only original");
  EXPECT_FALSE(FileExists(folder / L"no such folder"));
}

TEST_F(ReplacementFileTest, FullSizeQuery) {
  ASSERT_TRUE(WriteFileBytes(folder / L"five.txt", "12345"));
  ASSERT_TRUE(WriteFileBytes(folder / L"empty.txt", ""));
  ASSERT_TRUE(CreateDirectoryW((folder / L"dir").c_str(), nullptr));
  struct Case {
    std::wstring path;
    std::optional<std::uint64_t> fullSize;
  };
  const Case cases[] = {
      {folder / L"five.txt", 5},
      {folder / L"empty.txt", 0},
      {folder / L"dir", std::nullopt},
      {folder / L"missing", std::nullopt},
      {folder / L"f*.txt", std::nullopt},  // no wildcards
      {L"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QueryFullFileSize(c.path), c.fullSize) << ::testing::PrintToString(c.path);
  }
}

TEST_F(ReplacementFileTest, FullSizeOfFilesBeyondFourGibibytes) {
  const std::uint64_t size = (std::uint64_t{1} << 32) + 100;
  ASSERT_TRUE(MakeSparseFile(folder / L"huge.bin", size));
  EXPECT_EQ(QueryFullFileSize(folder / L"huge.bin"), size);
}

constexpr DWORD kNewFileMarks = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY;

// Whether the file system of `folder` keeps the temporary attribute (NTFS does; FAT and
// Wine drop it).
bool KeepsTemporaryMark(const TempFolder& folder) {
  const std::wstring probe = folder / L"probe";
  HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  const bool kept = GetFileAttributesW(probe.c_str()) & FILE_ATTRIBUTE_TEMPORARY;
  DeleteFileW(probe.c_str());
  return kept;
}

// The new file of a job that never ended (killed, or the machine switched off) stays behind,
// with decrypted data in it perhaps: the next replace in that folder removes it. Only a file
// that is provably one: a temporary name and the marks that the new file bears from its
// creation (as far as the file system keeps them). A user's file of such a name, and the
// file a running job is writing (it holds its own without sharing), stay.
TEST_F(ReplacementFileTest, AReplaceRemovesOnlyTheNewFilesOfJobsThatNeverEnded) {
  const bool temporaryKept = KeepsTemporaryMark(folder);
  struct Case {
    const wchar_t* name;
    DWORD attributes;
    bool removed;
  };
  const Case cases[] = {
      {L"~vsb0badf00d.tmp", kNewFileMarks, true},
      {L"~vsb0badf00e.tmp", kNewFileMarks | FILE_ATTRIBUTE_ARCHIVE, true},
      {L"~vsb12345678.tmp", FILE_ATTRIBUTE_NORMAL, false},  // the user's own
      {L"~vsb12345679.tmp", FILE_ATTRIBUTE_HIDDEN, !temporaryKept},
      {L"~vsb1234567a.tmp", FILE_ATTRIBUTE_TEMPORARY, false},
      {L"~vsb1234567b.tmp", kNewFileMarks | FILE_ATTRIBUTE_READONLY, false},
      // The program never sets the system mark: such a file is the user's.
      {L"~vsb1234567c.tmp", kNewFileMarks | FILE_ATTRIBUTE_SYSTEM, false},
      {L"~vsb1234567d.tmp", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, false},
      {L"~vsb1234567e.tmp", kNewFileMarks | FILE_ATTRIBUTE_OFFLINE, false},
      {L"~vsb1234567f.tmp", kNewFileMarks | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, false},
      {L"~vsb1234.tmp", kNewFileMarks, false},
      {L"~vsbzzzzzzzz.tmp", kNewFileMarks, false},
      {L"~vsb0badf00d.tmp.txt", kNewFileMarks, false},
      {L"笔记.tmp", kNewFileMarks, false},
  };
  std::vector<const wchar_t*> unseen;  // what the file system drops tells nothing
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteFileBytes(folder / c.name, "left or kept"));
    ASSERT_TRUE(SetFileAttributesW((folder / c.name).c_str(), c.attributes));
    const DWORD beyondMarks = c.attributes & ~kNewFileMarks & ~FILE_ATTRIBUTE_NORMAL;
    if ((GetFileAttributesW((folder / c.name).c_str()) & beyondMarks) != beyondMarks) unseen.push_back(c.name);
  }
  const std::wstring running = folder / L"~vsbabcdef01.tmp";
  ASSERT_TRUE(WriteFileBytes(running, "a running job's"));
  ASSERT_TRUE(SetFileAttributesW(running.c_str(), kNewFileMarks));
  {
    HeldOpen held(running);
    ASSERT_TRUE(held.ok());
    EXPECT_TRUE(ReplaceWith(folder / L"target.bin", "new"));
  }
  for (const Case& c : cases) {
    if (std::find(unseen.begin(), unseen.end(), c.name) != unseen.end()) {
      std::printf("not kept by this file system: the attributes of %ls\n", c.name);
      continue;
    }
    EXPECT_EQ(FileExists(folder / c.name), !c.removed) << ::testing::PrintToString(c.name);
  }
  EXPECT_EQ(ReadFileBytes(running), "a running job's");
  EXPECT_EQ(ReadFileBytes(folder / L"target.bin"), "new");
  for (const Case& c : cases) SetFileAttributesW((folder / c.name).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A job's own target and input are never taken for leftovers, whatever their name and marks,
// and a cancelled job leaves its target as it was.
TEST_F(ReplacementFileTest, AJobsOwnTargetAndInputAreNeverTakenForLeftovers) {
  for (const DWORD attributes : {DWORD{FILE_ATTRIBUTE_NORMAL}, kNewFileMarks}) {
    SCOPED_TRACE(attributes);
    const std::wstring input = folder / L"~vsb11111111.tmp";
    const std::wstring target = folder / L"~vsb22222222.tmp";
    ASSERT_TRUE(WriteFileBytes(input, "the input"));
    ASSERT_TRUE(WriteFileBytes(target, "the target as it was"));
    ASSERT_TRUE(SetFileAttributesW(input.c_str(), attributes));
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), attributes));

    JobProgress cancelled;
    cancelled.Cancel();
    const JobResult result =
        CarryOutFileJob({JobAction::Encrypt, input, target, CipherMethod::Rc4, L"pw"}, &cancelled);
    EXPECT_EQ(result.end, JobEnd::Cancelled);
    EXPECT_EQ(ReadFileBytes(target), "the target as it was") << "the target of a cancelled job";
    EXPECT_EQ(ReadFileBytes(input), "the input");

    const std::wstring other = folder / L"other.vsb";
    EXPECT_TRUE(CarryOutFileJob({JobAction::Encrypt, input, other, CipherMethod::Rc4, L"pw"}).written());
    EXPECT_EQ(ReadFileBytes(input), "the input") << "the input of a job into its own folder";
    for (const std::wstring& path : {input, target, other}) {
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(path.c_str());
    }
  }
}

// While it is written the new file is hidden from the user; in the target's place it is a
// file like any other.
TEST_F(ReplacementFileTest, TheNewFileIsHiddenUntilItTakesTheTargetsPlace) {
  const std::wstring target = folder / L"target.bin";
  ReplacementFile replacement(target);
  ASSERT_TRUE(replacement.ok());
  std::vector<std::wstring> names = folder.Names();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(GetFileAttributesW((folder / names[0]).c_str()) & FILE_ATTRIBUTE_HIDDEN);
  ASSERT_TRUE(replacement.Commit());
  const DWORD attributes = GetFileAttributesW(target.c_str());
  EXPECT_FALSE(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY)) << attributes;
  EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"target.bin"});
}

// The values under the notes' key while a job's new file exists.
DWORD NotesNow() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\vossbar running jobs", 0, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS) {
    return 0;
  }
  DWORD values = 0;
  RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                   nullptr, nullptr, nullptr);
  RegCloseKey(key);
  return values;
}

// A job notes its folder only under a key held in memory: a lasting key of that name, which
// some other program made, would put the note on the disk, and is never written to.
TEST_F(ReplacementFileTest, TheJobFolderNoteGoesOnlyIntoAVolatileKey) {
  const struct {
    const char* what;
    DWORD keyOptions;  // of a key made before the job; ~0: none there
    DWORD notesDuringTheJob;
  } cases[] = {
      {"no key yet", ~DWORD{0}, 1},
      {"a volatile key", REG_OPTION_VOLATILE, 1},
      {"a lasting key", REG_OPTION_NON_VOLATILE, 0},
  };
  const wchar_t* const kKey = L"Software\\vossbar running jobs";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
    if (c.keyOptions != ~DWORD{0}) {
      HKEY made = nullptr;
      ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, c.keyOptions, KEY_ALL_ACCESS,
                                nullptr, &made, nullptr),
                ERROR_SUCCESS);
      RegCloseKey(made);
    }
    {
      ReplacementFile replacement(folder / L"target.bin");
      ASSERT_TRUE(replacement.ok());
      EXPECT_EQ(NotesNow(), c.notesDuringTheJob);
    }
    EXPECT_EQ(NotesNow(), 0u) << "the note goes with the job";
  }
  RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
}

constexpr wchar_t kNotesKey[] = L"Software\\vossbar running jobs";

// The number of a process that has ended, as a killed job's would be.
DWORD EndedProcessId() {
  wchar_t command[] = L"cmd.exe /c exit";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                      &startup, &process)) {
    return 0;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return process.dwProcessId;
}

// The name of a note as a job of process `pid` writes it.
std::wstring NoteNameOf(DWORD pid) {
  wchar_t name[64];
  wsprintfW(name, L"%lu-1-0", pid);
  return name;
}

// A value under the notes' key as a job of an ended process would have left it (named by
// NoteNameOf), or as anything else might have; gone again with the object.
class PlantedNote {
 public:
  PlantedNote(std::wstring name, DWORD type, const void* data, DWORD bytes) : name_(std::move(name)) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kNotesKey, 0, nullptr, REG_OPTION_VOLATILE, KEY_SET_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
      return;
    }
    ok_ = RegSetValueExW(key, name_.c_str(), 0, type, static_cast<const BYTE*>(data), bytes) == ERROR_SUCCESS;
    RegCloseKey(key);
  }
  ~PlantedNote() { Drop(); }
  bool ok() const { return ok_; }
  bool Stays() const {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kNotesKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    const bool there = RegQueryValueExW(key, name_.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return there;
  }

 private:
  void Drop() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kNotesKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegDeleteValueW(key, name_.c_str());
    RegCloseKey(key);
  }
  std::wstring name_;
  bool ok_ = false;
};

// A hidden new file as a killed job leaves it in `folder` (with its closing separator).
bool PlantLeftover(const std::wstring& folder) {
  const std::wstring path = folder + L"~vsb0badf00d.tmp";
  return WriteFileBytes(path, "decrypted data of a killed job") &&
         SetFileAttributesW(path.c_str(), kNewFileMarks);
}

// The note of a killed job's folder makes the next job clean that folder, but only a note of
// exactly the form a job writes: any other value is dropped from the key without a folder
// being touched, however it would resolve (a relative folder against this process's current
// folder, a "\\?\" form, a step up, a step that the path layer would cut short, a drive root)
// and whatever process its name would seem to name, and a value too long to be a folder never
// stays in the key for good.
TEST_F(ReplacementFileTest, OnlyNotesOfTheFormAJobWritesMakeAFolderBeCleaned) {
  const DWORD pid = EndedProcessId();
  ASSERT_NE(pid, 0u);
  const std::wstring noted = folder / L"noted\\";
  ASSERT_TRUE(CreateDirectoryW(noted.c_str(), nullptr));
  wchar_t systemRoot[MAX_PATH];
  ASSERT_GT(GetSystemDirectoryW(systemRoot, MAX_PATH), 3u);
  const std::wstring root(systemRoot, 3);  // "C:\"

  // A value's bytes: the text, its terminator unless `terminated` is false, and one byte more
  // when `oddByte`.
  struct Case {
    const char* what;
    std::wstring text;
    std::wstring plantedIn;  // the folder the value would name
    bool cleaned;
    DWORD type = REG_SZ;
    bool terminated = true;
    bool oddByte = false;
    std::optional<std::wstring> name = std::nullopt;  // of the value; else as the job of `pid` names it
  };
  const std::wstring parent = folder.path() + L"\\";
  // Folders that only the "\\?\" form makes: the Win32 path layer would drop the space.
  const std::wstring spaced = parent + L"spaced \\", spacedNoted = spaced + L"noted\\";
  ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + spaced).c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + spacedNoted).c_str(), nullptr));
  std::vector<Case> cases = {
      {"as a job writes it", noted, noted, true},
      {"without its closing separator", noted.substr(0, noted.size() - 1), noted, false},
      {"without its terminator", noted, noted, false, REG_SZ, false},
      {"of an odd number of bytes", noted, noted, false, REG_SZ, true, true},
      {"with more after its terminator", noted + std::wstring(1, L'\0') + L"x", noted, false},
      {"not a string", noted, noted, false, REG_EXPAND_SZ},
      {"a relative folder", L"noted\\", noted, false},
      {"a \\\\?\\ form", L"\\\\?\\" + noted, noted, false},
      {"a \\\\.\\ form", L"\\\\.\\" + noted, noted, false},
      {"a step up", noted + L"..\\noted\\", noted, false},
      {"a step in place", parent + L".\\noted\\", noted, false},
      // The Win32 path layer drops a dot that ends a step: another folder. A job never notes
      // a folder with a step ending in a dot or a space, whatever folder it would name.
      {"a step ending in a dot", folder.path() + L".\\noted\\", noted, false},
      {"a last step ending in a dot", parent + L"noted.\\", noted, false},
      {"a step ending in a space", spacedNoted, spacedNoted, false},
      {"a last step ending in a space", spaced, spaced, false},
      {"a drive root", root, root, false},
  };
  // Names a job never writes ("PID-TICKS-COUNTER", each as %lu prints it), however a lenient
  // reading of the number would take them.
  const std::wstring p = std::to_wstring(pid);
  const struct {
    const char* what;
    std::wstring name;
  } names[] = {
      {"a name of no number", L"abc-1-0"},
      {"the key's default value", L""},
      {"a name with a space before its number", L" " + p + L"-1-0"},
      {"a name with a sign", L"+" + p + L"-1-0"},
      {"a name with a leading zero", L"0" + p + L"-1-0"},
      {"a name of a process alone", p},
      {"a name without its counter", p + L"-1"},
      {"a name with an empty part", p + L"--0"},
      {"a name with a part more", p + L"-1-0-0"},
      {"a name with more after it", p + L"-1-0x"},
      {"a name past 32 bits", std::to_wstring(std::uint64_t{pid} + (std::uint64_t{1} << 32)) + L"-1-0"},
      {"a name of process 0", L"0-1-0"},
  };
  for (const auto& n : names) cases.push_back({n.what, noted, noted, false, REG_SZ, true, false, n.name});
  wchar_t previous[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryW(folder.path().c_str()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!PlantLeftover(c.plantedIn)) {
      std::printf("no file can be planted in %ls: %s not tried\n", c.plantedIn.c_str(), c.what);
      continue;
    }
    std::wstring data = c.text;
    if (c.terminated) data.push_back(L'\0');
    const DWORD bytes = static_cast<DWORD>(data.size() * sizeof(wchar_t)) + (c.oddByte ? 1 : 0);
    // Not a terminator beyond the value's bytes: the system would count one that is there.
    data.push_back(L'x');
    PlantedNote note(c.name ? *c.name : NoteNameOf(pid), c.type, data.c_str(), bytes);
    ASSERT_TRUE(note.ok());
    CleanAfterEndedJobs({});
    const std::wstring leftover = c.plantedIn + L"~vsb0badf00d.tmp";
    EXPECT_EQ(FileExists(leftover), !c.cleaned);
    EXPECT_FALSE(note.Stays()) << "every ended job's value is dropped";
    SetFileAttributesW(leftover.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(leftover.c_str());
  }
  SetCurrentDirectoryW(previous);
  RemoveDirectoryW((L"\\\\?\\" + spacedNoted).c_str());
  RemoveDirectoryW((L"\\\\?\\" + spaced).c_str());

  const std::wstring oversized = L"C:\\" + std::wstring(40000, L'a') + L"\\";
  PlantedNote note(NoteNameOf(pid), REG_SZ, oversized.c_str(), static_cast<DWORD>((oversized.size() + 1) * sizeof(wchar_t)));
  ASSERT_TRUE(note.ok());
  CleanAfterEndedJobs({});
  EXPECT_FALSE(note.Stays()) << "a value of 40,000 characters";
}

// A killed job's note names the folder of this job's own target, which is its input too and
// has the temporary name and marks: the clean-up of the noted folder spares it as the
// folder's own clean-up does.
TEST_F(ReplacementFileTest, TheCleanUpOfANotedFolderSparesTheJobsOwnFiles) {
  const std::wstring own = folder / L"~vsb33333333.tmp";
  ASSERT_TRUE(WriteFileBytes(own, "the user's file of that name"));
  ASSERT_TRUE(SetFileAttributesW(own.c_str(), kNewFileMarks));
  const std::wstring noted = folder.path() + L"\\";
  PlantedNote note(NoteNameOf(EndedProcessId()), REG_SZ, noted.c_str(), static_cast<DWORD>((noted.size() + 1) * sizeof(wchar_t)));
  ASSERT_TRUE(note.ok());
  const JobResult encrypted = CarryOutFileJob({JobAction::Encrypt, own, own, CipherMethod::Des, L"pw"});
  EXPECT_EQ(encrypted.end, JobEnd::Written);
  const JobResult decrypted = CarryOutFileJob({JobAction::Decrypt, own, own, CipherMethod::Des, L"pw"});
  EXPECT_EQ(decrypted.end, JobEnd::Written);
  EXPECT_EQ(ReadFileBytes(own), "the user's file of that name");
  EXPECT_FALSE(note.Stays());
}

// A link named like a leftover, made from the Linux side, leads to a hidden file elsewhere:
// Wine opens the file it leads to, which no clean-up may delete for the link's sake, whether
// a job or a batch cleans its own folder, a later job the folder of a killed one, or the
// folder comes spelled another way or through a link to it (as Wine links the Desktop to the
// Linux home). A leftover beside the link still goes.
TEST_F(ReplacementFileTest, TheCleanUpDeletesNoFileALinkNamedLikeALeftoverLeadsTo) {
  TempFolder elsewhere{L"vossbar-elsewhere"};
  ASSERT_FALSE(elsewhere.path().empty());
  const std::wstring out = folder.path() + L"\\";
  const OutsideLink folderLink(elsewhere / L"to out", folder.path());
  if (!folderLink.ok()) GTEST_SKIP() << "no link can be made from the Linux side here";
  const std::wstring throughLink = elsewhere / L"to out\\";
  std::wstring lowerCase = out;
  CharLowerBuffW(lowerCase.data(), static_cast<DWORD>(lowerCase.size()));
  const struct {
    const char* what;
    std::function<void()> cleanUp;
  } ways[] = {
      {"a replace in the folder", [&] { EXPECT_TRUE(ReplaceWith(out + L"target.bin", "new")); }},
      {"a killed job's note of the folder",
       [&] {
         PlantedNote note(NoteNameOf(EndedProcessId()), REG_SZ, out.c_str(),
                          static_cast<DWORD>((out.size() + 1) * sizeof(wchar_t)));
         ASSERT_TRUE(note.ok());
         CleanAfterEndedJobs({});
       }},
      {"a batch's first new file in the folder",
       [&] {
         BatchCleanUp batch({});
         std::wstring path;
         const UniqueHandle newFile = batch.MakeNewFile(out, path);
         ASSERT_TRUE(newFile);
         EXPECT_TRUE(DeleteOpenFile(newFile.get()));
       }},
      {"the folder in the \\\\?\\ form",
       [&] { RemoveLeftoversIn(L"\\\\?\\" + out, NewFileAttributesIn(out), {}); }},
      {"the folder in lower case", [&] { RemoveLeftoversIn(lowerCase, NewFileAttributesIn(out), {}); }},
      {"the folder through a link to it",
       [&] { RemoveLeftoversIn(throughLink, NewFileAttributesIn(throughLink), {}); }},
  };
  // A file the clean-up never listed, and one of the link's own name in another folder.
  const std::wstring targets[] = {elsewhere / L"desktop.ini", elsewhere / L"~vsb0000abcd.tmp"};
  for (const auto& way : ways) {
    for (const std::wstring& target : targets) {
      SCOPED_TRACE(::testing::Message() << way.what << ", " << ::testing::PrintToString(target));
      ASSERT_TRUE(WriteFileBytes(target, "the user's hidden file"));
      ASSERT_TRUE(SetFileAttributesW(target.c_str(), kNewFileMarks));
      ASSERT_TRUE(PlantLeftover(out));
      {
        const OutsideLink link(out + L"~vsb0000abcd.tmp", target);
        ASSERT_TRUE(link.ok());
        way.cleanUp();
      }
      EXPECT_EQ(ReadFileBytes(target), "the user's hidden file");
      EXPECT_FALSE(FileExists(out + L"~vsb0badf00d.tmp")) << "the leftover beside the link";
      for (const std::wstring& path : {target, out + L"~vsb0badf00d.tmp"}) {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    }
  }
}

}  // namespace
}  // namespace vossbar::testing
