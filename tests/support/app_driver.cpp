#include "tests/support/app_driver.h"

#include <tlhelp32.h>

#include <algorithm>
#include <map>
#include <vector>

namespace vossbar::testing {
namespace {

bool Matches(const wchar_t* wanted, const std::wstring& actual) {
  return wanted == nullptr || actual == wanted;
}

// The current environment with `changes` applied, as a CreateProcessW block.
std::wstring EnvironmentBlock(const EnvVars& changes) {
  // Windows sorts environment variables without regard to case.
  auto lessNoCase = [](const std::wstring& a, const std::wstring& b) {
    return _wcsicmp(a.c_str(), b.c_str()) < 0;
  };
  std::map<std::wstring, std::wstring, decltype(lessNoCase)> vars(lessNoCase);
  if (wchar_t* block = GetEnvironmentStringsW()) {
    for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
      std::wstring entry(p);
      const size_t eq = entry.find(L'=', 1);
      if (eq != std::wstring::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    FreeEnvironmentStringsW(block);
  }
  for (const auto& [name, value] : changes) {
    if (value.empty()) vars.erase(name);
    else vars[name] = value;
  }
  std::wstring result;
  for (const auto& [name, value] : vars) result += name + L"=" + value + L'\0';
  result += L'\0';
  return result;
}

struct TopWindowQuery {
  DWORD pid;
  const wchar_t* className;
  const wchar_t* caption;
  HWND found = nullptr;
};

BOOL CALLBACK MatchTopWindow(HWND window, LPARAM param) {
  auto* query = reinterpret_cast<TopWindowQuery*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != query->pid || !IsWindowVisible(window)) return TRUE;
  if (!Matches(query->className, ClassName(window))) return TRUE;
  if (!Matches(query->caption, Caption(window))) return TRUE;
  query->found = window;
  return FALSE;
}

struct ChildQuery {
  const wchar_t* className;
  const wchar_t* caption;
  HWND found = nullptr;
};

BOOL CALLBACK MatchChild(HWND window, LPARAM param) {
  auto* query = reinterpret_cast<ChildQuery*>(param);
  if (Matches(query->className, ClassName(window)) && Matches(query->caption, WindowText(window))) {
    query->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

AppProcess& AppProcess::operator=(AppProcess&& other) noexcept {
  if (this != &other) {
    this->~AppProcess();
    process_ = std::exchange(other.process_, nullptr);
    thread_ = std::exchange(other.thread_, nullptr);
    pid_ = std::exchange(other.pid_, 0);
    firstThreadId_ = std::exchange(other.firstThreadId_, 0);
  }
  return *this;
}

AppProcess::~AppProcess() {
  if (process_) {
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) Kill();
    CloseHandle(process_);
  }
  if (thread_) CloseHandle(thread_);
  process_ = thread_ = nullptr;
}

bool AppProcess::WaitForExit(DWORD timeoutMs, DWORD* exitCode) {
  if (!process_ || WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0) return false;
  if (exitCode) GetExitCodeProcess(process_, exitCode);
  return true;
}

void AppProcess::Kill() {
  if (!process_) return;
  TerminateProcess(process_, 255);
  WaitForSingleObject(process_, kWaitMs);
}

AppProcess StartApp(const std::wstring& exe, const std::wstring& args, const EnvVars& env,
                    const std::wstring& cwd, DWORD_PTR processors) {
  std::wstring commandLine = L"\"" + exe + L"\"";
  if (!args.empty()) commandLine += L" " + args;
  std::wstring environment = EnvironmentBlock(env);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  const DWORD suspended = processors ? CREATE_SUSPENDED : 0;
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                      CREATE_UNICODE_ENVIRONMENT | suspended, environment.data(),
                      cwd.empty() ? nullptr : cwd.c_str(), &startup, &info)) {
    return {};
  }
  if (processors) {
    // Before its first thread runs, so that every thread it starts inherits the mask.
    const bool held = SetProcessAffinityMask(info.hProcess, processors) != FALSE;
    ResumeThread(info.hThread);
    if (!held) {
      AppProcess(info.hProcess, info.hThread, info.dwProcessId, info.dwThreadId).Kill();
      return {};
    }
  }
  WaitForInputIdle(info.hProcess, kWaitMs);
  return AppProcess(info.hProcess, info.hThread, info.dwProcessId, info.dwThreadId);
}

// The threads of process `pid` now, each as its id.
template <typename Each>
void ForEachThreadOf(DWORD pid, Each each) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == pid) each(entry.th32ThreadID);
  }
  CloseHandle(snapshot);
}

