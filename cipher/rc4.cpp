#include "cipher/rc4.h"

#include <algorithm>
#include <utility>

#include "cipher/wipe.h"

namespace vossbar::rc4 {

State::~State() {
  Wipe(s.data(), sizeof s);
  Wipe(&i, 1);
  Wipe(&j, 1);
}

void KeySetup(State& state, const std::uint8_t* key, std::size_t keyLength) {
  for (std::uint32_t x = 0; x < 256; ++x) state.s[x] = x;
  state.i = 0;
  state.j = 0;
  if (keyLength == 0) return;
  std::uint32_t j = 0;
  for (std::size_t x = 0; x < 256; ++x) {
    j = (j + state.s[x] + key[x % keyLength]) & 255;
    std::swap(state.s[x], state.s[j]);
  }
}

namespace {

// The published generator, one step per call.
inline std::uint8_t NextByte(std::uint32_t* s, std::uint32_t& i, std::uint32_t& j) {
  i = (i + 1) & 255;
  const std::uint32_t si = s[i];
  j = (j + si) & 255;
  const std::uint32_t sj = s[j];
  s[j] = si;
  s[i] = sj;
  return static_cast<std::uint8_t>(s[(si + sj) & 255]);
}

void StreamBytes(State& state, std::uint8_t* bytes, std::size_t size) {
  std::uint32_t i = state.i;
  std::uint32_t j = state.j;
  for (; size > 0; --size) *bytes++ ^= NextByte(state.s.data(), i, j);
  state.i = static_cast<std::uint8_t>(i);
  state.j = static_cast<std::uint8_t>(j);
}

// Steps run a whole turn of i at a time, 256 of them from i == 0: each step's S[i] then lies
// at a constant offset in the state and its i + 1 is a constant too.
constexpr std::size_t kTurn = 256;

#if defined(__GNUC__) && (defined(__i386__) || defined(__x86_64__))

// The key stream's speed is the chain from one step's j to the next: j + S[i + 1]. Measured on
// an AMD EPYC (Zen 4), natively and in the 32-bit build under Wine (bench/rc4_variants.cpp
// and variants written for the purpose):
// - In C++ (the state as bytes or words, 1 to 16 steps a loop, key-stream bytes gathered or
//   XORed one by one, S[i + 1] read ahead, the state on the stack) all stayed at 0.6-0.9x
//   OpenSSL's RC4: the compiler zero-extends j after every add, two cycles a step on the
//   chain, and the 32-bit build spills the loop's pointers. Hence assembly, with j and
//   S[i] + S[j] in byte registers whose upper bits stay zero.
// - Eight steps a loop with S[i + 1] read after the step's stores, which may write it:
//   0.95-1.05x natively, 0.8-1.0x in the 32-bit build: the processor, it seems, holds back
//   the read until it knows the stores' addresses, and the chain takes in a load.
// - S[i + 1] read before the stores, and read again only when j == i + 1 (1 step in 256, a
//   branch that is predicted right the other 255 times): the chain is one add. With eight
//   steps a loop the comparison needs i in a register (1.0-1.15x); with a whole turn a loop
//   it is against a constant and S[i] needs no pointer of its own: 1.1-1.45x natively, and
//   1.15-1.5x the former kernel in the 32-bit build. (The loop is about 10 KiB of code.)
// - Key-stream bytes gathered four to a word by rotation (word registers only, so the
//   32-bit build has one left for it) and XORed onto the data a word at a time: 3-5 % faster
//   than XORing each byte into memory, and within 4 % of byte registers in the 64-bit build.
// The ranges are the machine's own spread (it shares its processors): each figure compares
// the variants taking turns within one run. Nothing beyond the 80386's instructions, so no
// choice at run time; processors that keep byte registers apart from their words (Intel's
// before Sandy Bridge) merge them at a cost that could not be measured here.
#define VOSSBAR_RC4_NEXT(k) "(((" #k ") + 1) & 255)"
#define VOSSBAR_RC4_STEP(k, si, next, gather)                       \
  "addb %b[" #si "], %b[j]\n\t"                                     \
  "movl 4 * " VOSSBAR_RC4_NEXT(k) "(%[s]), %k[" #next "]\n\t"       \
  "movl (%[s], %[j], 4), %k[sj]\n\t"                                \
  "movl %k[" #si "], (%[s], %[j], 4)\n\t"                           \
  "movl %k[sj], 4 * (" #k ")(%[s])\n\t"                             \
  "addb %b[sj], %b[" #si "]\n\t"                                    \
  "movzbl (%[s], %[" #si "], 4), %k[sj]\n\t"                        \
  gather " %k[sj], %k[stream]\n\t"                                  \
  "ror $8, %k[stream]\n\t"                                          \
  "cmpb $" VOSSBAR_RC4_NEXT(k) ", %b[j]\n\t"                        \
  "jne 3f\n\t"                                                      \
  "movl 4 * " VOSSBAR_RC4_NEXT(k) "(%[s]), %k[" #next "]\n"         \
  "3:\n\t"
// Four steps, their bytes XORed onto data[k .. k + 4); S[i] alternates between two registers.
#define VOSSBAR_RC4_FOUR(k)                                                       \
  VOSSBAR_RC4_STEP(k, a, b, "movl") VOSSBAR_RC4_STEP(k + 1, b, a, "orl")          \
  VOSSBAR_RC4_STEP(k + 2, a, b, "orl") VOSSBAR_RC4_STEP(k + 3, b, a, "orl")       \
  "xorl %k[stream], " #k "(%[data])\n\t"
#define VOSSBAR_RC4_32(k)                                                          \
  VOSSBAR_RC4_FOUR(k) VOSSBAR_RC4_FOUR(k + 4) VOSSBAR_RC4_FOUR(k + 8)              \
  VOSSBAR_RC4_FOUR(k + 12) VOSSBAR_RC4_FOUR(k + 16) VOSSBAR_RC4_FOUR(k + 20)       \
  VOSSBAR_RC4_FOUR(k + 24) VOSSBAR_RC4_FOUR(k + 28)
#define VOSSBAR_RC4_TURN                                                           \
  VOSSBAR_RC4_32(0) VOSSBAR_RC4_32(32) VOSSBAR_RC4_32(64) VOSSBAR_RC4_32(96)       \
  VOSSBAR_RC4_32(128) VOSSBAR_RC4_32(160) VOSSBAR_RC4_32(192) VOSSBAR_RC4_32(224)
#if defined(__x86_64__)
#define VOSSBAR_RC4_COUNT_DOWN "subq $1, %[turns]\n\t"
#else
#define VOSSBAR_RC4_COUNT_DOWN "subl $1, %[turns]\n\t"
#endif

// `turns` >= 1 turns of kTurn bytes, the last step's i 255.
void StreamTurns(State& state, std::uint8_t* data, std::size_t turns) {
  std::uint32_t* const s = state.s.data();
  std::uintptr_t j = state.j;
  std::uintptr_t a = s[0];  // S[i] of even steps, then S[i] + S[j]; S[i + 1] of odd ones
  std::uintptr_t b;         // the same, odd and even swapped
  std::uintptr_t sj;        // S[j], then the step's key-stream byte
  std::uintptr_t stream;    // four key-stream bytes
  std::size_t count = turns;
  asm volatile("1:\n\t" VOSSBAR_RC4_TURN
      "add $256, %[data]\n\t" VOSSBAR_RC4_COUNT_DOWN "jne 1b\n\t"
      : [j] "+q"(j), [a] "+q"(a), [b] "=&q"(b), [sj] "=&q"(sj), [stream] "=&r"(stream),
        [data] "+r"(data), [turns] "+m"(count)
      : [s] "r"(s)
      : "memory", "cc");
  state.j = static_cast<std::uint8_t>(j);
}

#undef VOSSBAR_RC4_COUNT_DOWN
#undef VOSSBAR_RC4_TURN
#undef VOSSBAR_RC4_32
#undef VOSSBAR_RC4_FOUR
#undef VOSSBAR_RC4_STEP
#undef VOSSBAR_RC4_NEXT

#else

void StreamTurns(State& state, std::uint8_t* data, std::size_t turns) {
  StreamBytes(state, data, turns * kTurn);
}

#endif

}  // namespace

void Stream(State& state, std::uint8_t* bytes, std::size_t size) {
  // The steps up to the end of the current turn (the last step's i 255) one by one.
  const std::size_t lead = std::min<std::size_t>(size, (255 - state.i) & 255);
  StreamBytes(state, bytes, lead);
  bytes += lead;
  size -= lead;
  if (size >= kTurn) StreamTurns(state, bytes, size / kTurn);
  StreamBytes(state, bytes + size / kTurn * kTurn, size % kTurn);
}

}  // namespace vossbar::rc4
