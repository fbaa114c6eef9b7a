// Choosing the input and the output through the real file dialogs, and the output path the
// window proposes for a chosen input.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "resources/texts.h"
#include "tests/ui/main_window_fixture.h"
#include "tests/ui/window_driver.h"
#include "ui/main_window_units.h"

namespace vossbar::testing {
namespace {

constexpr int kFileNameComboId = 0x47C;  // cmb13, the file name box of the system dialog
constexpr int kFileNameEditId = 0x480;   // edt1, the same in older dialogs

// The file name box of a file dialog.
HWND FileDialogNameBox(HWND dialog) {
  if (HWND combo = GetDlgItem(dialog, kFileNameComboId)) {
    if (HWND edit = FindWindowExW(combo, nullptr, L"Edit", nullptr)) return edit;
    return combo;
  }
  return GetDlgItem(dialog, kFileNameEditId);
}

class FileChoiceTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    MainWindowFixture::SetUp();
  }

  // Clicks `button` and waits for the file dialog it opens.
  HWND OpenDialog(int button) {
    PostMessageW(Unit(button), BM_CLICK, 0, 0);
    HWND dialog = nullptr;
    PollUntil(kWaitMs, [&] {
      dialog = WaitForTopWindow(w_.app.pid(), L"#32770", nullptr, 0);
      return dialog && FileDialogNameBox(dialog);
    });
    return dialog;
  }
  // Types a path into the dialog and confirms it, or cancels it.
  void Confirm(HWND dialog, const std::wstring& path) {
    SetControlText(FileDialogNameBox(dialog), path);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    ASSERT_TRUE(WaitForWindowGone(dialog));
  }
  void Cancel(HWND dialog) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    ASSERT_TRUE(WaitForWindowGone(dialog));
  }
  std::wstring File(const wchar_t* name) {
    const std::wstring path = folder_ / name;
    WriteFileBytes(path, "content");
    return path;
  }
  // Waits for 文件名 to change away from `before`.
  std::wstring InputAfter(const std::wstring& before) {
    PollUntil(kWaitMs, [&] { return WindowText(Unit(kFileNameId)) != before; });
    return WindowText(Unit(kFileNameId));
  }

  TempFolder folder_{L"vossbar-ui"};
};

// Explorer hands a file to the program (dropped on its icon, "Open with", "Send To") as its
// only argument: the window opens with it chosen as if it had been dropped on the window.
TEST(HandedFileTest, IsChosenAndProposesTheOutput) {
  TempFolder folder{L"vossbar-ui"};
  const std::wstring path = folder / L"交给 程序.txt";
  ASSERT_TRUE(WriteFileBytes(path, "content"));
  RunningWindow w = StartMainWindow(VOSSBAR_EXE, L"\"" + path + L"\"");
  ASSERT_NE(w.main, nullptr) << "the main window did not appear";
  EXPECT_TRUE(PollUntil(kWaitMs, [&] { return WindowText(w.Unit(kFileNameId)) == path; }))
      << ::testing::PrintToString(WindowText(w.Unit(kFileNameId)));
  EXPECT_EQ(WindowText(w.Unit(kOutputNameId)), path + L".vsb");
  ASSERT_TRUE(WaitForWindowThread(w.main));
  EXPECT_EQ(WaitForTopWindow(w.app.pid(), L"#32770", nullptr, 0), nullptr) << "no message box";
  PostMessageW(w.main, WM_CLOSE, 0, 0);
  DWORD exitCode = 1;
  EXPECT_TRUE(w.app.WaitForExit(kWaitMs, &exitCode));
  EXPECT_EQ(exitCode, 0u);
}

