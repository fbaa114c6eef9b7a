// One window for one selection: Explorer starts one copy of the program for each file of a
// selection handed to a menu verb or "Open with", and a drop of many files on the icon can do
// the same. A copy started with paths alone hands them to the window of a copy that started
// the same way a moment before, on the same desktop and for the same user, and ends; the
// window that takes them chooses them beside its own. The four-argument call and unattended
// runs never get here.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace vossbar {

// How long after its start, or after it last took paths, a window still takes more: Explorer
// starts the copies of one selection one after another, each well within it of the last.
inline constexpr DWORD kGatheringMs = 3000;

// The turn of a copy started with paths: from its look for a window to take them until its own
// window can take paths itself, so that copies started at the same moment do not each open a
// window. Held until released or destroyed; a turn that cannot be had in time is gone without.
class GatheringTurn {
 public:
  GatheringTurn();
  ~GatheringTurn() { Release(); }
  GatheringTurn(const GatheringTurn&) = delete;
  GatheringTurn& operator=(const GatheringTurn&) = delete;
  void Release();

 private:
  HANDLE mutex_ = nullptr;
  bool owned_ = false;
};

// Hands `paths` to a main window of this user's program on this desktop that takes them;
// false when none did.
bool HandToGatheringWindow(const std::vector<std::wstring>& paths);

// The paths a WM_COPYDATA from another copy carries, each checked as a handed path is (those
// that name nothing left out); nothing when the message is no such hand-over.
std::optional<std::vector<std::wstring>> HandedOverPaths(const COPYDATASTRUCT& data);

}  // namespace vossbar
