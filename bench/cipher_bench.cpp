// Our DES (one thread and one thread per core; each kernel alone on one thread, also on the
// short runs around their switch-over) and RC4 beside OpenSSL's DES-ECB and RC4 (legacy
// provider, one thread), in the same binary on the same sizes; after the table, the ratios
// that matter. Run by scripts/bench; the column MB=…/s is 10^6 bytes of input per
// second.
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
#include "cipher/std_thread_runner.h"

namespace vossbar {
namespace {

constexpr std::int64_t kMiB = 1 << 20;
const ByteString kPassword = {'p', 'a', 's', 's', 'w', 'o', 'r', 'd'};

// One worker per hardware thread, as the shipped program has one per core.
const StdThreadRunner& Cores() {
  static const StdThreadRunner cores;
  return cores;
}

const BlockRangeRunner& RunnerOf(benchmark::State& state) {
  return state.range(1) == 1 ? SerialRunner() : static_cast<const BlockRangeRunner&>(Cores());
}

void CountBytes(benchmark::State& state, std::size_t bytesPerIteration) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytesPerIteration));
  state.counters["MB"] = benchmark::Counter(static_cast<double>(bytesPerIteration) / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}

// The file job's way: the buffer is moved in and comes back with the result.
void EncryptDataBench(benchmark::State& state, CipherMethod method) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const BlockRangeRunner& runner = RunnerOf(state);
  ByteString buffer = RandomBytes(n);
  for (auto _ : state) {
    buffer = EncryptData(std::move(buffer), kPassword, method, runner);
    benchmark::DoNotOptimize(buffer.data());
    buffer.resize(n);  // the next round enciphers the first n bytes again
  }
  CountBytes(state, n);
}

void DecryptDataBench(benchmark::State& state, CipherMethod method) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const BlockRangeRunner& runner = RunnerOf(state);
  const ByteString ciphertext = EncryptData(RandomBytes(n), kPassword, method);
  ByteString buffer;
  buffer.reserve(ciphertext.size());
  for (auto _ : state) {
    state.PauseTiming();
    buffer.assign(ciphertext.begin(), ciphertext.end());
    state.ResumeTiming();
    buffer = DecryptData(std::move(buffer), kPassword, method, runner);
    if (buffer.size() != n) state.SkipWithError("DecryptData rejected its own ciphertext");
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

// One DES kernel alone (CryptBlocks, one thread, in place, key schedule made once), as
// OpenSslBench measures OpenSSL's.
void KernelBench(benchmark::State& state, des::detail::Kernel kernel) {
  const auto n = static_cast<std::size_t>(state.range(0)) / des::kBlockSize * des::kBlockSize;
  if (kernel == des::detail::Kernel::Bitsliced && !des::detail::BitslicedAvailable()) {
    state.SkipWithError("no SSE2 here");
    return;
  }
  des::detail::ForceKernel(kernel);
  const des::KeySchedule schedule =
      des::MakeKeySchedule({1, 3, 5, 7, 9, 11, 13, 15}, des::Direction::Encrypt);
  ByteString buffer = RandomBytes(n);
  for (auto _ : state) {
    des::CryptBlocks(schedule, buffer.data(), n / des::kBlockSize);
    benchmark::DoNotOptimize(buffer.data());
  }
  des::detail::ForceKernel(des::detail::Kernel::Auto);
  CountBytes(state, n);
}

// Arguments: size, threads (1: one thread, 0: one per core).
void DesSizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"bytes", "threads"});
  for (std::int64_t size : {kMiB, 256 * kMiB}) b->Args({size, 1})->Args({size, 0});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}
void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"bytes"})->Arg(kMiB)->Arg(256 * kMiB)->Unit(benchmark::kMillisecond);
}

// Short runs around the switch-over between the kernels (des::detail::kBitslicedMinBlocks).
void ShortRuns(benchmark::internal::Benchmark* b) {
  b->ArgNames({"bytes"});
  for (std::int64_t blocks : {16, 24, 32, 40, 48, 64, 128}) b->Arg(blocks * 8);
}

BENCHMARK_CAPTURE(KernelBench, table, des::detail::Kernel::Table)->Apply(Sizes);
BENCHMARK_CAPTURE(KernelBench, bitsliced, des::detail::Kernel::Bitsliced)->Apply(Sizes);
BENCHMARK_CAPTURE(KernelBench, table, des::detail::Kernel::Table)->Apply(ShortRuns);
BENCHMARK_CAPTURE(KernelBench, bitsliced, des::detail::Kernel::Bitsliced)->Apply(ShortRuns);
BENCHMARK_CAPTURE(EncryptDataBench, des, Des)->Apply(DesSizes);
BENCHMARK_CAPTURE(DecryptDataBench, des, Des)->Apply(DesSizes);
BENCHMARK_CAPTURE(OpenSslBench, des_ecb, "DES-ECB")->Apply(Sizes);
BENCHMARK_CAPTURE(EncryptDataBench, rc4, Rc4)->Apply(Sizes);
BENCHMARK_CAPTURE(DecryptDataBench, rc4, Rc4)->Apply(Sizes);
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
    const double cores = static_cast<double>(Cores().Workers());
    std::printf("\nRatios (MB/s over MB/s), %g hardware threads:\n", cores);
    for (const char* size : {"1048576", "268435456"}) {
      const std::string s = size;
      for (const char* op : {"EncryptDataBench", "DecryptDataBench"}) {
        const std::string one = std::string(op) + "/des/bytes:" + s + "/threads:1/real_time";
        const std::string all = std::string(op) + "/des/bytes:" + s + "/threads:0/real_time";
        const std::string ssl = "OpenSslBench/des_ecb/bytes:" + s;
        Ratio(op, "DES one thread / OpenSSL DES-ECB", s, one, ssl, 1.0);
        Ratio(op, "DES all threads / one thread", s, all, one, 1.0);
        Ratio(op, "DES all threads / (threads x one thread)", s, all, one, cores);
      }
      const std::string table = "KernelBench/table/bytes:" + s;
      const std::string sliced = "KernelBench/bitsliced/bytes:" + s;
      const std::string ssl = "OpenSslBench/des_ecb/bytes:" + s;
      Ratio("kernel", "bitsliced / OpenSSL DES-ECB", s, sliced, ssl, 1.0);
      Ratio("kernel", "bitsliced / table kernel", s, sliced, table, 1.0);
      Ratio("kernel", "table kernel / OpenSSL DES-ECB", s, table, ssl, 1.0);
      for (const char* op : {"EncryptDataBench", "DecryptDataBench"}) {
        Ratio(op, "RC4 / OpenSSL RC4", s, std::string(op) + "/rc4/bytes:" + s,
              "OpenSslBench/rc4/bytes:" + s, 1.0);
      }
    }
  }

 private:
  void Ratio(const char* op, const char* what, const std::string& size, const std::string& a,
             const std::string& b, double scale) {
    const auto x = rates_.find(a), y = rates_.find(b);
    if (x == rates_.end() || y == rates_.end()) return;
    std::printf("  %-9s %4lld MiB  %-42s %6.2f   (%.1f / %.1f%s)\n",
                op[0] == 'E' ? "encrypt" : op[0] == 'D' ? "decrypt" : op, std::stoll(size) / kMiB, what,
                x->second / (y->second * scale), x->second, y->second,
                scale != 1.0 ? " x threads" : "");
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