// The open dialog starts where the chosen file is (the one in 文件名), or for a batch where
// its first chosen file is or in its first chosen folder: a name typed there without a
// folder is found there, wherever the program was started.
TEST(OpenDialogStartTest, IsWhereTheChosenFilesAre) {
  TempFolder folder{L"vossbar-ui"};
  const std::wstring one = folder / L"一个", several = folder / L"几个", inside = folder / L"文件夹";
  for (const std::wstring& sub : {one, several, inside}) {
    ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
    for (const wchar_t* name : {L"\\甲.txt", L"\\乙.txt"}) {
      ASSERT_TRUE(WriteFileBytes(sub + name, "content"));
    }
  }
  struct Case {
    const char* what;
    std::wstring arguments;  // the paths handed to the program
    std::wstring typed;      // set into 文件名 before the dialog opens
    std::wstring start;      // where the dialog starts
  };
  const Case cases[] = {
      {"the file in 文件名", L"", one + L"\\甲.txt", one},
      {"a batch of files", L"\"" + several + L"\\甲.txt\" \"" + one + L"\\甲.txt\"", L"", several},
      {"a batch with a folder first", L"\"" + inside + L"\" \"" + one + L"\\甲.txt\"", L"", inside},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunningWindow w = StartMainWindow(VOSSBAR_EXE, c.arguments);
    ASSERT_NE(w.main, nullptr) << "the main window did not appear";
    if (!c.typed.empty()) SetControlText(w.Unit(kFileNameId), c.typed);
    const std::wstring before = WindowText(w.Unit(kFileNameId));
    PostMessageW(w.Unit(kChooseFileId), BM_CLICK, 0, 0);
    HWND dialog = nullptr;
    ASSERT_TRUE(PollUntil(kWaitMs, [&] {
      dialog = WaitForTopWindow(w.app.pid(), L"#32770", nullptr, 0);
      return dialog && FileDialogNameBox(dialog);
    }));
    SetControlText(FileDialogNameBox(dialog), L"乙.txt");
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_TRUE(WaitForWindowGone(dialog)) << "the name is not found where the dialog started";
    EXPECT_TRUE(PollUntil(kWaitMs, [&] { return WindowText(w.Unit(kFileNameId)) != before; }));
    EXPECT_EQ(_wcsicmp(WindowText(w.Unit(kFileNameId)).c_str(), (c.start + L"\\乙.txt").c_str()), 0)
        << ::testing::PrintToString(WindowText(w.Unit(kFileNameId)));
    PostMessageW(w.main, WM_CLOSE, 0, 0);
    EXPECT_TRUE(w.app.WaitForExit(kWaitMs));
  }
}

