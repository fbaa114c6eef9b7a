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

// The words are written out here, not taken from texts.h: a wrong word in either place, or
// an end given another end's words, shows as a difference.
TEST(JobResultText, EveryEndOfEitherActionHasItsMessage) {
  const JobAction enc = JobAction::Encrypt, dec = JobAction::Decrypt;
  const std::wstring refused =
      L"出错！算法错误！\n可能是密码或加密方式不对，也可能这个文件不是用本软件加密的。";
  const std::wstring outputFailed = L"输出失败！请重试！";
  const std::wstring readFailed = L"读取文件失败！请确认文件没有被其他程序占用后重试！";
  const std::wstring noChinese =
      L"此 Windows 未安装中文（GBK，代码页 936）支持，密码中不能有中文等非英文字符。"
      L"请只用英文字母、数字和符号作密码，或安装东亚语言支持后重试。";
  const std::wstring cancelled = L"已取消，未输出任何文件。";
  struct Case {
    JobAction action;
    JobEnd end;
    std::wstring text;
  };
  const Case cases[] = {
      {enc, JobEnd::Written, L"加密成功！加密后的文件已经输出到C:\\出\\口.vsb"},
      {dec, JobEnd::Written, L"解密成功！解密后的文件已经输出到C:\\出\\口.vsb"},
      {enc, JobEnd::InputMissing, L"欲加密文件不存在！"},
      {dec, JobEnd::InputMissing, L"欲解密文件不存在！"},
      {enc, JobEnd::InputTooLarge, L"加密A（DES）只能加密小于 2GB 的文件，更大的文件请用加密B（RC4）加密。"},
      {dec, JobEnd::InputTooLarge,
       L"这个文件大于加密A（DES）能输出的最大文件（2GB），不是用加密A（DES）加密的；"
       L"如果它是用加密B（RC4）加密的，请选择“加密B（RC4）”后再解密。"},
      {enc, JobEnd::EmptyPassword, L"密码不能为空，请输入密码后再加密！"},
      {enc, JobEnd::PasswordUnusable, L"密码中含有无法使用的字符，请换一个密码！"},
      {dec, JobEnd::PasswordUnusable, L"密码中含有无法使用的字符，请换一个密码！"},
      {enc, JobEnd::NoChineseCodePage, noChinese},
      {dec, JobEnd::NoChineseCodePage, noChinese},
      {enc, JobEnd::ReadFailed, readFailed},
      {dec, JobEnd::ReadFailed, readFailed},
      {enc, JobEnd::EmptyInput, L"加密失败！请重试！"},
      {dec, JobEnd::EmptyInput, refused},
      {dec, JobEnd::NoDesFile, refused},
      {dec, JobEnd::EncryptedByDes, L"这个文件是用加密A（DES）加密的，请选择“加密A（DES）”后再解密！"},
      {enc, JobEnd::InputChanged, L"加密失败！加密过程中文件被其他程序改动了，没有输出任何文件，请重试！"},
      {dec, JobEnd::InputChanged, L"解密失败！解密过程中文件被其他程序改动了，没有输出任何文件，请重试！"},
      {enc, JobEnd::NoMemory, L"内存不足！请关闭一些程序后重试！"},
      {dec, JobEnd::NoMemory, L"内存不足！请关闭一些程序后重试！"},
      {enc, JobEnd::WriteFailed, outputFailed},
      {dec, JobEnd::WriteFailed, outputFailed},
      {enc, JobEnd::NoOutput, outputFailed + L"\n没有指定输出文件。"},
      {enc, JobEnd::OutputIsFolder, outputFailed + L"\n输出位置是一个文件夹，请在后面加上文件名。"},
      {dec, JobEnd::OutputFolderMissing, outputFailed + L"\n输出位置所在的文件夹不存在。"},
      {enc, JobEnd::OutputReadOnly, outputFailed + L"\n输出文件是只读文件，不能替换。"},
      {dec, JobEnd::OutputHeld, outputFailed + L"\n输出文件正被其他程序占用，请关闭该程序后重试。"},
      {enc, JobEnd::DiskFull, outputFailed + L"\n输出位置所在的磁盘空间不足。"},
      {dec, JobEnd::OutputTooLargeForVolume,
       outputFailed + L"\n输出位置所在的磁盘是 FAT32 格式，不能保存 4GB 及以上的文件，"
                      L"请换一个输出位置（例如 NTFS 格式的磁盘）。"},
      {enc, JobEnd::OutputAppeared, L"开始处理后输出位置出现了同名文件，已保留该文件，没有替换。"},
      {enc, JobEnd::Cancelled, cancelled},
      {dec, JobEnd::Cancelled, cancelled},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JobResultText(c.action, {c.end, L"C:\\出\\口.vsb"}), c.text)
        << (c.action == enc ? "encrypt" : "decrypt") << ", end " << static_cast<int>(c.end);
  }
}

// Every reason keeps the failure's own text as its first line and adds one line under it,
// whichever the action.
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
    for (const JobAction action : {JobAction::Encrypt, JobAction::Decrypt}) {
      EXPECT_EQ(JobResultText(action, {end}), std::wstring(L"输出失败！请重试！\n") + reason)
          << "end " << static_cast<int>(end);
    }
  }
}

