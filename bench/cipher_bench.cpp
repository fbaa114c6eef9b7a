// EncryptData and DecryptData by DES and RC4 beside OpenSSL's DES-ECB and RC4 (legacy
// provider, one thread) on the same sizes. Run by scripts/bench; the column MB=…/s is
// 10^6 bytes of input per second.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstdint>
#include <random>

#include "cipher/data_cipher.h"

namespace vossbar {
namespace {

constexpr std::int64_t kMiB = 1 << 20;
const ByteString kPassword = {'p', 'a', 's', 's', 'w', 'o', 'r', 'd'};

ByteString RandomBytes(std::size_t size) {
  std::mt19937 random(1);
  ByteString bytes;
  bytes.reserve(size + kDesFrameHeadroom);
  bytes.resize(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

void CountBytes(benchmark::State& state, std::size_t bytesPerIteration) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytesPerIteration));
  state.counters["MB"] = benchmark::Counter(static_cast<double>(bytesPerIteration) / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}

// The file job's way: the buffer is moved in and comes back with the result.
void EncryptDataBench(benchmark::State& state, CipherMethod method) {
  const auto n = static_cast<std::size_t>(state.range(0));
  ByteString buffer = RandomBytes(n);
  for (auto _ : state) {
    buffer = EncryptData(std::move(buffer), kPassword, method);
    benchmark::DoNotOptimize(buffer.data());
    buffer.resize(n);  // the next round enciphers the first n bytes again
  }
  CountBytes(state, n);
}

void DecryptDataBench(benchmark::State& state, CipherMethod method) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const ByteString ciphertext = EncryptData(RandomBytes(n), kPassword, method);
  ByteString buffer;
  buffer.reserve(ciphertext.size());
  for (auto _ : state) {
    state.PauseTiming();
    buffer.assign(ciphertext.begin(), ciphertext.end());
    state.ResumeTiming();
    buffer = DecryptData(std::move(buffer), kPassword, method);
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

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(kMiB)->Arg(64 * kMiB)->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(EncryptDataBench, des, Des)->Apply(Sizes);
BENCHMARK_CAPTURE(DecryptDataBench, des, Des)->Apply(Sizes);
BENCHMARK_CAPTURE(OpenSslBench, des_ecb, "DES-ECB")->Apply(Sizes);
BENCHMARK_CAPTURE(EncryptDataBench, rc4, Rc4)->Apply(Sizes);
BENCHMARK_CAPTURE(DecryptDataBench, rc4, Rc4)->Apply(Sizes);
BENCHMARK_CAPTURE(OpenSslBench, rc4, "RC4")->Apply(Sizes);

}  // namespace
}  // namespace vossbar

BENCHMARK_MAIN();