// The folder chooser for a batch's output starts where the user is: in the output folder
// already chosen, or else where the first chosen file is, or in the first chosen folder
// itself. Confirmed at once, it gives that folder. The chosen paths are the system's own
// folders and files, which nothing writes to here: this Wine's chooser does not find a folder
// made a moment before it opens.
TEST(OutputFolderChooserTest, StartsWhereTheChosenFilesAre) {
  wchar_t buffer[MAX_PATH];
  ASSERT_NE(GetWindowsDirectoryW(buffer, MAX_PATH), 0u);
  const std::wstring windows = buffer;
  ASSERT_NE(GetSystemDirectoryW(buffer, MAX_PATH), 0u);
  const std::wstring system = buffer;
  const std::wstring drivers = system + L"\\drivers";
  struct Case {
    const char* what;
    std::wstring first;   // the first of the two chosen paths
    std::wstring output;  // what 加密后文件名 holds at the click
    std::wstring start;   // where the chooser starts
  };
  const Case cases[] = {
      {"files", windows + L"\\win.ini", L"", windows},
      {"a folder first", system, L"", system},
      {"a file in a folder first", system + L"\\kernel32.dll", L"", system},
      {"an output folder chosen", windows + L"\\win.ini", drivers, drivers},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunningWindow w = StartMainWindow(
        VOSSBAR_EXE, L"\"" + c.first + L"\" \"" + windows + L"\\system.ini\"");
    ASSERT_NE(w.main, nullptr) << "the main window did not appear";
    SetControlText(w.Unit(kOutputNameId), c.output);
    PostMessageW(w.Unit(kChooseOutputId), BM_CLICK, 0, 0);
    HWND chooser = WaitForTopWindow(w.app.pid(), L"#32770", nullptr);
    ASSERT_NE(chooser, nullptr) << "no folder chooser";
    // It takes its start as it opens.
    ASSERT_TRUE(WaitForPostedMessages(chooser));
    PostMessageW(chooser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    ASSERT_TRUE(WaitForWindowGone(chooser));
    ASSERT_TRUE(WaitForWindowThread(w.main));
    EXPECT_EQ(_wcsicmp(WindowText(w.Unit(kOutputNameId)).c_str(), c.start.c_str()), 0)
        << ::testing::PrintToString(WindowText(w.Unit(kOutputNameId)));
    PostMessageW(w.main, WM_CLOSE, 0, 0);
    EXPECT_TRUE(w.app.WaitForExit(kWaitMs));
  }
}

// The index of the first character a one-line edit box shows at its left edge.
int FirstVisibleCharacter(HWND edit) {
  RECT client;
  GetClientRect(edit, &client);
  return LOWORD(Send(edit, EM_CHARFROMPOS, 0, MAKELPARAM(3, client.bottom / 2)));
}

// A visible tooltip of the process, once one has come up.
HWND VisibleTooltip(DWORD pid) { return WaitForTopWindow(pid, TOOLTIPS_CLASSW, nullptr, 0); }

// The pointer moved onto the middle of `unit` through the system's input queue, a pixel at a
// time, as a hand moves it: the tooltip wants moves over the unit, not a jump onto it.
void RestPointerOn(HWND unit) {
  RECT r;
  GetWindowRect(unit, &r);
  const POINT middle = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  SetCursorPos(middle.x - 3, middle.y);
  for (int step = 0; step < 3; ++step) {
    INPUT move = {};
    move.type = INPUT_MOUSE;
    move.mi.dx = 1;
    move.mi.dwFlags = MOUSEEVENTF_MOVE;
    SendInput(1, &move, sizeof move);
    Sleep(20);
  }
}

// A path longer than the box: the box shows its end, the file's name, and the whole path is
// in its tooltip; the output box shows its end too.
TEST(LongPathTest, TheFileNameStaysInViewAndTheTooltipHoldsThePath) {
  TempFolder folder{L"vossbar-ui"};
  const std::wstring deep = folder / L"资料 2024 年度的很长很长的文件夹名字";
  ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr));
  const std::wstring path = deep + L"\\报告.doc";
  ASSERT_TRUE(WriteFileBytes(path, "content"));
  RunningWindow w = StartMainWindow(VOSSBAR_EXE, L"\"" + path + L"\"");
  ASSERT_NE(w.main, nullptr) << "the main window did not appear";
  HWND input = w.Unit(kFileNameId);
  HWND output = w.Unit(kOutputNameId);
  ASSERT_TRUE(PollUntil(kWaitMs, [&] { return WindowText(input) == path; }));

  const int nameAt = static_cast<int>(path.size() - std::wstring(L"报告.doc").size());
  EXPECT_GT(FirstVisibleCharacter(input), 0) << "the box shows the start of the path";
  EXPECT_LE(FirstVisibleCharacter(input), nameAt) << "the file's name is cut";
  const int outputNameAt =
      static_cast<int>(WindowText(output).size() - std::wstring(L"报告.doc.vsb").size());
  EXPECT_GT(FirstVisibleCharacter(output), 0);
  EXPECT_LE(FirstVisibleCharacter(output), outputNameAt);

  ASSERT_TRUE(BringToFront(w.main));
  HWND tooltip = nullptr;
  EXPECT_TRUE(PollUntil(kWaitMs, [&] {
    RestPointerOn(input);
    tooltip = VisibleTooltip(w.app.pid());
    return tooltip != nullptr;
  }, 500)) << "no tooltip over the file name box";
  if (tooltip) {
    EXPECT_EQ(WindowText(tooltip), path);
  }
  PostMessageW(w.main, WM_CLOSE, 0, 0);
  EXPECT_TRUE(w.app.WaitForExit(kWaitMs));
}

