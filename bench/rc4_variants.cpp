// The choices behind the RC4 key stream, each in plain C++ beside the shipped kernel (and,
// natively, OpenSSL's RC4): the state as bytes or 32-bit words, steps per loop, how the
// key-stream bytes meet the data, S[i + 1] read ahead, the state copied into the stack frame.
// Built natively and for the 32-bit Windows build; run by scripts/bench. The variants take
// turns within every round on one buffer of 1 MiB; each figure is the best round in MB/s
// (10^6 bytes per second). Every variant is checked against the shipped kernel first.
// Prints figures, asserts nothing.
//   rc4_variants [rounds, default 7] [OpenSSL RC4 MB/s measured on the host, for the ratio]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "cipher/rc4.h"

#ifdef VOSSBAR_BENCH_OPENSSL
#include <openssl/evp.h>
#include <openssl/provider.h>
#endif

namespace {

const std::uint8_t kKey[] = {'b', 'e', 'n', 'c', 'h', 'k', 'e', 'y'};

template <typename T>
struct State {
  T s[256];
  std::uint32_t i = 0, j = 0;
  State() {
    for (int x = 0; x < 256; ++x) s[x] = static_cast<T>(x);
    std::uint32_t k = 0;
    for (int x = 0; x < 256; ++x) {
      k = (k + s[x] + kKey[x % sizeof kKey]) & 255;
      std::swap(s[x], s[k]);
    }
  }
};

template <typename T>
inline std::uint32_t Step(T* s, std::uint32_t i, std::uint32_t& j) {
  const std::uint32_t si = s[i];
  j = (j + si) & 255;
  const std::uint32_t sj = s[j];
  s[j] = static_cast<T>(si);
  s[i] = static_cast<T>(sj);
  return s[(si + sj) & 255];
}

// One step a loop, each key-stream byte XORed onto its data byte.
template <typename T>
void OneStep(State<T>& st, std::uint8_t* d, std::size_t n) {
  std::uint32_t i = st.i, j = st.j;
  for (; n > 0; --n) {
    i = (i + 1) & 255;
    *d++ ^= static_cast<std::uint8_t>(Step(st.s, i, j));
  }
  st.i = i;
  st.j = j;
}

// sizeof(W) steps a loop, their bytes gathered into one W and XORed onto the data at once.
template <typename T, typename W>
void Gathered(State<T>& st, std::uint8_t* d, std::size_t n) {
  std::uint32_t i = st.i, j = st.j;
  for (; n >= sizeof(W); n -= sizeof(W), d += sizeof(W)) {
    W stream = 0;
#pragma GCC unroll 8
    for (unsigned b = 0; b < sizeof(W); ++b) {
      i = (i + 1) & 255;
      stream |= W{Step(st.s, i, j)} << (8 * b);
    }
    W word;
    std::memcpy(&word, d, sizeof word);
    word ^= stream;
    std::memcpy(d, &word, sizeof word);
  }
  st.i = i;
  st.j = j;
  OneStep(st, d, n);
}

// Single steps until i + 1 is a multiple of 8; the caller's loop then runs 8 at a time.
template <typename T>
void AlignI(State<T>& st, std::uint8_t*& d, std::size_t& n) {
  while (n > 0 && (st.i + 1) % 8 != 0) {
    OneStep(st, d++, 1);
    --n;
  }
}

// 8 steps a loop from an i + 1 that is a multiple of 8: S[i] at constant offsets, byte XOR.
template <typename T>
void AlignedBytes(State<T>& st, std::uint8_t* d, std::size_t n) {
  AlignI(st, d, n);
  std::uint32_t i = st.i, j = st.j;
  for (; n >= 8; n -= 8, d += 8) {
    T* const row = st.s + ((i + 1) & 255);
#pragma GCC unroll 8
    for (unsigned b = 0; b < 8; ++b) {
      const std::uint32_t si = row[b];
      j = (j + si) & 255;
      const std::uint32_t sj = st.s[j];
      st.s[j] = static_cast<T>(si);
      row[b] = static_cast<T>(sj);
      d[b] ^= static_cast<std::uint8_t>(st.s[(si + sj) & 255]);
    }
    i = (i + 8) & 255;
  }
  st.i = i;
  st.j = j;
  OneStep(st, d, n);
}

// S[i + 1] read before this step's exchange is stored, replaced by S[i] when j lands on it:
// by a conditional move (on the chain from one j to the next) or by a branch (1 in 256).
template <typename T, bool kBranch>
void ReadAhead(State<T>& st, std::uint8_t* d, std::size_t n) {
  AlignI(st, d, n);
  std::uint32_t i = st.i, j = st.j;
  std::uint32_t si = st.s[(i + 1) & 255];
  for (; n >= 8; n -= 8, d += 8) {
    const std::uint32_t row = (i + 1) & 255;
    std::uint64_t stream = 0;
#pragma GCC unroll 8
    for (unsigned b = 0; b < 8; ++b) {
      const std::uint32_t x = row + b, next = (x + 1) & 255;
      j = (j + si) & 255;
      const std::uint32_t sj = st.s[j];
      std::uint32_t ahead = st.s[next];
      st.s[j] = static_cast<T>(si);
      st.s[x] = static_cast<T>(sj);
      if constexpr (kBranch) {
        if (__builtin_expect(j == next, 0)) {
          asm volatile("");  // keeps it a branch
          ahead = si;
        }
      } else {
        ahead = j == next ? si : ahead;
      }
      stream |= std::uint64_t{st.s[(si + sj) & 255]} << (8 * b);
      si = ahead;
    }
    std::uint64_t word;
    std::memcpy(&word, d, 8);
    word ^= stream;
    std::memcpy(d, &word, 8);
    i = (i + 8) & 255;
  }
  st.i = i;
  st.j = j;
  OneStep(st, d, n);
}

// The state copied into the stack frame for the call: addressed from the stack pointer,
// which frees a register in the 32-bit build.
template <typename T>
void OnTheStack(State<T>& st, std::uint8_t* d, std::size_t n) {
  State<T> local = st;
  Gathered<T, std::uint32_t>(local, d, n);
  st = local;
}

struct Variant {
  const char* name;
  void (*run)(std::uint8_t* data, std::size_t size);
  void (*restart)();
};

// Each variant keeps its own stream going from call to call.
template <typename T, void (*F)(State<T>&, std::uint8_t*, std::size_t)>
struct Own {
  static State<T>& state() {
    static State<T> s;
    return s;
  }
  static void Run(std::uint8_t* d, std::size_t n) { F(state(), d, n); }
  static void Restart() { state() = State<T>(); }
};

struct Shipped {
  static vossbar::rc4::State& state() {
    static vossbar::rc4::State s;
    return s;
  }
  static void Run(std::uint8_t* d, std::size_t n) { vossbar::rc4::Stream(state(), d, n); }
  static void Restart() { vossbar::rc4::KeySetup(state(), kKey, sizeof kKey); }
};

#ifdef VOSSBAR_BENCH_OPENSSL
struct OpenSsl {
  static EVP_CIPHER_CTX*& context() {
    static EVP_CIPHER_CTX* c = nullptr;
    return c;
  }
  static void Restart() {
    static bool loaded =
        (OSSL_PROVIDER_load(nullptr, "legacy"), OSSL_PROVIDER_load(nullptr, "default"), true);
    (void)loaded;
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "RC4", nullptr);
    EVP_CIPHER_CTX_free(context());
    context() = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex2(context(), cipher, nullptr, nullptr, nullptr);
    EVP_CIPHER_CTX_set_key_length(context(), sizeof kKey);
    EVP_EncryptInit_ex2(context(), nullptr, kKey, nullptr, nullptr);
    EVP_CIPHER_free(cipher);
  }
  static void Run(std::uint8_t* d, std::size_t n) {
    int written = 0;
    EVP_EncryptUpdate(context(), d, &written, d, static_cast<int>(n));
  }
};
#endif

