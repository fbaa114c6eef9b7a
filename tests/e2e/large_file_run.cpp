// The real program encrypts and decrypts a file of exactly 2^30 bytes (the largest it takes)
// by both methods, and the decrypted file is the input again. The input's pieces all differ,
// so that a piece written at the wrong place shows. Prints the wall time of each job and the
// program's peak memory as the system counts it, next to the same figures for a 1 KiB file
// (figures only: the limits are the benchmark's). It runs with the Windows tests; by hand:
//   scripts/lib/wine-run <build root>/wintests/tests/e2e/large_file_run.exe
#include <windows.h>
#include <psapi.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "resources/texts.h"
#include "tests/support/app_driver.h"

namespace vt = vossbar::testing;

namespace {

constexpr std::uint64_t kLargeSize = std::uint64_t{1} << 30;
constexpr DWORD kPiece = 16u << 20;

bool WritePatternFile(const std::wstring& path, std::uint64_t size) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::vector<std::uint32_t> piece(kPiece / 4);
  std::uint32_t x = 2463534242u;
  bool ok = true;
  for (std::uint64_t done = 0; ok && done < size; done += kPiece) {
    for (auto& word : piece) x ^= x << 13, x ^= x >> 17, x ^= x << 5, word = x;
    const DWORD n = static_cast<DWORD>(size - done < kPiece ? size - done : kPiece);
    DWORD written = 0;
    ok = WriteFile(file, piece.data(), n, &written, nullptr) && written == n;
  }
  CloseHandle(file);
  return ok;
}

bool SameContent(const std::wstring& a, const std::wstring& b) {
  HANDLE fa = CreateFileW(a.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE fb = CreateFileW(b.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  bool same = fa != INVALID_HANDLE_VALUE && fb != INVALID_HANDLE_VALUE;
  std::vector<char> pa(kPiece), pb(kPiece);
  while (same) {
    DWORD na = 0, nb = 0;
    same = ReadFile(fa, pa.data(), kPiece, &na, nullptr) && ReadFile(fb, pb.data(), kPiece, &nb, nullptr) &&
           na == nb && memcmp(pa.data(), pb.data(), na) == 0;
    if (na == 0) break;
  }
  if (fa != INVALID_HANDLE_VALUE) CloseHandle(fa);
  if (fb != INVALID_HANDLE_VALUE) CloseHandle(fb);
  return same;
}

// Runs one command-line job of the program and prints its figures; true on success.
bool Job(const char* label, const std::wstring& args) {
  const DWORD start = GetTickCount();
  vt::AppProcess app = vt::StartApp(VOSSBAR_EXE, args, {{L"VOSSBAR_PASSWORD", L"大文件 密码"}});
  if (!app.started()) return std::printf("%s: could not start the program\n", label), false;
  vt::MessageBoxInfo box = vt::WaitForMessageBox(app.pid(), vt::ScaledMs(30 * 60 * 1000));
  const DWORD seconds100 = (GetTickCount() - start) / 10;
  // A thread that did not take messages for seconds counts as hung for a while, and reading
  // its windows' texts fails until it has caught up: read again.
  if (box.window) {
    vt::PollUntil(vt::kWaitMs, [&] { return !(box.text = vt::MessageBoxText(box.window)).empty(); },
                  100);
  }
  PROCESS_MEMORY_COUNTERS memory = {};
  memory.cb = sizeof memory;
  const bool measured = GetProcessMemoryInfo(app.handle(), &memory, sizeof memory);
  if (box.window) vt::AnswerMessageBox(box.window);
  DWORD exitCode = 255;
  app.WaitForExit(vt::kWaitMs, &exitCode);
  const bool success = box.text.rfind(vossbar::texts::kEncryptSucceeded, 0) == 0 ||
                       box.text.rfind(vossbar::texts::kDecryptSucceeded, 0) == 0;
  std::printf("%-12s %4lu.%02lu s to the message box, exit code %lu, %s\n", label, seconds100 / 100,
              seconds100 % 100, exitCode, success ? "success text" : "NO success text");
  if (!success) {
    std::printf("%-12s the message box said: %ls\n", "", box.text.c_str());
  }
  if (measured) {
    std::printf("%-12s peak working set %7.1f MiB, peak pagefile (private) %7.1f MiB\n", "",
                memory.PeakWorkingSetSize / 1048576.0, memory.PeakPagefileUsage / 1048576.0);
  } else {
    std::printf("%-12s peak memory not available (error %lu)\n", "", GetLastError());
  }
  return success && exitCode == 0;
}

std::wstring Q(const std::wstring& path) { return L"\"" + path + L"\""; }

}  // namespace

int main() {
  vt::TempFolder folder(L"vossbar-large");
  const std::wstring small = folder / L"small.bin", large = folder / L"large.bin";
  const std::wstring encrypted = folder / L"large.vsb", back = folder / L"large.back";
  if (!WritePatternFile(small, 1024) || !WritePatternFile(large, kLargeSize)) {
    std::printf("could not write the input files\n");
    return 1;
  }
  std::printf("input: %llu bytes\n", static_cast<unsigned long long>(kLargeSize));
  bool ok = true;
  for (const wchar_t* method : {L"des", L"rc4"}) {
    const std::string m(method, method + 3);
    ok &= Job(("1 KiB enc " + m).c_str(), L"enc " + Q(small) + L" " + Q(encrypted) + L" " + method);
    ok &= Job(("1 GiB enc " + m).c_str(), L"enc " + Q(large) + L" " + Q(encrypted) + L" " + method);
    ok &= Job(("1 GiB dec " + m).c_str(), L"dec " + Q(encrypted) + L" " + Q(back) + L" " + method);
    const bool same = SameContent(large, back);
    std::printf("1 GiB %s round trip: %s\n", m.c_str(), same ? "identical" : "DIFFERENT");
    ok &= same;
    DeleteFileW(encrypted.c_str());
    DeleteFileW(back.c_str());
  }
  return ok ? 0 : 1;
}