JobThreads::JobThreads(const AppProcess& app) : pid_(app.pid()) {
  ForEachThreadOf(pid_, [&](DWORD id) { others_.push_back(id); });
}

JobThreads JobThreads::OfCommandLineJob(const AppProcess& app) {
  return JobThreads(app.pid(), {app.firstThreadId()});
}

bool JobThreads::Hold() {
  if (!PollUntil(kWaitMs, [&] { return HoldTheRest() > 0 || !held_.empty(); }, 1)) return false;
  // A thread may have started another while it was being stopped: until a look finds none.
  while (HoldTheRest() > 0) continue;
  return true;
}

std::size_t JobThreads::HoldTheRest() {
  std::size_t stopped = 0;
  ForEachThreadOf(pid_, [&](DWORD id) {
    if (std::find(others_.begin(), others_.end(), id) != others_.end()) return;
    if (std::any_of(held_.begin(), held_.end(), [&](const auto& h) { return h.first == id; })) {
      return;
    }
    HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, id);
    if (!thread) return;  // ended meanwhile
    if (SuspendThread(thread) == static_cast<DWORD>(-1)) {
      CloseHandle(thread);
      return;
    }
    // SuspendThread only asks; reading the thread's registers waits until it has stopped.
    CONTEXT context = {};
    context.ContextFlags = CONTEXT_CONTROL;
    GetThreadContext(thread, &context);
    held_.emplace_back(id, thread);
    ++stopped;
  });
  return stopped;
}

void JobThreads::Release() {
  for (const auto& [id, thread] : held_) {
    ResumeThread(thread);
    CloseHandle(thread);
  }
  held_.clear();
}

HWND WaitForTopWindow(DWORD pid, const wchar_t* className, const wchar_t* caption,
                      DWORD timeoutMs) {
  TopWindowQuery query{pid, className, caption};
  PollUntil(timeoutMs, [&] {
    EnumWindows(MatchTopWindow, reinterpret_cast<LPARAM>(&query));
    return query.found != nullptr;
  });
  return query.found;
}

bool WaitForWindowGone(HWND window, DWORD timeoutMs) {
  return PollUntil(timeoutMs, [&] { return !IsWindow(window); });
}

bool WaitForWindowThread(HWND window) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kWaitMs, &result) != 0;
}

bool WaitForPostedMessages(HWND window) {
  return WaitForWindowThread(window) && WaitForWindowThread(window);
}

HWND FindChild(HWND parent, const wchar_t* className, const wchar_t* caption) {
  ChildQuery query{className, caption};
  EnumChildWindows(parent, MatchChild, reinterpret_cast<LPARAM>(&query));
  return query.found;
}

std::wstring WindowText(HWND window) {
  // WM_GETTEXT is marshalled across processes; GetWindowTextW would not read another
  // process's edit box. The two messages share one deadline.
  const DWORD start = GetTickCount();
  auto left = [&] {
    const DWORD spent = GetTickCount() - start;
    return spent < kWaitMs ? kWaitMs - spent : 1;
  };
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, left(), &length)) {
    return {};
  }
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                           SMTO_NORMAL, left(), &copied)) {
    return {};
  }
  text.resize(copied);
  return text;
}

std::wstring Caption(HWND window) {
  wchar_t caption[512] = {};
  GetWindowTextW(window, caption, 512);
  return caption;
}

