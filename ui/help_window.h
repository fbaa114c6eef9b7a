// The command-line help window: the call format and one note per argument. A tool window,
// owned by the main window and not modal.
#pragma once

#include <windows.h>

#include <optional>
#include <span>

#include "ui/unit_model.h"

namespace vossbar {

enum HelpUnitId : int {
  kHelpFormatId = 201,       // 编辑框1
  kHelpFormatLabelId = 202,  // 标签1
  kHelpNotesId = 203,        // 标签2
};

inline constexpr wchar_t kHelpWindowClass[] = L"VossbarHelpWindow";

const WindowSpec& HelpWindowSpec();
std::span<const UnitSpec> HelpWindowUnits();

class HelpWindow : public UnitWindow {
 public:
  // `endsThread`: the window is the thread's only one, and its going ends the message loop.
  explicit HelpWindow(bool endsThread = false);
  // Opens the window, or when it is open already, restores and activates it.
  void Open(HINSTANCE instance, HWND owner);
  HWND hwnd() const { return window_.hwnd(); }

 private:
  // Beyond the shared handling, only the end of the loop when the window stands alone.
  std::optional<LRESULT> OnMessage(UINT message, WPARAM, LPARAM) override;

  bool endsThread_;
};

// The help window on its own, for a call that asks for help: shown until the user closes it.
void ShowHelpWindowAlone(HINSTANCE instance);

}  // namespace vossbar
