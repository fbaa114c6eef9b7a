// The cipher as the shipped 32-bit program runs it, timed with QueryPerformanceCounter:
// each DES kernel (table, bitsliced) and RC4 on one thread over a buffer in place, as the
// job's pass runs them on each piece, and the streamed job itself (CarryOutFileJob on a file
// in the temporary folder: reads, DES on its threads or RC4, writes, flush, replace), on
// 1 MiB and 256 MiB. Prints MB/s (10^6 bytes of input per second) and the ratios; asserts
// nothing.
// Usage: windows_kernel_bench [seconds per figure, default 1] [OpenSSL DES-ECB MB/s]; the
// second, measured by the caller on the host in the same run (no 32-bit OpenSSL here), adds
// the bitsliced kernel over OpenSSL.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "bench/random_bytes.h"
#include "cipher/des.h"
#include "cipher/rc4.h"
#include "jobs/file_job.h"
#include "jobs/thread_runner.h"
#include "tests/cipher/des_kernel.h"
#include "win32/late_bound_calls.h"

namespace vossbar {
namespace {

const ByteString kPassword = {'p', 'a', 's', 's', 'w', 'o', 'r', 'd'};

double Now() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / frequency;
}

// The best MB/s of `n` bytes over repeated calls of `run`, for at least `seconds` and at
// least three calls.
template <typename Run>
double Best(std::size_t n, double seconds, Run run) {
  double best = 0;
  const double end = Now() + seconds;
  for (int calls = 0; calls < 3 || Now() < end; ++calls) {
    const double start = Now();
    run();
    best = std::max(best, static_cast<double>(n) / (Now() - start) / 1e6);
  }
  return best;
}

// One kernel on one thread over a buffer in place; RC4 with `des` not given.
double MeasureKernel(std::optional<test::Kernel> des, std::size_t n, double seconds) {
  ByteString buffer = RandomBytes(n);
  const des::KeySchedule schedule =
      des::MakeKeySchedule({1, 3, 5, 7, 9, 11, 13, 15}, des::Direction::Encrypt);
  rc4::State state;
  rc4::KeySetup(state, kPassword.data(), kPassword.size());
  if (des == test::Kernel::Bitsliced && !des::detail::BitslicedAvailable()) return 0;
  return Best(n, seconds, [&] {
    if (des) {
      test::CryptBy(*des, schedule, buffer.data(), n / des::kBlockSize);
    } else {
      rc4::Stream(state, buffer.data(), n);
    }
  });
}

std::wstring TempPath(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  const DWORD length = GetTempPathW(MAX_PATH, folder);
  return std::wstring(folder, length) + name;
}

bool WriteInput(const std::wstring& path, const ByteString& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                            nullptr) && written == bytes.size();
  CloseHandle(file);
  return ok;
}

// The streamed job over a file of `n` bytes (its DES file, to decrypt by DES), as the
// window and the command line run it.
double MeasureJob(JobAction action, CipherMethod method, std::size_t n, double seconds) {
  const std::wstring plain = TempPath(L"vossbar-bench.in");
  const std::wstring cipher = TempPath(L"vossbar-bench.vsb");
  const std::wstring back = TempPath(L"vossbar-bench.out");
  if (!WriteInput(plain, RandomBytes(n))) return 0;
  const FileJob encrypt{JobAction::Encrypt, plain, cipher, method, L"password"};
  const FileJob decrypt{JobAction::Decrypt, cipher, back, method, L"password"};
  if (action == JobAction::Decrypt && !CarryOutFileJob(encrypt).written()) return 0;
  const FileJob& job = action == JobAction::Encrypt ? encrypt : decrypt;
  bool written = true;
  const double rate = Best(n, seconds, [&] { written = CarryOutFileJob(job).written() && written; });
  DeleteFileW(plain.c_str());
  DeleteFileW(cipher.c_str());
  DeleteFileW(back.c_str());
  return written ? rate : 0;
}

}  // namespace
}  // namespace vossbar

int main(int argc, char** argv) {
  using namespace vossbar;
  if (BindLateBoundCalls(CallerMode::AnyMode)) return 1;
  const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
  const double openssl = argc > 2 ? std::atof(argv[2]) : 0.0;
  const Win32ThreadRunner cores;
  std::printf("32-bit Windows build; %u processors for the job's threads (at most %u); bitsliced "
              "kernel %s; MB/s, best of the calls\n",
              static_cast<unsigned>(cores.Workers()),
              static_cast<unsigned>(Win32ThreadRunner::kMaxWorkers),
              des::detail::BitslicedAvailable() ? "available" : "NOT available (no SSE2)");
  std::printf("%-8s %12s %12s %12s %9s | %-8s %12s %12s\n", "size", "table 1 thr", "sliced 1 thr",
              "RC4 1 thr", "sl/table", "job", "DES", "RC4");
  for (std::size_t mib : {1u, 256u}) {
    const std::size_t n = mib << 20;
    const double table = MeasureKernel(test::Kernel::Table, n, seconds);
    const double sliced = MeasureKernel(test::Kernel::Bitsliced, n, seconds);
    const double rc4 = MeasureKernel(std::nullopt, n, seconds);
    for (const JobAction action : {JobAction::Encrypt, JobAction::Decrypt}) {
      const double des = MeasureJob(action, CipherMethod::Des, n, seconds);
      const double rc4Job = MeasureJob(action, CipherMethod::Rc4, n, seconds);
      if (action == JobAction::Encrypt) {
        std::printf("%4u MiB %12.1f %12.1f %12.1f %9.2f | ", static_cast<unsigned>(mib), table,
                    sliced, rc4, sliced / table);
      } else {
        std::printf("%57s | ", "");
      }
      std::printf("%-8s %12.1f %12.1f\n", action == JobAction::Encrypt ? "encrypt" : "decrypt",
                  des, rc4Job);
    }
    if (openssl > 0) {
      std::printf("%9s bitsliced / OpenSSL DES-ECB (host, %.1f MB/s): %.2f\n", "", openssl,
                  sliced / openssl);
    }
    std::fflush(stdout);
  }
  return 0;
}
