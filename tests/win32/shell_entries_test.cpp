// The Explorer entries written into and removed from this prefix's registry, read back key by
// key.
#include "win32/shell_entries.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/app_driver.h"
#include "win32/handles.h"
#include "win32/late_bound_calls.h"

namespace vossbar::testing {
namespace {

const std::wstring kClasses = L"Software\\Classes\\";
// A path with characters that GBK lacks (Korean, and the euro sign's neighbour in no code
// page of the system), and spaces.
const std::wstring kProgram = L"C:\\程序 한국\\vossbar ₩.exe";
const std::wstring kOtherPlace = L"D:\\别处\\vossbar.exe";
const std::wstring kCaption = L"用 vossbar 加密/解密";
const std::wstring kTypeName = L"vossbar 加密文件";
const std::wstring kSendTo = L"vossbar 发送测试";

bool KeyExists(const std::wstring& key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, (kClasses + key).c_str(), 0, KEY_READ, &opened) !=
      ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(opened);
  return true;
}

// A value's type and text, or nothing when it is missing.
struct Value {
  DWORD type;
  std::wstring text;
  bool operator==(const Value&) const = default;
};

std::optional<Value> ReadValue(const std::wstring& key, const wchar_t* name) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, (kClasses + key).c_str(), 0, KEY_QUERY_VALUE, &opened) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  const UniqueRegKey owned(opened);
  wchar_t text[1024] = {};
  DWORD type = 0, bytes = sizeof(text) - sizeof(wchar_t);
  if (RegQueryValueExW(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return Value{type, std::wstring(text, wcsnlen(text, bytes / sizeof(wchar_t)))};
}

void SetDefault(const std::wstring& key, const std::wstring& text) {
  HKEY made = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (kClasses + key).c_str(), 0, nullptr, 0,
                            KEY_SET_VALUE, nullptr, &made, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(made, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(made);
}

void DeleteKey(const std::wstring& key) { RegDeleteKeyW(HKEY_CURRENT_USER, (kClasses + key).c_str()); }

// Every key the entries may write, deepest first, and those that lead to them.
const std::vector<std::wstring> kEntryKeys = {
    L"*\\shell\\vossbar\\command",         L"*\\shell\\vossbar",
    L"Directory\\shell\\vossbar\\command", L"Directory\\shell\\vossbar",
    L"vossbar.encrypted\\shell\\open\\command", L"vossbar.encrypted\\shell\\open",
    L"vossbar.encrypted\\shell",           L"vossbar.encrypted\\DefaultIcon",
    L"vossbar.encrypted",                  L".vsb\\OpenWithProgids",
    L".vsb"};
const std::vector<std::wstring> kParentKeys = {L"*\\shell", L"*", L"Directory\\shell", L"Directory"};

class ShellEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The shortcut's COM object and the Send To folder's look-up, as the program binds them.
    ASSERT_FALSE(BindLateBoundCalls(CallerMode::AnyMode));
    ASSERT_FALSE(BindLateBoundCalls(CallerMode::MainWindow));
    CleanUp();
    for (const std::wstring& parent : kParentKeys) parentsBefore.push_back(KeyExists(parent));
  }
  void TearDown() override { CleanUp(); }
  static void CleanUp() {
    RemoveShellEntries(kSendTo);
    DeleteKey(L".vsb");
  }
  std::vector<bool> parentsBefore;

  void ExpectNothingLeft() {
    EXPECT_FALSE(FileExists(SendToShortcut(kSendTo)));
    for (const std::wstring& key : kEntryKeys) EXPECT_FALSE(KeyExists(key)) << key;
    for (std::size_t i = 0; i < kParentKeys.size(); ++i) {
      EXPECT_EQ(KeyExists(kParentKeys[i]), parentsBefore[i]) << kParentKeys[i];
    }
  }
};

