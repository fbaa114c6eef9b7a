// Encryptions from the real main window that delete their originals: the check box, the one
// question before the job (否 the default, 否 running nothing), what the box at the end says,
// and the files on the disk. Which outcome each proof or check gives is the job tests' matter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/texts.h"
#include "tests/cipher/reference_cipher.h"
#include "tests/jobs/test_files.h"
#include "tests/ui/main_window_fixture.h"
#include "tests/ui/window_driver.h"
#include "ui/main_window_units.h"

namespace vossbar::testing {
namespace {

constexpr wchar_t kPassword[] = L"remove pw";

bool StartsWith(const std::wstring& text, const std::wstring& start) {
  return text.rfind(start, 0) == 0;
}
bool EndsWith(const std::wstring& text, const std::wstring& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The question before the job, for one original or for a batch's count of them.
std::wstring QuestionFor(const std::wstring& originals) {
  return texts::kDeleteOriginalsBefore + originals + texts::kDeleteOriginalsQuestion;
}
const std::wstring kOneOriginal = QuestionFor(L"原文件“报告.doc”");
const std::wstring kThreeOriginals = QuestionFor(L" 3 个原文件");

// The data of the DES file at `path` under kPassword, an ASCII password: its own bytes.
std::string DecryptedDes(const std::wstring& path) {
  const std::string file = ReadFileBytes(path);
  const ByteString password(kPassword, kPassword + std::char_traits<wchar_t>::length(kPassword));
  const ByteString data = reference::DecryptDes(ByteString(file.begin(), file.end()), password);
  return std::string(data.begin(), data.end());
}

class RemovalWindowTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    ASSERT_TRUE(WriteFileBytes(original_, kContent));
    MainWindowFixture::SetUp();
  }
  void Tick(int unit) {
    PostMessageW(Unit(unit), BM_CLICK, 0, 0);
    ASSERT_TRUE(PollUntil(kWaitMs, [&] { return IsChecked(Unit(unit)); }));
  }
  WindowJobRun Run(int button, const std::wstring& input, const std::wstring& output,
                   bool deleteOriginals) {
    SetControlText(Unit(kFileNameId), input);
    SetControlText(Unit(kOutputNameId), output);
    SetControlText(Unit(kPasswordId), kPassword);
    JobAnswers answers;
    answers.passwordAgain = kPassword;
    answers.deleteOriginals = deleteOriginals;
    return RunWindowJob(w_, button, answers);
  }

