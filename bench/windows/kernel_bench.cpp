// The cipher kernels as the shipped 32-bit program runs them: DES on one thread and on every
// core (the program's Win32 runner), and RC4, on 1 MiB and 256 MiB, timed with
// QueryPerformanceCounter. Prints MB/s (10^6 bytes of input per second) and the ratios;
// asserts nothing. Usage: windows_kernel_bench [seconds per figure, default 1].
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bench/random_bytes.h"
#include "cipher/data_cipher.h"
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

}  // namespace
}  // namespace vossbar

int main(int argc, char** argv) {
  using namespace vossbar;
  const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
  const Win32ThreadRunner cores;
  const double workers = static_cast<double>(cores.Workers());
  std::printf("32-bit Windows build; %g worker threads (one per core as GetSystemInfo counts "
              "them, at most %u); MB/s, best of the calls\n",
              workers, static_cast<unsigned>(Win32ThreadRunner::kMaxWorkers));
  std::printf("%-8s %-8s %12s %12s %12s %10s %10s\n", "size", "op", "DES 1 thr", "DES all thr",
              "RC4", "all/one", "all/(n*one)");
  for (std::size_t mib : {1u, 256u}) {
    for (bool encrypt : {true, false}) {
      const std::size_t n = mib << 20;
      const double one = Measure(encrypt, Des, SerialRunner(), n, seconds);
      const double all = Measure(encrypt, Des, cores, n, seconds);
      const double rc4 = Measure(encrypt, Rc4, SerialRunner(), n, seconds);
      std::printf("%4u MiB %-8s %12.1f %12.1f %12.1f %10.2f %10.2f\n", static_cast<unsigned>(mib),
                  encrypt ? "encrypt" : "decrypt", one, all, rc4, all / one,
                  all / (workers * one));
      std::fflush(stdout);
    }
  }
  return 0;
}