TEST_F(FileChoiceTest, CancelledDialogsChangeNothing) {
  SetControlText(Unit(kFileNameId), L"C:\\before.txt");
  SetControlText(Unit(kOutputNameId), L"C:\\before.vsb");
  HWND open = OpenDialog(kChooseFileId);
  ASSERT_NE(open, nullptr);
  Cancel(open);
  HWND save = OpenDialog(kChooseOutputId);
  ASSERT_NE(save, nullptr);
  Cancel(save);
  EXPECT_EQ(WindowText(Unit(kFileNameId)), L"C:\\before.txt");
  EXPECT_EQ(WindowText(Unit(kOutputNameId)), L"C:\\before.vsb");
}

TEST_F(FileChoiceTest, ChosenInputProposesAnOutputUntilTheUserTypesOne) {
  const std::wstring plain = File(L"report.txt");
  const std::wstring encrypted = File(L"archive.vsb");

  HWND dialog = OpenDialog(kChooseFileId);
  ASSERT_NE(dialog, nullptr);
  Confirm(dialog, plain);
  EXPECT_EQ(_wcsicmp(InputAfter(L"").c_str(), plain.c_str()), 0);
  EXPECT_EQ(_wcsicmp(WindowText(Unit(kOutputNameId)).c_str(), (plain + L".vsb").c_str()), 0);

  // A new choice replaces the earlier proposal; an encrypted input loses its extension.
  dialog = OpenDialog(kChooseFileId);
  ASSERT_NE(dialog, nullptr);
  Confirm(dialog, encrypted);
  EXPECT_EQ(_wcsicmp(InputAfter(plain).c_str(), encrypted.c_str()), 0);
  EXPECT_EQ(_wcsicmp(WindowText(Unit(kOutputNameId)).c_str(), (folder_ / L"archive").c_str()), 0);

  // What the user typed stays.
  SetControlText(Unit(kOutputNameId), L"D:\\mine.bin");
  dialog = OpenDialog(kChooseFileId);
  ASSERT_NE(dialog, nullptr);
  Confirm(dialog, plain);
  InputAfter(encrypted);
  EXPECT_EQ(WindowText(Unit(kOutputNameId)), L"D:\\mine.bin");
}

TEST_F(FileChoiceTest, OpenDialogRefusesAMissingFile) {
  HWND dialog = OpenDialog(kChooseFileId);
  ASSERT_NE(dialog, nullptr);
  SetControlText(FileDialogNameBox(dialog), folder_ / L"missing.txt");
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  // The dialog stays (it tells the user in a box of its own); nothing reaches the window.
  MessageBoxInfo complaint = WaitForMessageBox(w_.app.pid());
  if (complaint.window && complaint.window != dialog) AnswerMessageBox(complaint.window);
  EXPECT_TRUE(IsWindow(dialog));
  Cancel(dialog);
  EXPECT_EQ(WindowText(Unit(kFileNameId)), L"");
}

// The save dialog follows the likely action: an encrypted input is decrypted, so nothing is
// added to the typed name and all files are shown; any other input is encrypted into a .vsb.
TEST_F(FileChoiceTest, SaveDialogAddsVsbOnlyWhenTheInputIsNotEncrypted) {
  constexpr int kFileTypeComboId = 0x470;  // cmb1, the dialog's list of filters
  struct Case {
    std::wstring input;
    std::wstring typed;
    std::wstring output;
    LRESULT filter;  // 0 the .vsb files, 1 all files
  };
  const Case cases[] = {
      {L"", folder_ / L"secret", folder_ / L"secret.vsb", 0},
      {folder_ / L"报告.doc", folder_ / L"新报告", folder_ / L"新报告.vsb", 0},
      {folder_ / L"报告.doc.vsb", folder_ / L"新报告", folder_ / L"新报告", 1},
      {folder_ / L"ARCHIVE.VSB", folder_ / L"archive", folder_ / L"archive", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.input));
    SetControlText(Unit(kFileNameId), c.input);
    SetControlText(Unit(kOutputNameId), L"");
    HWND dialog = OpenDialog(kChooseOutputId);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Send(GetDlgItem(dialog, kFileTypeComboId), CB_GETCURSEL), c.filter);
    Confirm(dialog, c.typed);
    EXPECT_TRUE(PollUntil(kWaitMs, [&] { return !WindowText(Unit(kOutputNameId)).empty(); }));
    EXPECT_EQ(_wcsicmp(WindowText(Unit(kOutputNameId)).c_str(), c.output.c_str()), 0)
        << ::testing::PrintToString(WindowText(Unit(kOutputNameId)));
  }
}

