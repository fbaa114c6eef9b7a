// What the output's volume can take, asked before a job's pass: the FAT file systems by their
// names, and the room of the disk the tests run on against outputs just within and beyond it.
// A FAT32 volume itself needs a mount: the fault matrix has one.
#include "jobs/output_volume.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <thread>

#include "jobs/file_facts.h"
#include "tests/jobs/test_files.h"
#include "tests/support/app_driver.h"

namespace vossbar::testing {
namespace {

TEST(OutputVolume, TheFatFileSystemsAreKnownByTheirNames) {
  const struct {
    const wchar_t* name;
    bool fat;
  } cases[] = {
      {L"FAT32", true}, {L"FAT", true},    {L"FAT16", true},  {L"FAT12", true},
      {L"fat32", true}, {L"exFAT", false}, {L"NTFS", false},  {L"FAT64", false},
      {L"FATX", false}, {L"", false},      {L"CDFS", false},  {L"UDF", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsFatFileSystem(c.name), c.fat) << ::testing::PrintToString(std::wstring(c.name));
  }
}

class OutputRoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder.path().empty());
    ULARGE_INTEGER room = {};
    ASSERT_TRUE(GetDiskFreeSpaceExW(folder.path().c_str(), &room, nullptr, nullptr));
    free = room.QuadPart;
    // The volume the tests run on is no FAT volume (Wine reports its folders as NTFS).
    ASSERT_GT(free, 0u);
  }
  TempFolder folder{L"vossbar-volume"};
  std::uint64_t free = 0;
};

TEST_F(OutputRoomTest, AnOutputBeyondTheRoomLeftIsRefusedAndOneWithinItIsNot) {
  const std::wstring target = folder / L"输出.vsb";
  // The room changes as other programs write: a gigabyte either way stays on its side.
  constexpr std::uint64_t G = std::uint64_t{1} << 30;
  EXPECT_EQ(CheckOutputVolume(target, free + G), JobEnd::DiskFull);
  EXPECT_EQ(CheckOutputVolume(target, ~std::uint64_t{0}), JobEnd::DiskFull);
  EXPECT_EQ(CheckOutputVolume(target, 0), std::nullopt);
  if (free > 2 * G) EXPECT_EQ(CheckOutputVolume(target, free - G), std::nullopt);
  // A folder that is not there tells nothing of room: the output's own checks name it.
  EXPECT_EQ(CheckOutputVolume(folder / L"无 目录\\输出.vsb", free + G), std::nullopt);
  EXPECT_EQ(folder.Names(), std::vector<std::wstring>{}) << "nothing is written";
}

// A job whose output cannot fit is refused before its pass: it writes not one byte, and its
// progress never gets a total. (A guard cancels a pass that starts all the same, so that a
// failure of this test does not fill the disk.)
TEST_F(OutputRoomTest, AJobWhoseOutputCannotFitIsRefusedBeforeItsPass) {
  constexpr std::uint64_t G = std::uint64_t{1} << 30;
  const std::wstring input = folder / L"大 原文.bin";
  ASSERT_TRUE(MakeSparseFile(input, free + G));
  const std::vector<std::wstring> before = folder.Names();
  for (JobAction action : {JobAction::Encrypt, JobAction::Decrypt}) {
    JobProgress progress;
    std::atomic<bool> ended{false};
    std::thread guard([&] {
      while (!ended) {
        if (progress.Done() > 0) progress.Cancel();
        SwitchToThread();
      }
    });
    const JobResult result =
        CarryOutFileJob({action, input, folder / L"输出.bin", CipherMethod::Rc4, L"口令"}, &progress);
    ended = true;
    guard.join();
    EXPECT_EQ(result.end, JobEnd::DiskFull);
    EXPECT_EQ(progress.Total(), 0u) << "no pass was started";
    EXPECT_EQ(progress.Done(), 0u);
    EXPECT_EQ(folder.Names(), before) << "no file is left";
  }
}

}  // namespace
}  // namespace vossbar::testing
