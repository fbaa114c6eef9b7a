// `vossbar.exe /register` and `/unregister` of the real program: its boxes read and answered,
// its exit code, and the entries it leaves in this prefix's registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/texts.h"
#include "tests/support/app_driver.h"
#include "win32/handles.h"
#include "win32/shell_entries.h"

namespace vossbar::testing {
namespace {

const std::wstring kVsbKey = L"Software\\Classes\\.vsb";

void SetVsbType(const std::wstring& type) {
  HKEY made = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kVsbKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                            nullptr, &made, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(made, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(type.c_str()),
                 static_cast<DWORD>((type.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(made);
}

std::wstring FullPath(const std::wstring& path) {
  wchar_t full[MAX_PATH * 2] = {};
  GetFullPathNameW(path.c_str(), static_cast<DWORD>(std::size(full)), full, nullptr);
  return full;
}

// What one run showed and how it ended; each box is answered with the button of its turn in
// `answers` (OK beyond them).
struct EntriesRun {
  std::vector<std::wstring> messages;
  std::vector<UINT> buttons;  // whether each box asked (Yes/No) or told (OK)
  DWORD exitCode = 99;
};

EntriesRun RunWord(const std::wstring& word, const std::vector<int>& answers = {}) {
  EntriesRun run;
  AppProcess app = StartApp(VOSSBAR_EXE, word);
  if (!app.started()) return run;
  for (;;) {
    if (app.WaitForExit(30, &run.exitCode)) break;
    const MessageBoxInfo box = WaitForMessageBox(app.pid(), 200);
    if (!box.window) continue;
    run.messages.push_back(box.text);
    const bool asks = GetDlgItem(box.window, IDYES) != nullptr;
    run.buttons.push_back(asks ? MB_YESNO : MB_OK);
    const std::size_t turn = run.messages.size() - 1;
    AnswerMessageBox(box.window, turn < answers.size() ? answers[turn] : (asks ? IDNO : IDOK));
    WaitForWindowGone(box.window);
  }
  return run;
}

class ExplorerEntriesCallTest : public ::testing::Test {
 protected:
  void SetUp() override { CleanUp(); }
  void TearDown() override { CleanUp(); }
  static void CleanUp() {
    RemoveShellEntries(texts::kSendToName);
    RegDeleteKeyW(HKEY_CURRENT_USER, kVsbKey.c_str());
  }
};

TEST_F(ExplorerEntriesCallTest, RegisterPointsTheEntriesHereAndUnregisterTakesThemAway) {
  const EntriesRun added = RunWord(L"/register");
  EXPECT_EQ(added.exitCode, 0u);
  EXPECT_EQ(added.messages, std::vector<std::wstring>{texts::kExplorerEntriesAdded});
  const ShellEntries entries = ReadShellEntries();
  EXPECT_TRUE(entries.present);
  EXPECT_EQ(lstrcmpiW(entries.program.c_str(), FullPath(VOSSBAR_EXE).c_str()), 0)
      << entries.program;
  EXPECT_TRUE(entries.vsbTaken);

  const EntriesRun removed = RunWord(L"/UNREGISTER");
  EXPECT_EQ(removed.exitCode, 0u);
  EXPECT_EQ(removed.messages, std::vector<std::wstring>{texts::kExplorerEntriesRemoved});
  EXPECT_FALSE(ReadShellEntries().present);

  const EntriesRun again = RunWord(L"-unregister");
  EXPECT_EQ(again.exitCode, 0u);
  EXPECT_EQ(again.messages, std::vector<std::wstring>{texts::kExplorerEntriesAbsent});
}

// Another program's `.vsb` is taken only when the user says yes, and given back on removal.
TEST_F(ExplorerEntriesCallTest, AnotherProgramsVsbIsTakenOnlyAfterAYes) {
  const std::wstring question =
      texts::kTakeVsbFrom + std::wstring(L"Other.Type") + texts::kTakeVsbQuestion;
  const struct {
    int answer;
    const wchar_t* told;
    bool taken;
  } cases[] = {{IDNO, texts::kExplorerEntriesAddedVsbKept, false},
               {IDYES, texts::kExplorerEntriesAdded, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.taken ? "yes" : "no");
    SetVsbType(L"Other.Type");
    const EntriesRun added = RunWord(L"/register", {c.answer});
    EXPECT_EQ(added.exitCode, 0u);
    EXPECT_EQ(added.messages, (std::vector<std::wstring>{question, c.told}));
    EXPECT_EQ(added.buttons, (std::vector<UINT>{MB_YESNO, MB_OK}));
    EXPECT_EQ(ReadShellEntries().vsbTaken, c.taken);
    EXPECT_EQ(RunWord(L"/unregister").exitCode, 0u);
    EXPECT_EQ(OtherVsbType(), L"Other.Type");
    CleanUp();
  }
}

}  // namespace
}  // namespace vossbar::testing
