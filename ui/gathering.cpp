#include "ui/gathering.h"

#include <memory>

#include "ui/cli_mode.h"
#include "ui/main_window_units.h"
#include "win32/handles.h"

namespace vossbar {
namespace {

// What marks a hand-over among WM_COPYDATA messages ("vsbP").
constexpr ULONG_PTR kHandOverTag = 0x76736250;
// More than any selection Explorer hands over: a bigger message is no hand-over.
constexpr DWORD kMostHandOverBytes = 8u << 20;
constexpr DWORD kAnswerMs = 5000;
// Copies of one selection wait their turn at most this long, then open their own windows.
constexpr DWORD kTurnMs = 15000;

// The user a process runs for, as a copy of its SID; empty when it cannot be read.
std::vector<BYTE> UserOf(DWORD pid) {
  UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid));
  HANDLE token = nullptr;
  if (!process || !OpenProcessToken(process.get(), TOKEN_QUERY, &token)) return {};
  UniqueHandle ownedToken(token);
  DWORD bytes = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &bytes);
  std::vector<BYTE> buffer(bytes);
  if (bytes == 0 || !GetTokenInformation(token, TokenUser, buffer.data(), bytes, &bytes)) return {};
  const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  const BYTE* first = static_cast<const BYTE*>(sid);
  return std::vector<BYTE>(first, first + GetLengthSid(sid));
}

// A window of this program that runs for this user in this session.
bool IsOurKin(HWND window) {
  wchar_t className[64] = {};
  if (!GetClassNameW(window, className, static_cast<int>(std::size(className))) ||
      lstrcmpW(className, kMainWindowClass) != 0) {
    return false;
  }
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  DWORD theirSession = 0, ourSession = 0;
  if (pid == GetCurrentProcessId() || !ProcessIdToSessionId(pid, &theirSession) ||
      !ProcessIdToSessionId(GetCurrentProcessId(), &ourSession) || theirSession != ourSession) {
    return false;
  }
  const std::vector<BYTE> theirs = UserOf(pid), ours = UserOf(GetCurrentProcessId());
  return !ours.empty() && theirs == ours;
}

BOOL CALLBACK CollectKin(HWND window, LPARAM list) {
  if (IsOurKin(window)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

}  // namespace

GatheringTurn::GatheringTurn() {
  // Local: the session's own; another session's copies gather among themselves.
  mutex_ = CreateMutexW(nullptr, FALSE, L"Local\\vossbar gathering");
  if (!mutex_) return;
  const DWORD waited = WaitForSingleObject(mutex_, kTurnMs);
  owned_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

void GatheringTurn::Release() {
  if (owned_) ReleaseMutex(mutex_);
  owned_ = false;
  if (mutex_) CloseHandle(mutex_);
  mutex_ = nullptr;
}

bool HandToGatheringWindow(const std::vector<std::wstring>& paths) {
  std::wstring payload;
  for (const std::wstring& path : paths) payload += path + L'\0';
  COPYDATASTRUCT data = {kHandOverTag, static_cast<DWORD>(payload.size() * sizeof(wchar_t)),
                         payload.data()};
  if (data.cbData > kMostHandOverBytes) return false;
  std::vector<HWND> kin;
  // EnumWindows lists the windows of this thread's desktop only.
  EnumWindows(CollectKin, reinterpret_cast<LPARAM>(&kin));
  for (HWND window : kin) {
    DWORD_PTR taken = FALSE;
    if (SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                            SMTO_ABORTIFHUNG | SMTO_BLOCK, kAnswerMs, &taken) &&
        taken == TRUE) {
      return true;
    }
  }
  return false;
}

std::optional<std::vector<std::wstring>> HandedOverPaths(const COPYDATASTRUCT& data) {
  if (data.dwData != kHandOverTag || !data.lpData || data.cbData == 0 ||
      data.cbData > kMostHandOverBytes || data.cbData % sizeof(wchar_t) != 0) {
    return std::nullopt;
  }
  const std::wstring_view payload(static_cast<const wchar_t*>(data.lpData),
                                  data.cbData / sizeof(wchar_t));
  if (payload.back() != L'\0') return std::nullopt;
  std::vector<std::wstring> paths;
  for (std::size_t start = 0; start < payload.size();) {
    const std::size_t end = payload.find(L'\0', start);
    if (std::optional<std::wstring> path = HandedPath(std::wstring(payload.substr(start, end - start)))) {
      paths.push_back(std::move(*path));
    }
    start = end + 1;
  }
  return paths;
}

}  // namespace vossbar
