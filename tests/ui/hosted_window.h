// A window built from a unit table by the program's own builder, never shown.
#pragma once

#include <windows.h>

#include <span>

#include "ui/unit_model.h"

namespace vossbar {

class HostedWindow {
 public:
  HostedWindow(const WindowSpec& spec, std::span<const UnitSpec> units) : built_(spec, units) {
    built_.Create(GetModuleHandleW(nullptr), nullptr, HostProc, &built_);
  }
  ~HostedWindow() {
    if (built_.hwnd()) DestroyWindow(built_.hwnd());
  }
  HostedWindow(const HostedWindow&) = delete;
  HostedWindow& operator=(const HostedWindow&) = delete;

  HWND hwnd() const { return built_.hwnd(); }
  HWND Unit(int id) const { return built_.Unit(id); }

 private:
  static LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) AttachInstance(hwnd, lParam);
    auto* built = InstanceOf<BuiltWindow>(hwnd);
    if (message == WM_CREATE) return built->BuildUnits(hwnd) ? 0 : -1;
    if (built) {
      if (std::optional<LRESULT> shared = built->OnSharedMessage(message, wParam, lParam)) {
        return *shared;
      }
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }

  BuiltWindow built_;
};

}  // namespace vossbar