// The save dialog asks before it returns an existing file: the job does not ask again, until
// it has replaced that file once.
TEST_F(FileChoiceTest, AFileTheSaveDialogAskedAboutIsNotAskedAboutTwice) {
  const std::wstring input = File(L"原文.txt");
  const std::wstring existing = File(L"已有.vsb");
  SetControlText(Unit(kFileNameId), input);
  SetControlText(Unit(kPasswordId), L"pw");
  PostMessageW(Unit(kShowPasswordId), BM_CLICK, 0, 0);
  ASSERT_TRUE(PollUntil(kWaitMs, [&] { return IsChecked(Unit(kShowPasswordId)); }));

  HWND dialog = OpenDialog(kChooseOutputId);
  ASSERT_NE(dialog, nullptr);
  SetControlText(FileDialogNameBox(dialog), existing);
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  const MessageBoxInfo overwrite = WaitForMessageBox(w_.app.pid());
  ASSERT_NE(overwrite.window, nullptr) << "the dialog asks about the existing file";
  AnswerMessageBox(overwrite.window, IDYES);
  ASSERT_TRUE(WaitForWindowGone(dialog));
  ASSERT_TRUE(PollUntil(kWaitMs, [&] {
    return _wcsicmp(WindowText(Unit(kOutputNameId)).c_str(), existing.c_str()) == 0;
  }));

  const WindowJobRun first = RunWindowJob(w_, kEncryptId);
  EXPECT_TRUE(first.questions.empty()) << "asked in the dialog already";
  EXPECT_EQ(first.outcome.rfind(texts::kEncryptSucceeded, 0), 0u);
  EXPECT_NE(ReadFileBytes(existing), "content");

  const WindowJobRun second = RunWindowJob(w_, kEncryptId, {std::nullopt, false});
  EXPECT_EQ(second.questions.size(), 1u) << "the file is the first job's now";
  EXPECT_EQ(second.outcome, L"");
}

}  // namespace
}  // namespace vossbar::testing

namespace vossbar::testing {
namespace {

// Several files picked at once in the open dialog make a batch; one file picked again gives
// back the one-file window with its proposed output.
TEST_F(FileChoiceTest, TheOpenDialogTakesSeveralFilesAndOneAgainReturnsToOneFile) {
  const std::wstring first = File(L"甲.txt"), second = File(L"乙.txt");
  HWND dialog = OpenDialog(kChooseFileId);
  ASSERT_NE(dialog, nullptr);
  Confirm(dialog, first);
  const std::wstring one = InputAfter(L"");
  ASSERT_EQ(_wcsicmp(one.c_str(), first.c_str()), 0);

  // The dialog opens in the chosen file's folder, where both names, quoted as the dialog
  // takes them, are found. (Typing a folder first would race the dialog's own listing of it,
  // which clears the name box when it ends.)
  dialog = OpenDialog(kChooseFileId);
  ASSERT_NE(dialog, nullptr);
  Confirm(dialog, L"\"甲.txt\" \"乙.txt\"");
  const std::wstring line = InputAfter(one);
  EXPECT_EQ(line.rfind(L"2 个文件：", 0), 0u) << ::testing::PrintToString(line);
  EXPECT_NE(line.find(L"甲.txt"), std::wstring::npos) << ::testing::PrintToString(line);
  EXPECT_EQ(WindowText(Unit(kOutputNameId)), L"") << "a batch's outputs go beside its inputs";

  dialog = OpenDialog(kChooseFileId);
  ASSERT_NE(dialog, nullptr);
  Confirm(dialog, second);
  EXPECT_EQ(_wcsicmp(InputAfter(line).c_str(), second.c_str()), 0);
  EXPECT_EQ(_wcsicmp(WindowText(Unit(kOutputNameId)).c_str(), (second + L".vsb").c_str()), 0);
}

}  // namespace
}  // namespace vossbar::testing
