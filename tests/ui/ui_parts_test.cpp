// Small parts of the windows: the proposed output path, the dialog filter, the clipboard, the
// words for a job's end.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "resources/texts.h"
#include "ui/clipboard.h"
#include "ui/file_dialog.h"
#include "ui/job_messages.h"
#include "ui/output_path.h"
#include "ui/progress_window.h"

namespace vossbar {
namespace {

TEST(JobResultText, EveryEndOfEitherActionHasItsMessage) {
  const JobAction enc = JobAction::Encrypt, dec = JobAction::Decrypt;
  const std::wstring refused = texts::kAlgorithmErrorExplained;
  struct Case {
    JobAction action;
    JobEnd end;
    std::wstring text;
  };
  const Case cases[] = {
      {enc, JobEnd::InputMissing, texts::kInputMissing},
      {dec, JobEnd::InputMissing, texts::kDecryptInputMissing},
      {enc, JobEnd::InputTooLarge, texts::kTooLargeForDes},
      {dec, JobEnd::InputTooLarge, texts::kTooLargeToBeDesFile},
      {enc, JobEnd::EmptyPassword, texts::kEmptyPassword},
      {enc, JobEnd::PasswordUnusable, texts::kPasswordUnusable},
      {dec, JobEnd::PasswordUnusable, texts::kPasswordUnusable},
      {enc, JobEnd::ReadFailed, texts::kReadFailed},
      {dec, JobEnd::ReadFailed, texts::kReadFailed},
      {enc, JobEnd::EmptyInput, texts::kEncryptFailed},
      {dec, JobEnd::EmptyInput, refused},
      {dec, JobEnd::NoDesFile, refused},
      {dec, JobEnd::EncryptedByDes, texts::kEncryptedByDes},
      {enc, JobEnd::InputChanged, texts::kInputChangedWhileEncrypting},
      {dec, JobEnd::InputChanged, texts::kInputChangedWhileDecrypting},
      {enc, JobEnd::NoMemory, texts::kOutOfMemory},
      {dec, JobEnd::NoMemory, texts::kOutOfMemory},
      {enc, JobEnd::WriteFailed, texts::kOutputFailed},
      {dec, JobEnd::WriteFailed, texts::kOutputFailed},
      {enc, JobEnd::Cancelled, texts::kJobCancelled},
      {dec, JobEnd::Cancelled, texts::kJobCancelled},
      {enc, JobEnd::Written, texts::kEncryptSucceeded + std::wstring(L"C:\\出\\口.vsb")},
      {dec, JobEnd::Written, texts::kDecryptSucceeded + std::wstring(L"C:\\出\\口.vsb")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JobResultText(c.action, {c.end, L"C:\\出\\口.vsb"}), c.text)
        << "end " << static_cast<int>(c.end);
  }
  EXPECT_EQ(refused.substr(0, refused.find(L'\n') + 1), L"出错！算法错误！\n")
      << "the algorithm error keeps its text, with the causes on a line of their own";
}

// Every reason keeps the failure's own text as its first line and adds one line under it.
TEST(JobResultText, AnOutputFailureNamesItsReasonUnderTheFailure) {
  const std::pair<JobEnd, const wchar_t*> reasons[] = {
      {JobEnd::NoOutput, texts::kNoOutputGiven},
      {JobEnd::OutputIsFolder, texts::kOutputIsFolder},
      {JobEnd::OutputFolderMissing, texts::kOutputFolderMissing},
      {JobEnd::OutputReadOnly, texts::kOutputReadOnly},
      {JobEnd::OutputHeld, texts::kOutputHeld},
      {JobEnd::DiskFull, texts::kDiskFull},
      {JobEnd::OutputTooLargeForVolume, texts::kOutputVolumeIsFat},
  };
  for (const auto& [end, reason] : reasons) {
    EXPECT_EQ(JobResultText(JobAction::Encrypt, {end}),
              std::wstring(texts::kOutputFailed) + L"\n" + reason)
        << "end " << static_cast<int>(end);
  }
}

TEST(JobResultText, AnUncheckedDecryptionAddsItsWarningUnderTheSuccess) {
  JobResult result{JobEnd::Written, L"D:\\解密.doc"};
  result.passwordUnchecked = true;
  EXPECT_EQ(JobResultText(JobAction::Decrypt, result),
            std::wstring(texts::kDecryptSucceeded) + L"D:\\解密.doc\n" + texts::kRc4PasswordUnchecked);
  result.passwordUnchecked = false;
  EXPECT_EQ(JobResultText(JobAction::Decrypt, result),
            std::wstring(texts::kDecryptSucceeded) + L"D:\\解密.doc");
}

TEST(TellJobResult, ShowsOneBoxOwnedByTheWindowAndSaysWhetherTheOutputWasWritten) {
  std::vector<MessageRequest> shown;
  const MessageSink sink = [&](const MessageRequest& r) {
    shown.push_back(r);
    return IDOK;
  };
  const HWND owner = reinterpret_cast<HWND>(0x1234);
  EXPECT_TRUE(TellJobResult(JobAction::Encrypt, {JobEnd::Written, L"C:\\x.vsb"}, owner, sink));
  EXPECT_FALSE(TellJobResult(JobAction::Decrypt, {JobEnd::Cancelled}, owner, sink));
  ASSERT_EQ(shown.size(), 2u);
  for (const MessageRequest& r : shown) {
    EXPECT_EQ(r.title, texts::kMessageTitle);
    EXPECT_EQ(r.flags, 0u);
    EXPECT_EQ(r.owner, owner);
  }
  EXPECT_EQ(shown[1].content, texts::kJobCancelled);
}

TEST(ProposeOutputPath, EncryptedInputLosesItsExtensionOtherInputGainsIt) {
  struct Case {
    const wchar_t* input;
    const wchar_t* proposal;
  };
  const Case cases[] = {
      {L"C:\\docs\\report.txt", L"C:\\docs\\report.txt.vsb"},
      {L"C:\\docs\\report.txt.vsb", L"C:\\docs\\report.txt"},
      {L"C:\\docs\\REPORT.VSB", L"C:\\docs\\REPORT"},
      {L"C:\\目录\\文件", L"C:\\目录\\文件.vsb"},
      {L"relative.vsbx", L"relative.vsbx.vsb"},
      {L"C:\\docs.vsb\\file", L"C:\\docs.vsb\\file.vsb"},
      {L"C:\\docs\\.vsb", L""},
      {L".vsb", L""},
      {L"", L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProposeOutputPath(c.input), c.proposal) << ::testing::PrintToString(std::wstring(c.input));
  }
}

TEST(ProgressFigures, ShareBytesAndSpeedAreCutNotRoundedAndSafeAtZero) {
  constexpr unsigned long long kMiB = 1ull << 20;
  struct Case {
    unsigned long long done, total, elapsedMs;
    const wchar_t* share;
    const wchar_t* bytes;
    const wchar_t* speed;
  };
  const Case cases[] = {
      {0, 0, 0, L"0%", L"0.0 MB / 0.0 MB", L"0.0 MB/s"},  // before the job knows its size
      {0, 900 * kMiB, 500, L"0%", L"0.0 MB / 900.0 MB", L"0.0 MB/s"},
      {380 * kMiB, 900 * kMiB, 4000, L"42%", L"380.0 MB / 900.0 MB", L"95.0 MB/s"},
      {380 * kMiB, 1024 * kMiB, 4000, L"37%", L"0.3 GB / 1.0 GB", L"95.0 MB/s"},
      // One byte short of the whole is not yet 100%, nor a full megabyte.
      {kMiB - 1, kMiB, 1000, L"99%", L"0.9 MB / 1.0 MB", L"0.9 MB/s"},
      {kMiB, kMiB, 1, L"100%", L"1.0 MB / 1.0 MB", L"1000.0 MB/s"},
      {2 * kMiB, kMiB, 1000, L"100%", L"2.0 MB / 1.0 MB", L"2.0 MB/s"},  // more than announced
      // Below a gigabyte in megabytes; from a gigabyte on in gigabytes, the tenths cut too.
      {(1ull << 30) - 1, (1ull << 30) - 1, 1000, L"100%", L"1023.9 MB / 1023.9 MB", L"1023.9 MB/s"},
      {(1ull << 30) + 8, (1ull << 30) + 8, 3, L"100%", L"1.0 GB / 1.0 GB", L"341333.3 MB/s"},
      {(2150ull << 20), 5ull << 30, 20000, L"41%", L"2.0 GB / 5.0 GB", L"107.5 MB/s"},
      {(5ull << 30) - 1, 5ull << 30, 50000, L"99%", L"4.9 GB / 5.0 GB", L"102.3 MB/s"},
      {(1ull << 31) - 1, (1ull << 31) - 1, 20000, L"100%", L"1.9 GB / 1.9 GB", L"102.3 MB/s"},
      {(3ull << 40) + (1ull << 39), 4ull << 40, 1, L"87%", L"3584.0 GB / 4096.0 GB",
       L"3670016000.0 MB/s"},  // a batch's total of some thousand files of a gigabyte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.done << " of " << c.total << " in " << c.elapsedMs);
    EXPECT_EQ(ShareText(c.done, c.total), c.share);
    EXPECT_EQ(BytesDoneText(c.done, c.total), c.bytes);
    EXPECT_EQ(SpeedText(c.done, c.elapsedMs), c.speed);
  }
}

TEST(ProgressWindowDue, ComesAfterTheDelayUnlessTheJobIsAboutToEndAndAtTheLatestAtTwiceIt) {
  constexpr unsigned long long kMiB = 1ull << 20;
  struct Case {
    unsigned long long elapsedMs, done, total;
    bool due;
  };
  const Case cases[] = {
      {0, 0, 256 * kMiB, false},
      {kProgressDelayMs - 1, 0, 256 * kMiB, false},
      {kProgressDelayMs, 0, 256 * kMiB, true},  // no headway yet: no pace to go by
      {kProgressDelayMs, 0, 0, true},           // nor before the job knows its size
      {kProgressDelayMs, 128 * kMiB, 256 * kMiB, true},  // as long again to go
      {kProgressDelayMs, 160 * kMiB, 256 * kMiB, false},  // 300 ms to go
      {kProgressDelayMs + 200, 255 * kMiB, 256 * kMiB, false},
      {2 * kProgressDelayMs - 1, 256 * kMiB, 256 * kMiB, false},  // all done, flushing
      {2 * kProgressDelayMs, 256 * kMiB, 256 * kMiB, true},
      {kProgressDelayMs, 2 * kMiB, kMiB, true},  // more than announced: the pace tells nothing
      {kProgressDelayMs, 1, 1ull << 62, true},   // no overflow on the way
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.done << " of " << c.total << " in " << c.elapsedMs);
    EXPECT_EQ(ProgressWindowDue(c.elapsedMs, c.done, c.total), c.due);
  }
}

TEST(ProgressFigures, DurationsShowMinutesAndSecondsThenHours) {
  struct Case {
    unsigned long long seconds;
    const wchar_t* text;
  };
  const Case cases[] = {
      {0, L"00:00"}, {9, L"00:09"}, {65, L"01:05"}, {3599, L"59:59"},
      {3600, L"1:00:00"}, {3723, L"1:02:03"}, {100 * 3600 + 1, L"100:00:01"},
  };
  for (const Case& c : cases) EXPECT_EQ(DurationText(c.seconds), c.text) << c.seconds;
}

TEST(DialogFilter, BarsBecomeZerosWithTheDoubleEnd) {
  using namespace std::string_literals;
  EXPECT_EQ(DialogFilter(texts::kFileDialogFilter),
            L"密钥文件（*.vsb）\0*.vsb\0所有文件\0*\0\0"s);
  EXPECT_EQ(DialogFilter(L"A|*.a||"), L"A\0*.a\0\0"s);
  EXPECT_EQ(DialogFilter(L"A|*.a   "), L"A\0*.a\0\0"s);
  EXPECT_EQ(DialogFilter(L""), L""s);
}

std::wstring ClipboardUnicode() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return L"(cannot open)";
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    text = static_cast<const wchar_t*>(GlobalLock(data));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

std::string ClipboardAnsi() {
  std::string text;
  if (!OpenClipboard(nullptr)) return "(cannot open)";
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    text = static_cast<const char*>(GlobalLock(data));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

TEST(SetClipboardText, PlacesUnicodeAndAnsiTextAndTheKeepLocalMarks) {
  ASSERT_TRUE(SetClipboardText(L"Ab3xYz90"));
  EXPECT_EQ(ClipboardUnicode(), L"Ab3xYz90");
  EXPECT_EQ(ClipboardAnsi(), "Ab3xYz90");
  for (const wchar_t* mark : {L"ExcludeClipboardContentFromMonitorProcessing",
                              L"CanIncludeInClipboardHistory", L"CanUploadToCloudClipboard"}) {
    EXPECT_TRUE(IsClipboardFormatAvailable(RegisterClipboardFormatW(mark)))
        << ::testing::PrintToString(std::wstring(mark));
  }
  // The history marks say "no": a DWORD of zero.
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE history = GetClipboardData(RegisterClipboardFormatW(L"CanIncludeInClipboardHistory"));
  ASSERT_NE(history, nullptr);
  EXPECT_EQ(*static_cast<const DWORD*>(GlobalLock(history)), 0u);
  GlobalUnlock(history);
  CloseClipboard();
}

// A clipboard held by another program is tried in the window tests, from another process.

}  // namespace
}  // namespace vossbar