TEST(JobResultText, AnUncheckedDecryptionAddsItsWarningUnderTheSuccess) {
  JobResult result{JobEnd::Written, L"D:\\解密.doc"};
  result.passwordUnchecked = true;
  EXPECT_EQ(JobResultText(JobAction::Decrypt, result),
            L"解密成功！解密后的文件已经输出到D:\\解密.doc\n"
            L"加密B（RC4）无法检查密码是否正确，请打开文件查看内容；如果内容不对，"
            L"请用正确的密码和方法重新解密原来的加密文件。");
  result.passwordUnchecked = false;
  EXPECT_EQ(JobResultText(JobAction::Decrypt, result), L"解密成功！解密后的文件已经输出到D:\\解密.doc");
}

// Under the success of an encryption that was to delete its original: that it went, or why
// it stays, each end in its own words.
TEST(JobResultText, AnEncryptionThatDeletesItsOriginalSaysWhatBecameOfIt) {
  const std::wstring success = L"加密成功！加密后的文件已经输出到D:\\报告.doc.vsb\n";
  const std::wstring kept = L"原文件没有删除：";
  const std::pair<OriginalEnd, std::wstring> cases[] = {
      {OriginalEnd::Deleted, L"原文件已删除。"},
      {OriginalEnd::NotProven, kept + L"读回的加密文件解密后与原文件不同，这个加密文件不可靠，请重新加密。"},
      {OriginalEnd::ReadBackFailed, kept + L"未能读回加密文件进行核对。"},
      {OriginalEnd::Cancelled, kept + L"核对加密文件时已取消（加密文件是完整的）。"},
      {OriginalEnd::InPlace, kept + L"加密后的文件就是原文件。"},
      {OriginalEnd::Changed, kept + L"原文件在加密时或加密后被改动过。"},
      {OriginalEnd::ReadOnly, kept + L"原文件是只读文件。"},
      {OriginalEnd::Held, kept + L"原文件正被其他程序占用。"},
      {OriginalEnd::Missing, kept + L"原文件已经不在了。"},
      {OriginalEnd::Failed, kept + L"系统不允许删除原文件（没有权限）。"},
  };
  for (const auto& [end, line] : cases) {
    JobResult result{JobEnd::Written, L"D:\\报告.doc.vsb"};
    result.original = end;
    EXPECT_EQ(JobResultText(JobAction::Encrypt, result), success + line) << static_cast<int>(end);
  }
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
    EXPECT_EQ(r.title, L"信息：");
    EXPECT_EQ(r.flags, 0u);
    EXPECT_EQ(r.owner, owner);
  }
  EXPECT_EQ(shown[1].content, L"已取消，未输出任何文件。");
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
      {380 * kMiB, 1024 * kMiB, 4000, L"37%", L"0.37 GB / 1.00 GB", L"95.0 MB/s"},
      // One byte short of the whole is not yet 100%, nor a full megabyte.
      {kMiB - 1, kMiB, 1000, L"99%", L"0.9 MB / 1.0 MB", L"0.9 MB/s"},
      {kMiB, kMiB, 1, L"100%", L"1.0 MB / 1.0 MB", L"1000.0 MB/s"},
      {2 * kMiB, kMiB, 1000, L"100%", L"2.0 MB / 1.0 MB", L"2.0 MB/s"},  // more than announced
      // Below a gigabyte in megabytes; from a gigabyte on in gigabytes, the tenths cut too.
      {(1ull << 30) - 1, (1ull << 30) - 1, 1000, L"100%", L"1023.9 MB / 1023.9 MB", L"1023.9 MB/s"},
      {(1ull << 30) + 8, (1ull << 30) + 8, 3, L"100%", L"1.00 GB / 1.00 GB", L"341333.3 MB/s"},
      {(2150ull << 20), 5ull << 30, 20000, L"41%", L"2.09 GB / 5.00 GB", L"107.5 MB/s"},
      {(5ull << 30) - 1, 5ull << 30, 50000, L"99%", L"4.99 GB / 5.00 GB", L"102.3 MB/s"},
      {(1ull << 31) - 1, (1ull << 31) - 1, 20000, L"100%", L"1.99 GB / 1.99 GB", L"102.3 MB/s"},
      {(3ull << 40) + (1ull << 39), 4ull << 40, 1, L"87%", L"3584.00 GB / 4096.00 GB",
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

// The ANSI text is the system's, made from the Unicode text in the system's code page (here
// 936) for a program that asks for it.
TEST(SetClipboardText, PlacesTextThatReadersGetAsUnicodeAndAsAnsiAndTheKeepLocalMarks) {
  struct Case {
    const wchar_t* text;
    const char* ansi;
  };
  const Case cases[] = {
      {L"Ab3xYz90", "Ab3xYz90"},
      {L"密码 pw", "\xC3\xDC\xC2\xEB pw"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetClipboardText(c.text));
    EXPECT_EQ(ClipboardUnicode(), c.text);
    EXPECT_EQ(ClipboardAnsi(), c.ansi);
  }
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
