// The cipher kernels as the shipped 32-bit program runs them: DES on one thread by each
// kernel (table, bitsliced) and on every core (the program's Win32 runner, kernel as chosen
// at start), and RC4, on 1 MiB and 256 MiB, timed with QueryPerformanceCounter. Prints MB/s
// (10^6 bytes of input per second) and the ratios; asserts nothing.
// Usage: windows_kernel_bench [seconds per figure, default 1] [OpenSSL DES-ECB MB/s]; the
// second, measured by the caller on the host in the same run (no 32-bit OpenSSL here), adds
// the bitsliced kernel over OpenSSL.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bench/random_bytes.h"
#include "cipher/data_cipher.h"
#include "cipher/des.h"
#include "jobs/thread_runner.h"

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

// The best MB/s of repeated in-place calls on one buffer, as the file job makes them, over
// at least `seconds` (and at least three calls).
double Measure(bool encrypt, CipherMethod method, const BlockRangeRunner& runner,
               std::size_t n, double seconds) {
  ByteString buffer = RandomBytes(n);
  if (!encrypt) buffer = EncryptData(std::move(buffer), kPassword, method);
  const std::size_t input = buffer.size();
  double best = 0;
  const double end = Now() + seconds;
  for (int calls = 0; calls < 3 || Now() < end; ++calls) {
    const double start = Now();
    buffer = encrypt ? EncryptData(std::move(buffer), kPassword, method, runner)
                     : DecryptData(std::move(buffer), kPassword, method, runner);
    const double elapsed = Now() - start;
    if (buffer.empty()) {
      std::printf("the cipher refused its own data\n");
      std::exit(1);
    }
    best = std::max(best, static_cast<double>(n) / elapsed / 1e6);
    // Back to the same input for the next call.
    const Win32ThreadRunner cores;
    buffer = encrypt ? DecryptData(std::move(buffer), kPassword, method, cores)
                     : EncryptData(std::move(buffer), kPassword, method, cores);
    if (buffer.size() != input) std::exit(1);
  }
  return best;
}

double MeasureDesKernel(des::detail::Kernel kernel, bool encrypt, std::size_t n, double seconds) {
  des::detail::ForceKernel(kernel);
  const double rate = Measure(encrypt, Des, SerialRunner(), n, seconds);
  des::detail::ForceKernel(des::detail::Kernel::Auto);
  return rate;
}

}  // namespace
}  // namespace vossbar

int main(int argc, char** argv) {
  using namespace vossbar;
  using des::detail::Kernel;
  const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
  const double openssl = argc > 2 ? std::atof(argv[2]) : 0.0;
  const Win32ThreadRunner cores;
  const double workers = static_cast<double>(cores.Workers());
  std::printf("32-bit Windows build; %g worker threads (one per core as GetSystemInfo counts "
              "them, at most %u); bitsliced kernel %s; MB/s, best of the calls\n",
              workers, static_cast<unsigned>(Win32ThreadRunner::kMaxWorkers),
              des::detail::BitslicedAvailable() ? "available" : "NOT available (no SSE2)");
  std::printf("%-8s %-8s %12s %12s %12s %12s %9s %9s %11s\n", "size", "op", "table 1 thr",
              "sliced 1 thr", "DES all thr", "RC4", "sl/table", "all/one", "all/(n*one)");
  for (std::size_t mib : {1u, 256u}) {
    for (bool encrypt : {true, false}) {
      const std::size_t n = mib << 20;
      const double table = MeasureDesKernel(Kernel::Table, encrypt, n, seconds);
      const double sliced = MeasureDesKernel(Kernel::Bitsliced, encrypt, n, seconds);
      const double one = des::detail::BitslicedAvailable() ? sliced : table;
      const double all = Measure(encrypt, Des, cores, n, seconds);
      const double rc4 = Measure(encrypt, Rc4, SerialRunner(), n, seconds);
      std::printf("%4u MiB %-8s %12.1f %12.1f %12.1f %12.1f %9.2f %9.2f %11.2f\n",
                  static_cast<unsigned>(mib), encrypt ? "encrypt" : "decrypt", table, sliced, all,
                  rc4, sliced / table, all / one, all / (workers * one));
      if (openssl > 0) {
        std::printf("%27s bitsliced / OpenSSL DES-ECB (host, %.1f MB/s): %.2f\n", "", openssl,
                    sliced / openssl);
      }
      std::fflush(stdout);
    }
  }
  return 0;
}
