// The system-menu items of the Explorer entries and the state they show as the menu opens.
#include "ui/explorer_entries.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "resources/texts.h"
#include "win32/shell_entries.h"

namespace vossbar::testing {
namespace {

struct ItemState {
  std::wstring addCaption;
  bool addChecked, addGreyed, removeGreyed;
  bool operator==(const ItemState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ItemState& s) {
  return out << "add checked " << s.addChecked << " greyed " << s.addGreyed << ", remove greyed "
             << s.removeGreyed;
}

ItemState StateOf(HMENU menu) {
  ItemState state{};
  wchar_t caption[128] = {};
  GetMenuStringW(menu, kAddExplorerEntriesCommand, caption, static_cast<int>(std::size(caption)),
                 MF_BYCOMMAND);
  state.addCaption = caption;
  const UINT add = GetMenuState(menu, kAddExplorerEntriesCommand, MF_BYCOMMAND);
  const UINT remove = GetMenuState(menu, kRemoveExplorerEntriesCommand, MF_BYCOMMAND);
  state.addChecked = (add & MF_CHECKED) != 0;
  state.addGreyed = (add & MF_GRAYED) != 0;
  state.removeGreyed = (remove & MF_GRAYED) != 0;
  return state;
}

TEST(ExplorerMenuItems, ShowWhetherTheEntriesNameThisProgram) {
  const HMENU menu = CreatePopupMenu();
  AddExplorerMenuItems(menu);
  const struct {
    const char* what;
    std::wstring program;  // empty: no entries
    ItemState shown;
  } cases[] = {
      {"none", L"", {texts::kAddExplorerEntries, false, false, true}},
      {"this program", ThisProgram(), {texts::kAddExplorerEntries, true, true, false}},
      {"another copy", L"D:\\别处\\vossbar.exe", {texts::kPointExplorerEntriesHere, false, false, false}},
      {"none again", L"", {texts::kAddExplorerEntries, false, false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RemoveShellEntries(texts::kSendToName);
    if (!c.program.empty()) ASSERT_FALSE(AddShellEntries(c.program, L"v", L"t", texts::kSendToName, true));
    ShowExplorerMenuState(menu);
    EXPECT_EQ(StateOf(menu), c.shown);
  }
  RemoveShellEntries(texts::kSendToName);
  DestroyMenu(menu);
}

}  // namespace
}  // namespace vossbar::testing