std::wstring ClassName(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

std::wstring MessageBoxText(HWND box) {
  HWND text = GetDlgItem(box, 0xFFFF);
  return text ? WindowText(text) : std::wstring();
}

MessageBoxInfo WaitForMessageBox(DWORD pid, DWORD timeoutMs) {
  MessageBoxInfo info;
  PollUntil(timeoutMs, [&] {
    HWND box = WaitForTopWindow(pid, L"#32770", nullptr, 0);
    if (!box || !GetDlgItem(box, 0xFFFF)) return false;
    info = {box, Caption(box), MessageBoxText(box)};
    // A box that is still being filled in reads as empty for a moment.
    return !info.text.empty();
  });
  return info;
}

bool PressButton(HWND window, const wchar_t* caption) {
  HWND button = FindChild(window, L"Button", caption);
  if (!button) return false;
  PostMessageW(button, BM_CLICK, 0, 0);
  return true;
}

void AnswerMessageBox(HWND box, int buttonId) {
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, buttonId)));
}

void SetControlText(HWND control, const std::wstring& text) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                      SMTO_NORMAL, kWaitMs, &result);
}

namespace {

bool PutOnClipboard(const std::wstring& text) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  bool placed = false;
  if (void* locked = memory ? GlobalLock(memory) : nullptr) {
    memcpy(locked, text.c_str(), bytes);
    GlobalUnlock(memory);
    placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  }
  if (!placed && memory) GlobalFree(memory);
  CloseClipboard();
  return placed;
}

}  // namespace

void PasteText(HWND control, const std::wstring& text) {
  if (!PutOnClipboard(text)) return;
  DWORD_PTR result = 0;
  SendMessageTimeoutW(control, EM_SETSEL, 0, -1, SMTO_NORMAL, kWaitMs, &result);
  SendMessageTimeoutW(control, WM_PASTE, 0, 0, SMTO_NORMAL, kWaitMs, &result);
}

std::string ReadFileBytes(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char chunk[65536];
  DWORD got = 0;
  while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
  CloseHandle(file);
  return bytes;
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

bool FileExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool WriteLargeFile(const std::wstring& path, unsigned long long size) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  static const char kMark[] = "large file mark";
  DWORD written = 0;
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  LARGE_INTEGER tail;
  tail.QuadPart = end.QuadPart - static_cast<LONGLONG>(sizeof kMark);
  const bool ok = size >= 2 * sizeof kMark &&
                  WriteFile(file, kMark, sizeof kMark, &written, nullptr) &&
                  SetFilePointerEx(file, tail, nullptr, FILE_BEGIN) &&
                  WriteFile(file, kMark, sizeof kMark, &written, nullptr) &&
                  SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  CloseHandle(file);
  return ok;
}

unsigned long long FileDigest(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  unsigned long long hash = 14695981039346656037ull;
  unsigned long long size = 0;
  std::vector<unsigned char> piece(1 << 20);
  DWORD read = 0;
  while (ReadFile(file, piece.data(), static_cast<DWORD>(piece.size()), &read, nullptr) && read) {
    size += read;
    for (DWORD i = 0; i < read; ++i) hash = (hash ^ piece[i]) * 1099511628211ull;
  }
  CloseHandle(file);
  return hash ^ (size * 0x9E3779B97F4A7C15ull);
}

TempFolder::TempFolder(const std::wstring& prefix) {
  wchar_t base[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, base);
  for (unsigned attempt = GetTickCount() ^ GetCurrentProcessId();; ++attempt) {
    std::wstring candidate = std::wstring(base) + prefix + L"-" + std::to_wstring(attempt);
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      path_ = candidate;
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) return;
  }
}

std::vector<std::wstring> TempFolder::Names() const {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW((path_ + L"\\*").c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search, &data));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

TempFolder::~TempFolder() {
  if (path_.empty()) return;
  for (const std::wstring& name : Names()) {
    const std::wstring full = *this / name;
    SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!DeleteFileW(full.c_str())) RemoveDirectoryW(full.c_str());
  }
  RemoveDirectoryW(path_.c_str());
}

}  // namespace vossbar::testing
