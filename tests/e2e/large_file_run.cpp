// The real program at the sizes its formats bound. First a file of 2^30 bytes by both
// methods, there and back, the decrypted file the input again; the input's pieces all differ,
// so that a piece written at the wrong place shows. Then the largest DES input (2^31 - 1
// bytes) there and back, and an RC4 file of 5 GiB, each a sparse input with pattern bytes in
// a few windows (its start, around 2^31 and 2^32, its end): the output is compared there with
// the reference cipher (DES block by block, RC4 by the key stream from the start), and has the
// format's size. Prints the wall time of each job and the program's peak memory as the system
// counts it, next to the same figures for a 1 KiB file (figures only: the limits are the
// benchmark's). The bound sizes need some 6 GiB free in the temporary folder and are skipped,
// with a message, on a disk that has less. It runs with the Windows tests; by hand:
//   scripts/lib/wine-run <build root>/wintests/tests/e2e/large_file_run.exe
#include <windows.h>
#include <psapi.h>
#include <winioctl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cipher/des.h"
#include "cipher/des_frame.h"
#include "cipher/rc4.h"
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

constexpr wchar_t kPassword[] = L"大文件 密码";
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

using Bytes = std::vector<std::uint8_t>;

// A stretch of a file: where the pattern goes and where the output is compared.
struct Window {
  std::uint64_t offset;
  std::size_t size;
};

bool ReadAt(HANDLE file, std::uint64_t offset, std::uint8_t* into, std::size_t size) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  DWORD got = 0;
  return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
         ReadFile(file, into, static_cast<DWORD>(size), &got, nullptr) && got == size;
}

// The bytes [offset, offset + size) of the file at `path`; empty when it has not that many.
Bytes ReadRange(const std::wstring& path, std::uint64_t offset, std::size_t size) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  Bytes bytes(size);
  const bool ok = file != INVALID_HANDLE_VALUE && ReadAt(file, offset, bytes.data(), size);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return ok ? bytes : Bytes{};
}

std::uint64_t SizeOf(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

// A sparse file of `size` bytes, zero but for pattern bytes in `windows`.
bool WriteSparseWithWindows(const std::wstring& path, std::uint64_t size,
                            const std::vector<Window>& windows) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD ignored = 0;
  DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  bool ok = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  std::uint32_t x = 88172645u;
  for (const Window& window : windows) {
    Bytes pattern(window.size);
    for (auto& byte : pattern) x ^= x << 13, x ^= x >> 17, x ^= x << 5, byte = static_cast<std::uint8_t>(x);
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(window.offset);
    DWORD written = 0;
    ok = ok && SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
         WriteFile(file, pattern.data(), static_cast<DWORD>(pattern.size()), &written, nullptr) &&
         written == pattern.size();
  }
  CloseHandle(file);
  return ok;
}

Bytes PasswordBytes() {
  char gbk[64] = {};
  const int n = WideCharToMultiByte(936, 0, kPassword, -1, gbk, sizeof gbk, nullptr, nullptr);
  return Bytes(gbk, gbk + (n > 0 ? n - 1 : 0));
}

// Whether the DES file `encrypted` of the `n` bytes of `input` holds, in the blocks that
// cover each window of the data, those of the frame enciphered block by block (ECB): the
// length field, the data read from the input, the zero fill.
bool DesBlocksMatch(const std::wstring& input, std::size_t n, const std::wstring& encrypted,
                    const std::vector<Window>& windows) {
  const vossbar::des::KeySchedule schedule = vossbar::DesKeySchedule(PasswordBytes(), vossbar::des::Direction::Encrypt);
  const std::uint64_t frameLength = vossbar::DesFrameLength(n);
  for (const Window& window : windows) {
    // Data byte i is frame byte 4 + i.
    const std::uint64_t begin = (window.offset + 4) / 8 * 8;
    const std::uint64_t end = std::min<std::uint64_t>((window.offset + window.size + 4 + 7) / 8 * 8,
                                                      frameLength);
    Bytes frame(static_cast<std::size_t>(end - begin), 0);
    for (std::uint64_t f = begin; f < end; ++f) {
      if (f < 4) frame[f - begin] = static_cast<std::uint8_t>(n >> (8 * f));
    }
    const std::uint64_t dataBegin = std::max<std::uint64_t>(begin, 4) - 4;
    const std::uint64_t dataEnd = std::min<std::uint64_t>(end - 4, n);
    if (dataEnd > dataBegin) {
      const Bytes data = ReadRange(input, dataBegin, static_cast<std::size_t>(dataEnd - dataBegin));
      if (data.empty()) return false;
      std::copy(data.begin(), data.end(), frame.begin() + static_cast<std::ptrdiff_t>(dataBegin + 4 - begin));
    }
    vossbar::des::CryptBlocks(schedule, frame.data(), frame.size() / 8);
    if (ReadRange(encrypted, begin, frame.size()) != frame) {
      std::printf("  DES blocks at %llu differ from the reference\n",
                  static_cast<unsigned long long>(begin));
      return false;
    }
  }
  return true;
}

