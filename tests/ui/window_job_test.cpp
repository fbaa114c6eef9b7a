// File jobs started from the real main window: texts set into its units, the buttons pressed,
// the questions and message boxes read and answered, the files compared.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/cipher/reference_cipher.h"
#include "tests/jobs/test_files.h"
#include "resources/texts.h"
#include "tests/ui/main_window_fixture.h"
#include "tests/ui/window_driver.h"
#include "ui/main_window_units.h"

namespace vossbar::testing {
namespace {

// An output failure's text: the failure, and under it the reason found.
std::wstring OutputFailure(const wchar_t* reason) {
  return std::wstring(texts::kOutputFailed) + L"\n" + reason;
}

bool StartsWith(const std::wstring& text, const wchar_t* start) {
  return text.rfind(start, 0) == 0;
}

std::wstring ReplaceQuestion(const std::wstring& name) {
  return texts::kReplaceQuestionBefore + name + texts::kReplaceQuestionAfter;
}

class WindowJobTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    MainWindowFixture::SetUp();
  }

  void Fill(const std::wstring& input, const std::wstring& output, const std::wstring& password) {
    SetControlText(Unit(kFileNameId), input);
    SetControlText(Unit(kOutputNameId), output);
    SetControlText(Unit(kPasswordId), password);
  }
  // Fills the boxes, presses `button`, types the password again where it is asked for and
  // returns the text of the job's closing message box.
  std::wstring Run(int button, const std::wstring& input, const std::wstring& output,
                   const std::wstring& password) {
    Fill(input, output, password);
    return RunWindowJob(w_, button, {password}).outcome;
  }
  void Click(int unit) {
    const bool before = IsChecked(Unit(unit));
    PostMessageW(Unit(unit), BM_CLICK, 0, 0);
    ASSERT_TRUE(PollUntil(kWaitMs, [&] { return IsChecked(Unit(unit)) != before; }));
  }
  void SelectMethod(int radio) {
    if (!IsChecked(Unit(radio))) Click(radio);
    EXPECT_FALSE(IsChecked(Unit(radio == kDesId ? kRc4Id : kDesId)));
  }

  TempFolder folder_{L"vossbar-ui-job"};
};

TEST_F(WindowJobTest, EncryptsAndDecryptsWithEitherMethod) {
  const std::string content("plain text\r\n\0\x01\xff binary and 中文", 32);
  const std::wstring input = folder_ / L"原文.txt";
  ASSERT_TRUE(WriteFileBytes(input, content));
  const std::wstring password = L"口令 pass";

  struct Method {
    int radio;
    const wchar_t* name;
  };
  for (const Method& method : {Method{kDesId, L"des"}, Method{kRc4Id, L"rc4"}}) {
    SCOPED_TRACE(::testing::PrintToString(std::wstring(method.name)));
    SelectMethod(method.radio);
    const std::wstring encrypted = folder_ / (std::wstring(method.name) + L".vsb");
    const std::wstring decrypted = folder_ / (std::wstring(method.name) + L".out");

    EXPECT_PRED2(StartsWith, Run(kEncryptId, input, encrypted, password), texts::kEncryptSucceeded);
    const std::string cipher = ReadFileBytes(encrypted);
    EXPECT_NE(cipher, content);
    EXPECT_EQ(cipher.size(), method.radio == kDesId ? 40u : content.size());

    EXPECT_PRED2(StartsWith, Run(kDecryptId, encrypted, decrypted, password),
                 texts::kDecryptSucceeded);
    EXPECT_EQ(ReadFileBytes(decrypted), content);
  }
  EXPECT_EQ(ReadFileBytes(input), content) << "the input is only read";
  EXPECT_TRUE(IsWindow(w_.main)) << "without the tick the window stays";
}