TEST_F(ShellEntriesTest, WritesEveryKeyAndValueAndRemovesThemAll) {
  ASSERT_FALSE(AddShellEntries(kProgram, kCaption, kTypeName, kSendTo, true));
  const std::wstring command = L"\"" + kProgram + L"\" \"%1\"";
  const std::wstring icon = L"\"" + kProgram + L"\",0";
  const struct {
    const wchar_t* key;
    const wchar_t* name;
    Value value;
  } expected[] = {
      {L"*\\shell\\vossbar", nullptr, {REG_SZ, kCaption}},
      {L"*\\shell\\vossbar", L"Icon", {REG_SZ, icon}},
      {L"*\\shell\\vossbar\\command", nullptr, {REG_SZ, command}},
      {L"Directory\\shell\\vossbar", nullptr, {REG_SZ, kCaption}},
      {L"Directory\\shell\\vossbar", L"Icon", {REG_SZ, icon}},
      {L"Directory\\shell\\vossbar\\command", nullptr, {REG_SZ, command}},
      {L"vossbar.encrypted", nullptr, {REG_SZ, kTypeName}},
      {L"vossbar.encrypted\\DefaultIcon", nullptr, {REG_SZ, kProgram + L",0"}},
      {L"vossbar.encrypted\\shell\\open\\command", nullptr, {REG_SZ, command}},
      {L".vsb", nullptr, {REG_SZ, L"vossbar.encrypted"}},
      {L".vsb\\OpenWithProgids", L"vossbar.encrypted", {REG_NONE, L""}},
  };
  for (const auto& row : expected) {
    EXPECT_EQ(ReadValue(row.key, row.name), std::optional<Value>(row.value))
        << row.key << " " << (row.name ? row.name : L"(default)");
  }
  EXPECT_FALSE(ReadValue(L".vsb", L"vossbar.previous")) << "nothing was there to keep";
  const std::wstring shortcut = SendToShortcut(kSendTo);
  EXPECT_NE(shortcut.find(L"\\vossbar 发送测试.lnk"), std::wstring::npos) << shortcut;
  EXPECT_TRUE(FileExists(shortcut)) << shortcut;
  const ShellEntries read = ReadShellEntries();
  EXPECT_TRUE(read.present);
  EXPECT_EQ(read.program, kProgram);
  EXPECT_TRUE(read.vsbTaken);
  EXPECT_EQ(OtherVsbType(), L"");

  ASSERT_FALSE(RemoveShellEntries(kSendTo));
  ExpectNothingLeft();
  EXPECT_FALSE(ReadShellEntries().present);
}

TEST_F(ShellEntriesTest, AnotherProgramsTypeIsKeptOrTakenAndGivenBack) {
  for (const bool take : {false, true}) {
    SCOPED_TRACE(take ? "taken" : "kept");
    SetDefault(L".vsb", L"Other.Type");
    EXPECT_EQ(OtherVsbType(), L"Other.Type");
    ASSERT_FALSE(AddShellEntries(kProgram, kCaption, kTypeName, kSendTo, take));
    EXPECT_EQ(ReadValue(L".vsb", nullptr)->text, take ? L"vossbar.encrypted" : L"Other.Type");
    EXPECT_EQ(ReadShellEntries().vsbTaken, take);
    EXPECT_TRUE(ReadValue(L".vsb\\OpenWithProgids", L"vossbar.encrypted"));

    ASSERT_FALSE(RemoveShellEntries(kSendTo));
    EXPECT_EQ(ReadValue(L".vsb", nullptr), std::optional<Value>({REG_SZ, L"Other.Type"}));
    EXPECT_FALSE(ReadValue(L".vsb", L"vossbar.previous"));
    EXPECT_FALSE(KeyExists(L".vsb\\OpenWithProgids"));
    EXPECT_FALSE(KeyExists(L"vossbar.encrypted"));
    DeleteKey(L".vsb");
    ExpectNothingLeft();
  }
}

TEST_F(ShellEntriesTest, EntriesOfAnotherPlaceArePointedHereAndRemovedOnce) {
  ASSERT_FALSE(AddShellEntries(kOtherPlace, kCaption, kTypeName, kSendTo, true));
  EXPECT_EQ(ReadShellEntries().program, kOtherPlace);
  ASSERT_FALSE(AddShellEntries(kProgram, kCaption, kTypeName, kSendTo, true));
  EXPECT_EQ(ReadShellEntries().program, kProgram);
  EXPECT_EQ(ReadValue(L"Directory\\shell\\vossbar\\command", nullptr)->text,
            L"\"" + kProgram + L"\" \"%1\"");
  EXPECT_FALSE(ReadValue(L".vsb", L"vossbar.previous")) << "its own type is nothing to give back";
  ASSERT_FALSE(RemoveShellEntries(kSendTo));
  ExpectNothingLeft();
}

TEST_F(ShellEntriesTest, RemovingLeavesOtherVerbsAndValuesOfTheSameKeys) {
  SetDefault(L"*\\shell\\other", L"别的程序");
  SetDefault(L".vsb\\OpenWithProgids\\keep", L"");
  ASSERT_FALSE(AddShellEntries(kProgram, kCaption, kTypeName, kSendTo, true));
  ASSERT_FALSE(RemoveShellEntries(kSendTo));
  EXPECT_EQ(ReadValue(L"*\\shell\\other", nullptr), std::optional<Value>({REG_SZ, L"别的程序"}));
  EXPECT_TRUE(KeyExists(L".vsb\\OpenWithProgids\\keep"));
  EXPECT_FALSE(KeyExists(L"*\\shell\\vossbar"));
  EXPECT_FALSE(ReadValue(L".vsb", nullptr));
  DeleteKey(L"*\\shell\\other");
  DeleteKey(L".vsb\\OpenWithProgids\\keep");
  DeleteKey(L".vsb\\OpenWithProgids");
  if (!parentsBefore[0]) DeleteKey(L"*\\shell");
  if (!parentsBefore[1]) DeleteKey(L"*");
}

}  // namespace
}  // namespace vossbar::testing