// Whether `output` holds, in each window, the input's bytes XORed with the RC4 key stream at
// that offset: the key stream made from the start, as one stream call over the whole file.
bool Rc4WindowsMatch(const std::wstring& input, const std::wstring& output,
                     std::vector<Window> windows) {
  std::sort(windows.begin(), windows.end(),
            [](const Window& a, const Window& b) { return a.offset < b.offset; });
  const Bytes key = PasswordBytes();
  vossbar::rc4::State state;
  vossbar::rc4::KeySetup(state, key.data(), key.size());
  Bytes skipped(1 << 20);
  std::uint64_t at = 0;
  for (const Window& window : windows) {
    while (at < window.offset) {
      const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(skipped.size(), window.offset - at));
      vossbar::rc4::Stream(state, skipped.data(), step);
      at += step;
    }
    Bytes expected = ReadRange(input, window.offset, window.size);
    if (expected.empty()) return false;
    vossbar::rc4::Stream(state, expected.data(), expected.size());
    at += window.size;
    if (ReadRange(output, window.offset, window.size) != expected) {
      std::printf("  RC4 bytes at %llu differ from the reference\n",
                  static_cast<unsigned long long>(window.offset));
      return false;
    }
  }
  return true;
}

// Whether `a` and `b` hold the same bytes in every window.
bool SameInWindows(const std::wstring& a, const std::wstring& b, const std::vector<Window>& windows) {
  for (const Window& window : windows) {
    const Bytes bytesA = ReadRange(a, window.offset, window.size);
    if (bytesA.empty() || bytesA != ReadRange(b, window.offset, window.size)) return false;
  }
  return true;
}

bool Sized(const char* what, const std::wstring& path, std::uint64_t size) {
  const std::uint64_t found = SizeOf(path);
  if (found == size) return true;
  std::printf("%s: %llu bytes, not %llu\n", what, static_cast<unsigned long long>(found),
              static_cast<unsigned long long>(size));
  return false;
}

// The largest DES input there and back.
bool LargestDesInput(vt::TempFolder& folder) {
  constexpr std::size_t n = vossbar::kMaxDesDataLength;
  const std::vector<Window> windows = {
      {0, 65536}, {(n / 2) - 40000, 80000}, {n - (1 << 20) - 70000, 140000}, {n - 100001, 100001}};
  const std::wstring input = folder / L"des-max.bin", encrypted = folder / L"des-max.vsb",
                     back = folder / L"des-max.back";
  if (!WriteSparseWithWindows(input, n, windows)) return std::printf("could not write the DES input\n"), false;
  bool ok = Job("2^31-1 enc des", L"enc " + Q(input) + L" " + Q(encrypted) + L" des") &&
            Sized("the DES file", encrypted, vossbar::DesFrameLength(n)) &&
            DesBlocksMatch(input, n, encrypted, windows);
  ok = ok && Job("2^31-1 dec des", L"dec " + Q(encrypted) + L" " + Q(back) + L" des") &&
       Sized("the decrypted file", back, n) && SameInWindows(input, back, windows);
  std::printf("2^31 - 1 bytes by DES, there and back: %s\n", ok ? "as the reference" : "WRONG");
  DeleteFileW(encrypted.c_str());
  DeleteFileW(back.c_str());
  DeleteFileW(input.c_str());
  return ok;
}

// An RC4 file past 4 GiB.
bool Rc4Past4GiB(vt::TempFolder& folder) {
  constexpr std::uint64_t size = 5 * kGiB;
  const std::vector<Window> windows = {{0, 65536},
                                       {(std::uint64_t{1} << 31) - 30000, 60000},
                                       {(std::uint64_t{1} << 32) - 70000, 140000},
                                       {size - 100001, 100001}};
  const std::wstring input = folder / L"rc4-5g.bin", encrypted = folder / L"rc4-5g.vsb";
  if (!WriteSparseWithWindows(input, size, windows)) return std::printf("could not write the RC4 input\n"), false;
  const bool ok = Job("5 GiB enc rc4", L"enc " + Q(input) + L" " + Q(encrypted) + L" rc4") &&
                  Sized("the RC4 file", encrypted, size) && Rc4WindowsMatch(input, encrypted, windows);
  std::printf("5 GiB by RC4: %s\n", ok ? "as the reference past 4 GiB" : "WRONG");
  DeleteFileW(encrypted.c_str());
  DeleteFileW(input.c_str());
  return ok;
}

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
  DeleteFileW(large.c_str());
  ULARGE_INTEGER free = {};
  GetDiskFreeSpaceExW(folder.path().c_str(), &free, nullptr, nullptr);
  if (free.QuadPart < 6 * kGiB) {
    std::printf("the bound sizes skipped: they need 6 GiB free in %ls, which has %llu MiB\n",
                folder.path().c_str(), static_cast<unsigned long long>(free.QuadPart >> 20));
    return ok ? 0 : 1;
  }
  ok &= LargestDesInput(folder);
  ok &= Rc4Past4GiB(folder);
  return ok ? 0 : 1;
}
