// The kernels the streamed job runs on each piece, on one thread: each DES kernel alone (also
// on the short runs around their switch-over) and as CryptBlocks chooses, and RC4, beside
// OpenSSL's DES-ECB and RC4 (legacy provider, one thread), in the same binary on the same
// sizes; after the table, the ratios that matter. Run by scripts/bench; the column MB=…/s is
// 10^6 bytes of input per second. Whole jobs (threads, files) are bench/jobs.sh's.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "bench/random_bytes.h"
#include "cipher/data_cipher.h"
#include "cipher/des.h"
#include "cipher/rc4.h"
#include "tests/cipher/des_kernel.h"

namespace vossbar {
namespace {

constexpr std::int64_t kMiB = 1 << 20;
const ByteString kPassword = {'p', 'a', 's', 's', 'w', 'o', 'r', 'd'};

void CountBytes(benchmark::State& state, std::size_t bytesPerIteration) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytesPerIteration));
  state.counters["MB"] = benchmark::Counter(static_cast<double>(bytesPerIteration) / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}

// RC4 in place over the whole buffer, key set up once outside the loop, as the job's pass
// runs it over its pieces.
void Rc4Bench(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  ByteString buffer = RandomBytes(n);
  rc4::State rc4;
  rc4::KeySetup(rc4, kPassword.data(), kPassword.size());
  for (auto _ : state) {
    rc4::Stream(rc4, buffer.data(), n);
    benchmark::DoNotOptimize(buffer.data());
  }
  CountBytes(state, n);
}

// OpenSSL's cipher in place over the whole buffer, key set up once outside the loop.
void OpenSslBench(benchmark::State& state, const char* cipherName) {
  OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
  OSSL_PROVIDER* defaults = OSSL_PROVIDER_load(nullptr, "default");
  EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, cipherName, nullptr);
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  const auto n = static_cast<std::size_t>(state.range(0)) / 8 * 8;
  ByteString buffer = RandomBytes(n);
  if (cipher == nullptr || context == nullptr ||
      EVP_EncryptInit_ex2(context, cipher, nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_set_key_length(context, static_cast<int>(kPassword.size())) != 1 ||
      EVP_CIPHER_CTX_set_padding(context, 0) != 1 ||
      EVP_EncryptInit_ex2(context, nullptr, kPassword.data(), nullptr, nullptr) != 1) {
    state.SkipWithError("OpenSSL cipher not available (legacy provider?)");
  } else {
    for (auto _ : state) {
      int written = 0;
      EVP_EncryptUpdate(context, buffer.data(), &written, buffer.data(), static_cast<int>(n));
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  CountBytes(state, n);
  EVP_CIPHER_CTX_free(context);
  EVP_CIPHER_free(cipher);
  OSSL_PROVIDER_unload(defaults);
  OSSL_PROVIDER_unload(legacy);
}

using test::Kernel;

// One DES kernel alone, or CryptBlocks choosing by length (one thread, in place, key
// schedule made once), as OpenSslBench measures OpenSSL's.
void KernelBench(benchmark::State& state, Kernel kernel) {
  const auto n = static_cast<std::size_t>(state.range(0)) / des::kBlockSize * des::kBlockSize;
  if (kernel == Kernel::Bitsliced && !des::detail::BitslicedAvailable()) {
    state.SkipWithError("no SSE2 here");
    return;
  }
  const des::KeySchedule schedule =
      des::MakeKeySchedule({1, 3, 5, 7, 9, 11, 13, 15}, des::Direction::Encrypt);
  ByteString buffer = RandomBytes(n);
  for (auto _ : state) {
    test::CryptBy(kernel, schedule, buffer.data(), n / des::kBlockSize);
    benchmark::DoNotOptimize(buffer.data());
  }
  CountBytes(state, n);
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"bytes"})->Arg(kMiB)->Arg(256 * kMiB)->Unit(benchmark::kMillisecond);
}

// Short runs around the switch-over between the kernels (des::detail::kBitslicedMinBlocks).
void ShortRuns(benchmark::internal::Benchmark* b) {
  b->ArgNames({"bytes"});
  for (std::int64_t blocks : {16, 24, 32, 40, 48, 64, 128}) b->Arg(blocks * 8);
}

BENCHMARK_CAPTURE(KernelBench, table, Kernel::Table)->Apply(Sizes);
BENCHMARK_CAPTURE(KernelBench, bitsliced, Kernel::Bitsliced)->Apply(Sizes);
BENCHMARK_CAPTURE(KernelBench, auto, Kernel::Auto)->Apply(Sizes);
BENCHMARK_CAPTURE(KernelBench, table, Kernel::Table)->Apply(ShortRuns);
BENCHMARK_CAPTURE(KernelBench, bitsliced, Kernel::Bitsliced)->Apply(ShortRuns);
BENCHMARK_CAPTURE(OpenSslBench, des_ecb, "DES-ECB")->Apply(Sizes);
BENCHMARK(Rc4Bench)->Apply(Sizes);
BENCHMARK_CAPTURE(OpenSslBench, rc4, "RC4")->Apply(Sizes);

// The console table, then the ratios between its rows.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto rate = run.counters.find("bytes_per_second");
      if (!run.error_occurred && rate != run.counters.end()) {
        rates_[run.benchmark_name()] = rate->second.value / 1e6;
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nRatios (MB/s over MB/s), one thread:\n");
    for (const char* size : {"1048576", "268435456"}) {
      const std::string s = size;
      const std::string table = "KernelBench/table/bytes:" + s;
      const std::string sliced = "KernelBench/bitsliced/bytes:" + s;
      const std::string chosen = "KernelBench/auto/bytes:" + s;
      const std::string ssl = "OpenSslBench/des_ecb/bytes:" + s;
      Ratio("DES as CryptBlocks chooses / OpenSSL DES-ECB", s, chosen, ssl);
      Ratio("bitsliced / OpenSSL DES-ECB", s, sliced, ssl);
      Ratio("bitsliced / table kernel", s, sliced, table);
      Ratio("table kernel / OpenSSL DES-ECB", s, table, ssl);
      Ratio("RC4 / OpenSSL RC4", s, "Rc4Bench/bytes:" + s, "OpenSslBench/rc4/bytes:" + s);
    }
  }

 private:
  void Ratio(const char* what, const std::string& size, const std::string& a, const std::string& b) {
    const auto x = rates_.find(a), y = rates_.find(b);
    if (x == rates_.end() || y == rates_.end()) return;
    std::printf("  %4lld MiB  %-46s %6.2f   (%.1f / %.1f)\n", std::stoll(size) / kMiB, what,
                x->second / y->second, x->second, y->second);
  }

  std::map<std::string, double> rates_;
};

}  // namespace
}  // namespace vossbar

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  vossbar::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