TEST_F(WindowJobTest, ExitAfterRunClosesTheProgramOnlyAfterASuccess) {
  Click(kExitAfterRunId);

  // A failed job leaves the window open.
  EXPECT_EQ(Run(kEncryptId, folder_ / L"missing.txt", folder_ / L"x.vsb", L"pw"),
            texts::kInputMissing);
  // Whatever the failure sets off has run once the window has come back to its loop and then
  // handled a click posted after it.
  ASSERT_TRUE(WaitForWindowThread(w_.main));
  PostMessageW(Unit(kShowPasswordId), BM_CLICK, 0, 0);
  EXPECT_TRUE(PollUntil(kWaitMs, [&] { return IsChecked(Unit(kShowPasswordId)); }))
      << "the window stays after a failed job";
  EXPECT_FALSE(w_.app.WaitForExit(0));
  EXPECT_TRUE(IsWindow(w_.main));

  const std::wstring input = folder_ / L"in.bin";
  ASSERT_TRUE(WriteFileBytes(input, "some bytes"));
  EXPECT_PRED2(StartsWith, Run(kEncryptId, input, folder_ / L"in.vsb", L"pw"),
               texts::kEncryptSucceeded);
  DWORD exitCode = 1234;
  ASSERT_TRUE(w_.app.WaitForExit(kWaitMs, &exitCode)) << "the program ends after the message";
  EXPECT_EQ(exitCode, 0u);
  EXPECT_TRUE(FileExists(folder_ / L"in.vsb"));
}