  const std::string kContent = std::string(300000, 'r') + "removal";
  TempFolder folder_{L"vossbar-ui-removal"};
  const std::wstring original_ = folder_ / L"报告.doc";
  const std::wstring encrypted_ = folder_ / L"报告.doc.vsb";
};

TEST_F(RemovalWindowTest, TheOriginalGoesOnlyAfterYesAndOnlyOnceProven) {
  Tick(kDeleteOriginalId);
  SetControlText(Unit(kFileNameId), original_);
  SetControlText(Unit(kOutputNameId), encrypted_);
  SetControlText(Unit(kPasswordId), kPassword);
  Tick(kShowPasswordId);  // no second entry: the question is the first box

  // 否 is the default, and runs nothing at all.
  PostMessageW(Unit(kEncryptId), BM_CLICK, 0, 0);
  const MessageBoxInfo question = WaitForMessageBox(w_.app.pid());
  ASSERT_NE(question.window, nullptr);
  EXPECT_EQ(question.text, kOneOriginal);
  EXPECT_TRUE(GetWindowLongW(GetDlgItem(question.window, IDNO), GWL_STYLE) & BS_DEFPUSHBUTTON);
  EXPECT_FALSE(GetWindowLongW(GetDlgItem(question.window, IDYES), GWL_STYLE) & BS_DEFPUSHBUTTON);
  AnswerMessageBox(question.window, IDNO);
  WaitForWindowGone(question.window);
  ASSERT_TRUE(WaitForWindowThread(w_.main));
  EXPECT_EQ(WaitForMessageBox(w_.app.pid(), 0).window, nullptr) << "no job ran, so nothing is told";
  EXPECT_FALSE(FileExists(encrypted_));
  EXPECT_EQ(ReadFileBytes(original_), kContent);
  EXPECT_EQ(FocusOf(w_.thread), Unit(kDeleteOriginalId)) << "where the user clears it";

  // 是: the encrypted file is written and proven, then the original goes.
  const WindowJobRun run = Run(kEncryptId, original_, encrypted_, true);
  EXPECT_EQ(run.questions, std::vector<std::wstring>{kOneOriginal});
  EXPECT_PRED2(StartsWith, run.outcome, texts::kEncryptSucceeded);
  EXPECT_PRED2(EndsWith, run.outcome, std::wstring(L"\n") + texts::kOriginalDeleted);
  EXPECT_FALSE(FileExists(original_));
  EXPECT_EQ(DecryptedDes(encrypted_), kContent);
}

// A read-only original is the user's mark: it stays, and the box says why.
TEST_F(RemovalWindowTest, AReadOnlyOriginalStaysAndTheBoxSaysWhy) {
  ASSERT_TRUE(SetFileAttributesW(original_.c_str(), FILE_ATTRIBUTE_READONLY));
  Tick(kDeleteOriginalId);
  const WindowJobRun run = Run(kEncryptId, original_, encrypted_, true);
  EXPECT_PRED2(EndsWith, run.outcome,
               std::wstring(L"\n") + texts::kOriginalKeptBecause + texts::kOriginalReadOnly);
  EXPECT_EQ(ReadFileBytes(original_), kContent);
  EXPECT_EQ(DecryptedDes(encrypted_), kContent);
  SetFileAttributesW(original_.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The tick means nothing to a decryption, nor to an encryption over its own input: neither
// asks, and neither says anything of an original.
TEST_F(RemovalWindowTest, ADecryptionAndAnInPlaceEncryptionNeverAsk) {
  ASSERT_PRED2(StartsWith, Run(kEncryptId, original_, encrypted_, false).outcome,
               texts::kEncryptSucceeded);
  Tick(kDeleteOriginalId);

  const std::wstring decrypted = folder_ / L"解密.doc";
  const WindowJobRun decryption = Run(kDecryptId, encrypted_, decrypted, true);
  EXPECT_EQ(decryption.questions, std::vector<std::wstring>{});
  EXPECT_EQ(decryption.outcome, texts::kDecryptSucceeded + decrypted);
  EXPECT_TRUE(FileExists(encrypted_));

  const WindowJobRun inPlace = Run(kEncryptId, decrypted, decrypted, true);
  ASSERT_EQ(inPlace.questions.size(), 1u) << "the replace question alone";
  EXPECT_NE(inPlace.questions[0].find(L"要替换它吗"), std::wstring::npos);
  EXPECT_EQ(inPlace.outcome, texts::kEncryptSucceeded + decrypted);
  EXPECT_EQ(DecryptedDes(decrypted), kContent);
}

// A batch asks once for all its files, counts them, and names the originals it kept.
TEST_F(RemovalWindowTest, ABatchAsksOnceAndNamesTheOriginalsItKept) {
  const std::wstring others[] = {folder_ / L"预算.xls", folder_ / L"照片.jpg"};
  for (const std::wstring& other : others) ASSERT_TRUE(WriteFileBytes(other, kContent));
  ASSERT_TRUE(SetFileAttributesW(others[1].c_str(), FILE_ATTRIBUTE_READONLY));
  PostMessageW(w_.main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(w_.app.WaitForExit(kWaitMs));
  w_ = StartMainWindow(VOSSBAR_EXE, L"\"" + original_ + L"\" \"" + others[0] + L"\" \"" + others[1] + L"\"");
  ASSERT_NE(w_.main, nullptr);
  SetControlText(Unit(kPasswordId), kPassword);
  Tick(kShowPasswordId);
  Tick(kDeleteOriginalId);

  JobAnswers no;
  const WindowJobRun refused = RunWindowJob(w_, kEncryptId, no);
  EXPECT_EQ(refused.questions, std::vector<std::wstring>{kThreeOriginals});
  EXPECT_EQ(refused.outcome, L"");
  for (const std::wstring& path : {original_, others[0], others[1]}) {
    EXPECT_FALSE(FileExists(path + L".vsb")) << "否 writes nothing";
    EXPECT_EQ(ReadFileBytes(path), kContent);
  }

  JobAnswers yes;
  yes.deleteOriginals = true;
  const WindowJobRun run = RunWindowJob(w_, kEncryptId, yes);
  EXPECT_EQ(run.questions, std::vector<std::wstring>{kThreeOriginals});
  EXPECT_EQ(run.outcome, L"加密成功！3 个文件已经输出到各自原文件所在的文件夹\n"
                         L"原文件已删除 2 个，保留 1 个。\n"
                         L"以下文件的原文件没有删除：\n"
                         L"照片.jpg：原文件是只读文件。");
  EXPECT_FALSE(FileExists(original_));
  EXPECT_FALSE(FileExists(others[0]));
  EXPECT_EQ(ReadFileBytes(others[1]), kContent);
  for (const std::wstring& path : {original_, others[0], others[1]}) {
    EXPECT_EQ(DecryptedDes(path + L".vsb"), kContent) << ::testing::PrintToString(path);
  }
  SetFileAttributesW(others[1].c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
}  // namespace vossbar::testing