#define VARIANT(name, T, F) \
  Variant { name, Own<T, F>::Run, Own<T, F>::Restart }

const Variant kVariants[] = {
#ifdef VOSSBAR_BENCH_OPENSSL
    {"OpenSSL RC4", OpenSsl::Run, OpenSsl::Restart},
#endif
    {"shipped kernel (rc4::Stream)", Shipped::Run, Shipped::Restart},
    VARIANT("bytes, 1 step, byte XOR", std::uint8_t, (OneStep<std::uint8_t>)),
    VARIANT("words, 1 step, byte XOR", std::uint32_t, (OneStep<std::uint32_t>)),
    VARIANT("bytes, 4 steps, 32-bit word", std::uint8_t, (Gathered<std::uint8_t, std::uint32_t>)),
    VARIANT("words, 4 steps, 32-bit word", std::uint32_t, (Gathered<std::uint32_t, std::uint32_t>)),
    VARIANT("bytes, 8 steps, 64-bit word", std::uint8_t, (Gathered<std::uint8_t, std::uint64_t>)),
    VARIANT("words, 8 steps, 64-bit word", std::uint32_t, (Gathered<std::uint32_t, std::uint64_t>)),
    VARIANT("bytes, 8 aligned steps, byte XOR", std::uint8_t, (AlignedBytes<std::uint8_t>)),
    VARIANT("words, 8 aligned steps, byte XOR", std::uint32_t, (AlignedBytes<std::uint32_t>)),
    VARIANT("words, S[i+1] ahead, cond. move", std::uint32_t, (ReadAhead<std::uint32_t, false>)),
    VARIANT("words, S[i+1] ahead, branch", std::uint32_t, (ReadAhead<std::uint32_t, true>)),
    VARIANT("bytes, on the stack, 32-bit word", std::uint8_t, (OnTheStack<std::uint8_t>)),
    VARIANT("words, on the stack, 32-bit word", std::uint32_t, (OnTheStack<std::uint32_t>)),
};