// A folder holds a document and its encrypted copy; the user hands the copy to the program,
// which proposes the document itself as the output, and decrypts first by the wrong method.
TEST_F(WindowJobTest, TheOriginalSurvivesTheWrongMethodAndIsReplacedOnlyWhenTheUserSaysSo) {
  const std::wstring document = folder_ / L"报告.doc";
  const std::wstring copy = folder_ / L"报告.doc.vsb";
  const std::wstring password = L"报告 密码";
  ASSERT_TRUE(WriteFileBytes(document, "the version of last week"));
  EXPECT_PRED2(StartsWith, Run(kEncryptId, document, copy, password), texts::kEncryptSucceeded);
  const std::string current = "the document as it is today";
  ASSERT_TRUE(WriteFileBytes(document, current));
  PostMessageW(w_.main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(w_.app.WaitForExit(kWaitMs));

  w_ = StartMainWindow(VOSSBAR_EXE, L"\"" + copy + L"\"");
  ASSERT_NE(w_.main, nullptr);
  ASSERT_TRUE(PollUntil(kWaitMs, [&] { return WindowText(Unit(kFileNameId)) == copy; }));
  ASSERT_EQ(WindowText(Unit(kOutputNameId)), document) << "the original is proposed";
  SetControlText(Unit(kPasswordId), password);
  const std::string encrypted = ReadFileBytes(copy);

  SelectMethod(kRc4Id);
  const WindowJobRun wrong = RunWindowJob(w_, kDecryptId);
  EXPECT_EQ(wrong.questions, std::vector<std::wstring>{texts::kDecryptByRc4Anyway});
  EXPECT_EQ(wrong.outcome, L"") << "否 ends the job without a word";
  EXPECT_EQ(ReadFileBytes(document), current);

  SelectMethod(kDesId);
  const WindowJobRun no = RunWindowJob(w_, kDecryptId, {std::nullopt, false});
  EXPECT_EQ(no.questions, std::vector<std::wstring>{ReplaceQuestion(L"报告.doc")});
  EXPECT_EQ(no.outcome, L"") << "否 ends the job without a word";
  EXPECT_TRUE(no.prompts.empty()) << "a decryption asks for no second entry";
  EXPECT_EQ(ReadFileBytes(document), current);
  EXPECT_EQ(WindowText(Unit(kPasswordId)), password) << "the window is as it was";
  EXPECT_EQ(WindowText(Unit(kOutputNameId)), document);

  const WindowJobRun yes = RunWindowJob(w_, kDecryptId, {std::nullopt, true});
  EXPECT_EQ(yes.questions.size(), 1u);
  EXPECT_EQ(yes.outcome, texts::kDecryptSucceeded + document);
  EXPECT_EQ(ReadFileBytes(document), "the version of last week");
  EXPECT_EQ(ReadFileBytes(copy), encrypted);
  EXPECT_EQ(folder_.Names(), (std::vector<std::wstring>{L"报告.doc", L"报告.doc.vsb"}));
}

// An RC4 file can pass the DES check of its password: by chance, at 8 in 2^32, or made so,
// as this one is (the bytes of a DES file, taken as an RC4 file). The window asks, 否 by
// default, and 是 decrypts it by RC4 as any RC4 file, with the usual replace question.
TEST_F(WindowJobTest, AnRc4FileThatPassesTheDesCheckIsDecryptedByRc4WhenTheUserSaysSo) {
  const std::wstring password = L"same password";
  const std::string plain = "the bytes of this RC4 file";
  const ByteString gbkPassword(password.begin(), password.end());  // ASCII: its GBK bytes
  const ByteString des = reference::Encrypt(ByteString(plain.begin(), plain.end()), gbkPassword, CipherMethod::Des);
  const std::wstring file = folder_ / L"像DES.vsb";
  const std::wstring output = folder_ / L"像DES.txt";
  ASSERT_TRUE(WriteFileBytes(file, std::string(des.begin(), des.end())));
  ASSERT_TRUE(WriteFileBytes(output, "an earlier output"));
  Fill(file, output, password);
  SelectMethod(kRc4Id);

  // 否 is the default button.
  PostMessageW(Unit(kDecryptId), BM_CLICK, 0, 0);
  const MessageBoxInfo question = WaitForMessageBox(w_.app.pid());
  ASSERT_NE(question.window, nullptr);
  EXPECT_EQ(question.text, texts::kDecryptByRc4Anyway);
  const HWND no = GetDlgItem(question.window, IDNO);
  ASSERT_NE(no, nullptr);
  EXPECT_TRUE(GetWindowLongW(no, GWL_STYLE) & BS_DEFPUSHBUTTON);
  EXPECT_FALSE(GetWindowLongW(GetDlgItem(question.window, IDYES), GWL_STYLE) & BS_DEFPUSHBUTTON);
  AnswerMessageBox(question.window, IDNO);
  WaitForWindowGone(question.window);
  ASSERT_TRUE(WaitForWindowThread(w_.main));
  EXPECT_EQ(ReadFileBytes(output), "an earlier output");

  const WindowJobRun declined = RunWindowJob(w_, kDecryptId, {std::nullopt, false, true});
  EXPECT_EQ(declined.questions,
            (std::vector<std::wstring>{texts::kDecryptByRc4Anyway, ReplaceQuestion(L"像DES.txt")}));
  EXPECT_EQ(ReadFileBytes(output), "an earlier output") << "否 to the replace question";

  const WindowJobRun yes = RunWindowJob(w_, kDecryptId, {std::nullopt, true, true});
  EXPECT_EQ(yes.outcome, texts::kDecryptSucceeded + output + L"\n" + texts::kRc4PasswordUnchecked);
  const ByteString rc4 = reference::Decrypt(des, gbkPassword, CipherMethod::Rc4);
  EXPECT_EQ(ReadFileBytes(output), std::string(rc4.begin(), rc4.end()));
  EXPECT_EQ(ReadFileBytes(file), std::string(des.begin(), des.end())) << "the input is only read";
}

TEST_F(WindowJobTest, AReplaceQuestionComesForAnOutputOverItsInputToo) {
  const std::wstring input = folder_ / L"same.txt";
  ASSERT_TRUE(WriteFileBytes(input, "kept unless the user agrees"));
  Fill(input, input, L"pw");
  const WindowJobRun run = RunWindowJob(w_, kEncryptId, {L"pw", false});
  EXPECT_EQ(run.prompts, std::vector<std::wstring>{texts::kPasswordAgainLabel});
  EXPECT_EQ(run.questions, std::vector<std::wstring>{ReplaceQuestion(L"same.txt")});
  EXPECT_EQ(ReadFileBytes(input), "kept unless the user agrees");
}

TEST_F(WindowJobTest, AHiddenPasswordIsTypedTwiceToEncrypt) {
  const std::wstring input = folder_ / L"原文.txt";
  const std::wstring output = folder_ / L"原文.txt.vsb";
  ASSERT_TRUE(WriteFileBytes(input, "twice typed"));
  const std::wstring password = L"看不见 的";
  struct Case {
    const char* what;
    int button;
    bool visible;
    std::optional<std::wstring> again;
    size_t prompts;
    const wchar_t* outcome;  // nullptr: no box at all
  };
  const Case cases[] = {
      {"the same twice", kEncryptId, false, password, 1, texts::kEncryptSucceeded},
      {"a different second entry", kEncryptId, false, L"看不见 地", 1, texts::kPasswordsDiffer},
      {"the second entry cancelled", kEncryptId, false, std::nullopt, 1, nullptr},
      {"可视 ticked: the user saw it", kEncryptId, true, std::nullopt, 0, texts::kEncryptSucceeded},
      {"a decryption", kDecryptId, false, std::nullopt, 0, texts::kDecryptSucceeded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (IsChecked(Unit(kShowPasswordId)) != c.visible) Click(kShowPasswordId);
    const bool encrypt = c.button == kEncryptId;
    if (encrypt) DeleteFileW(output.c_str());
    Fill(encrypt ? input : output, encrypt ? output : folder_ / L"还原.txt", password);
    const WindowJobRun run = RunWindowJob(w_, c.button, {c.again});
    EXPECT_EQ(run.prompts, std::vector<std::wstring>(c.prompts, texts::kPasswordAgainLabel));
    EXPECT_TRUE(run.questions.empty());
    if (!c.outcome) {
      EXPECT_EQ(run.outcome, L"");
    } else {
      EXPECT_PRED2(StartsWith, run.outcome, c.outcome);
    }
    const bool written = c.outcome == texts::kEncryptSucceeded;
    if (encrypt) {
      EXPECT_EQ(FileExists(output), written);
    }
    EXPECT_EQ(WindowText(Unit(kPasswordId)), password);
  }
  EXPECT_EQ(ReadFileBytes(folder_ / L"还原.txt"), "twice typed");
}

// After each refusal the keyboard is on the unit the user has to change.
TEST_F(WindowJobTest, WhatCannotRunIsToldBeforeAnyQuestionAndTheFocusGoesWhereToAct) {
  const std::wstring input = folder_ / L"原文.txt";
  const std::wstring existing = folder_ / L"已有.vsb";
  const std::wstring readOnly = folder_ / L"只读.vsb";
  ASSERT_TRUE(WriteFileBytes(input, "text"));
  ASSERT_TRUE(WriteFileBytes(existing, "an earlier output"));
  ASSERT_TRUE(WriteFileBytes(readOnly, "kept"));
  ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  const std::wstring beyondDes = folder_ / L"2g+16.bin";
  ASSERT_TRUE(MakeSparseFile(beyondDes, (1ull << 31) + 16));
  struct Case {
    const char* what;
    int button;
    std::wstring input;
    std::wstring output;
    std::wstring password;
    std::wstring outcome;
    int focus;
  };
  const Case cases[] = {
      {"no file chosen", kEncryptId, L"", existing, L"pw", texts::kChooseFileFirst, kChooseFileId},
      {"no file chosen, to decrypt", kDecryptId, L"", existing, L"pw", texts::kChooseFileFirst,
       kChooseFileId},
      {"no output", kEncryptId, input, L"", L"pw", texts::kChooseOutputFirst, kOutputNameId},
      {"an empty password", kEncryptId, input, existing, L"", texts::kEmptyPassword, kPasswordId},
      {"a missing file to decrypt", kDecryptId, folder_ / L"无.vsb", existing, L"pw",
       texts::kDecryptInputMissing, 0},
      {"a file that is no DES file", kDecryptId, input, existing, L"pw",
       texts::kAlgorithmErrorExplained, kPasswordId},
      {"an output in a missing folder", kEncryptId, input, folder_ / L"无\\x.vsb", L"pw",
       OutputFailure(texts::kOutputFolderMissing), kOutputNameId},
      {"a folder as output", kEncryptId, input, folder_.path(), L"pw",
       OutputFailure(texts::kOutputIsFolder), kOutputNameId},
      {"a read-only output", kEncryptId, input, readOnly, L"pw",
       OutputFailure(texts::kOutputReadOnly), kOutputNameId},
      // Last: RC4 takes it.
      {"more than DES holds", kEncryptId, beyondDes, existing, L"pw", texts::kTooLargeForDes, kRc4Id},
  };
  if (!IsChecked(Unit(kShowPasswordId))) Click(kShowPasswordId);  // no second entry
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fill(c.input, c.output, c.password);
    const WindowJobRun run = RunWindowJob(w_, c.button, {c.password});
    EXPECT_EQ(run.outcome, c.outcome);
    EXPECT_TRUE(run.prompts.empty());
    EXPECT_TRUE(run.questions.empty());
    EXPECT_EQ(ReadFileBytes(existing), "an earlier output");
    if (!c.focus) continue;  // nothing to change in the window: the focus stays where it was
    EXPECT_TRUE(PollUntil(kWaitMs, [&] { return FocusOf(w_.thread) == Unit(c.focus); }))
        << "focus on " << GetDlgCtrlID(FocusOf(w_.thread)) << ", not " << c.focus;
  }
  EXPECT_EQ(ReadFileBytes(readOnly), "kept");
  SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// An output that another program holds without delete sharing is tried again for a moment
// before the job is refused. The checks run off the window's thread: held (JobThreads) while
// they try, they cannot end before the window has answered, with its job's units locked; Esc
// meanwhile cancels the job as during the job itself.
TEST_F(WindowJobTest, TheWindowAnswersWhileItsChecksTryAHeldOutput) {
  const std::wstring input = folder_ / L"原文.txt";
  const std::wstring output = folder_ / L"被占用.vsb";
  ASSERT_TRUE(WriteFileBytes(input, "text"));
  ASSERT_TRUE(WriteFileBytes(output, "an earlier output"));
  std::unique_ptr<void, decltype(&CloseHandle)> held(
      CreateFileW(output.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
      &CloseHandle);
  ASSERT_NE(held.get(), INVALID_HANDLE_VALUE);
  if (!IsChecked(Unit(kShowPasswordId))) Click(kShowPasswordId);  // no second entry
  Fill(input, output, L"pw");
  struct Case {
    const char* what;
    bool esc;
    std::wstring outcome;
  };
  const Case cases[] = {
      {"left to end", false, OutputFailure(texts::kOutputHeld)},
      {"Esc meanwhile", true, texts::kJobCancelled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JobThreads checks(w_.app);
    PostMessageW(Unit(kEncryptId), BM_CLICK, 0, 0);
    const bool checkedOnAWorker = checks.Hold();
    EXPECT_TRUE(checkedOnAWorker) << "the checks ran on the window's thread";
    if (checkedOnAWorker) {
      EXPECT_TRUE(WaitForWindowThread(w_.main)) << "the window answers while its checks run";
      EXPECT_FALSE(IsWindowEnabled(Unit(kEncryptId))) << "a second job could start meanwhile";
      EXPECT_EQ(WaitForTopWindow(w_.app.pid(), L"#32770", nullptr, 0), nullptr)
          << "an outcome came while the checks were held";
      if (c.esc) {
        PostKey(w_.main, VK_ESCAPE);
        ASSERT_TRUE(WaitForPostedMessages(w_.main));
      }
      checks.Release();
    }
    const MessageBoxInfo box = WaitForMessageBox(w_.app.pid());
    ASSERT_NE(box.window, nullptr);
    EXPECT_EQ(box.text, c.outcome);
    AnswerMessageBox(box.window);
    ASSERT_TRUE(WaitForWindowGone(box.window));
    EXPECT_TRUE(PollUntil(kWaitMs, [&] { return IsWindowEnabled(Unit(kEncryptId)) != FALSE; }));
  }
  held.reset();
  EXPECT_EQ(ReadFileBytes(output), "an earlier output");
  EXPECT_EQ(folder_.Names(), (std::vector<std::wstring>{L"原文.txt", L"被占用.vsb"}))
      << "no temporary file is left";
}

TEST_F(WindowJobTest, SecondEntriesThatDifferLeaveTheKeyboardOnThePassword) {
  const std::wstring input = folder_ / L"原文.txt";
  ASSERT_TRUE(WriteFileBytes(input, "text"));
  Fill(input, folder_ / L"原文.vsb", L"一次");
  const WindowJobRun run = RunWindowJob(w_, kEncryptId, {L"两次"});
  EXPECT_EQ(run.outcome, texts::kPasswordsDiffer);
  EXPECT_TRUE(PollUntil(kWaitMs, [&] { return FocusOf(w_.thread) == Unit(kPasswordId); }));
}

// RC4 cannot tell a wrong password: its success says so, and replacing the encrypted file
// itself is asked about in those words.
TEST_F(WindowJobTest, AnRc4DecryptionSaysItCannotCheckThePassword) {
  const std::wstring original = folder_ / L"原文.txt";
  const std::wstring rc4 = folder_ / L"原文.rc4.vsb", des = folder_ / L"原文.des.vsb";
  const std::wstring other = folder_ / L"另一个.txt";
  ASSERT_TRUE(WriteFileBytes(original, "rc4 text"));
  ASSERT_TRUE(WriteFileBytes(other, "another file"));
  if (!IsChecked(Unit(kShowPasswordId))) Click(kShowPasswordId);  // no second entry
  SelectMethod(kRc4Id);
  EXPECT_PRED2(StartsWith, Run(kEncryptId, original, rc4, L"对的"), texts::kEncryptSucceeded);
  SelectMethod(kDesId);
  EXPECT_PRED2(StartsWith, Run(kEncryptId, original, des, L"对的"), texts::kEncryptSucceeded);
  const std::string rc4Bytes = ReadFileBytes(rc4), desBytes = ReadFileBytes(des);
  struct Case {
    const char* what;
    int method;
    std::wstring input;
    std::wstring output;
    std::wstring question;
  };
  const Case cases[] = {
      {"RC4 over its own input", kRc4Id, rc4, rc4,
       texts::kReplaceQuestionBefore + std::wstring(L"原文.rc4.vsb") +
           texts::kReplaceInputUncheckedAfter},
      {"RC4 over its own input, spelled otherwise", kRc4Id, rc4, folder_ / L".\\原文.RC4.VSB",
       texts::kReplaceQuestionBefore + std::wstring(L"原文.RC4.VSB") +
           texts::kReplaceInputUncheckedAfter},
      {"RC4 over another file", kRc4Id, rc4, other, ReplaceQuestion(L"另一个.txt")},
      {"DES over its own input", kDesId, des, des, ReplaceQuestion(L"原文.des.vsb")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SelectMethod(c.method);
    Fill(c.input, c.output, L"对的");
    const WindowJobRun no = RunWindowJob(w_, kDecryptId, {std::nullopt, false});
    EXPECT_EQ(no.questions, std::vector<std::wstring>{c.question});
    EXPECT_EQ(no.outcome, L"");
  }
  EXPECT_EQ(ReadFileBytes(rc4), rc4Bytes);
  EXPECT_EQ(ReadFileBytes(des), desBytes);
  EXPECT_EQ(ReadFileBytes(other), "another file");

  SelectMethod(kRc4Id);
  const std::wstring back = folder_ / L"解密.txt";
  Fill(rc4, back, L"对的");
  EXPECT_EQ(RunWindowJob(w_, kDecryptId).outcome,
            texts::kDecryptSucceeded + back + L"\n" + texts::kRc4PasswordUnchecked);
  EXPECT_EQ(ReadFileBytes(back), "rc4 text");
  SelectMethod(kDesId);
  Fill(des, back, L"对的");
  EXPECT_EQ(RunWindowJob(w_, kDecryptId).outcome, texts::kDecryptSucceeded + back)
      << "DES has checked the password";
}

// Files that an earlier build encrypted with an empty password still open.
TEST_F(WindowJobTest, AFileOfAnEmptyPasswordStillDecrypts) {
  const std::string plain = "made before empty passwords were refused";
  const ByteString cipher =
      reference::Encrypt(ByteString(plain.begin(), plain.end()), {}, CipherMethod::Des);
  const std::wstring encrypted = folder_ / L"空密码.vsb";
  ASSERT_TRUE(WriteFileBytes(encrypted, std::string(cipher.begin(), cipher.end())));
  EXPECT_PRED2(StartsWith, Run(kDecryptId, encrypted, folder_ / L"空密码.txt", L""),
               texts::kDecryptSucceeded);
  EXPECT_EQ(ReadFileBytes(folder_ / L"空密码.txt"), plain);
}

}  // namespace
}  // namespace vossbar::testing