// The variant's stream in uneven calls against the shipped kernel's in one call.
bool SameBytes(const Variant& v) {
  std::vector<std::uint8_t> a(70001), b(70001);
  for (std::size_t k = 0; k < a.size(); ++k) a[k] = b[k] = static_cast<std::uint8_t>(k * 31);
  v.restart();
  for (std::size_t done = 0, piece = 1; done < a.size();
       done += piece, piece = piece * 3 % 1021 + 1) {
    piece = std::min(piece, a.size() - done);
    v.run(a.data() + done, piece);
  }
  vossbar::rc4::State state;
  vossbar::rc4::KeySetup(state, kKey, sizeof kKey);
  vossbar::rc4::Stream(state, b.data(), b.size());
  return a == b;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
  const double host = argc > 2 ? std::atof(argv[2]) : 0.0;
  constexpr std::size_t kSize = 1 << 20;
  constexpr int kCalls = 20;
  std::vector<std::uint8_t> buffer(kSize, 0x5A);
  const std::size_t count = std::size(kVariants);
  std::vector<double> best(count, 0.0);
  for (std::size_t v = 0; v < count; ++v) {
    if (!SameBytes(kVariants[v])) std::printf("WRONG BYTES: %s\n", kVariants[v].name);
    kVariants[v].restart();
  }
  for (int r = 0; r < rounds; ++r) {
    for (std::size_t v = 0; v < count; ++v) {
      const auto start = std::chrono::steady_clock::now();
      for (int c = 0; c < kCalls; ++c) kVariants[v].run(buffer.data(), kSize);
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      best[v] = std::max(best[v], kCalls * kSize / seconds / 1e6);
    }
  }
  const double reference = host > 0 ? host : best[0];
  std::printf("RC4 key stream, %zu-bit build, best of %d rounds of %d x 1 MiB; ratio to %s\n",
              sizeof(void*) * 8, rounds, kCalls,
              host > 0 ? "the host's OpenSSL RC4" : "OpenSSL RC4 in this binary");
  for (std::size_t v = 0; v < count; ++v) {
    std::printf("  %-36s %8.1f MB/s %6.2fx\n", kVariants[v].name, best[v], best[v] / reference);
  }
  return 0;
}
