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

// Steps run eight at a time from an i + 1 that is a multiple of 8: their S[i] lie at
// constant offsets from one pointer, which moves on by 8 words a block.
constexpr std::size_t kBlock = 8;

#if defined(__GNUC__) && (defined(__i386__) || defined(__x86_64__))

// The key stream's speed is the dependency of each step's j on the last, and how few
// instructions surround it. Measured on an AMD EPYC (Zen 4), natively and in the 32-bit
// build under Wine (bench/rc4_variants.cpp): in C++, the state as bytes or words, 1, 4, 8 or
// 16 steps to a loop, key-stream bytes gathered into 32 or 64 bits or XORed one by one,
// S[i + 1] read ahead (fixed by a conditional move or a branch) and the state copied into
// the stack frame all stayed at 0.6-0.9x OpenSSL's RC4: the compiler zero-extends j
// after every add (two cycles a step on the chain that decides the speed) and, in the
// 32-bit build, spills the loop's pointers. These steps keep j and S[i] + S[j] in byte
// registers whose upper bits stay zero (a one-cycle chain, no extension), put each
// key-stream byte straight into the low byte of a word rotated by 8, and XOR the data a
// word at a time, with no register left over in the 32-bit build: 1.0-1.1x OpenSSL
// natively, 0.9x in the 32-bit build. State words, not bytes: as fast, and 32-bit loads
// need no extension. Nothing beyond the 80386's instructions, so no choice at run time;
// processors that keep byte registers apart from their words (Intel's before Sandy Bridge)
// merge them at a cost that could not be measured here.
#define VOSSBAR_RC4_STEP(offset)              \
  "movl " #offset "(%[at]), %k[a]\n\t"        \
  "addb %b[a], %b[j]\n\t"                     \
  "movl (%[s], %[j], 4), %k[b]\n\t"           \
  "movl %k[a], (%[s], %[j], 4)\n\t"           \
  "movl %k[b], " #offset "(%[at])\n\t"        \
  "addb %b[b], %b[a]\n\t"                     \
  "movb (%[s], %[a], 4), %b[stream]\n\t"      \
  "ror $8, %[stream]\n\t"
#define VOSSBAR_RC4_FOUR(offset)                              \
  VOSSBAR_RC4_STEP(offset) VOSSBAR_RC4_STEP(offset + 4)       \
  VOSSBAR_RC4_STEP(offset + 8) VOSSBAR_RC4_STEP(offset + 12)
#if defined(__x86_64__)
#define VOSSBAR_RC4_BLOCK \
  VOSSBAR_RC4_FOUR(0) VOSSBAR_RC4_FOUR(16) "xorq %[stream], (%[data])\n\t"
#define VOSSBAR_RC4_COUNT_DOWN "subq $1, %[blocks]\n\t"
#else
#define VOSSBAR_RC4_BLOCK                                \
  VOSSBAR_RC4_FOUR(0) "xorl %[stream], (%[data])\n\t"    \
  VOSSBAR_RC4_FOUR(16) "xorl %[stream], 4(%[data])\n\t"
#define VOSSBAR_RC4_COUNT_DOWN "subl $1, %[blocks]\n\t"
#endif

// `blocks` >= 1 blocks of kBlock bytes, i + 1 a multiple of kBlock.
void StreamBlocks(State& state, std::uint8_t* data, std::size_t blocks) {
  std::uint32_t* const s = state.s.data();
  std::uint32_t* const end = s + 256;
  std::uint32_t* at = s + ((state.i + 1) & 255);
  std::uintptr_t j = state.j;
  std::uintptr_t a = 0;  // S[i], then S[i] + S[j]
  std::uintptr_t b;      // S[j]
  std::uintptr_t stream = 0;
  std::size_t count = blocks;
  // One block a round; the row pointer comes back to S[0] after S[248].
  asm volatile("1:\n\t" VOSSBAR_RC4_BLOCK
      "add $32, %[at]\n\t"
      "cmp %[end], %[at]\n\t"
      "jne 2f\n\t"
      "mov %[s], %[at]\n"
      "2:\n\t"
      "add $8, %[data]\n\t" VOSSBAR_RC4_COUNT_DOWN "jne 1b\n\t"
      : [j] "+q"(j), [a] "+q"(a), [b] "=&q"(b), [stream] "+q"(stream), [at] "+r"(at),
        [data] "+r"(data), [blocks] "+m"(count)
      : [s] "r"(s), [end] "m"(end)
      : "memory", "cc");
  state.i = static_cast<std::uint8_t>(state.i + blocks * kBlock);
  state.j = static_cast<std::uint8_t>(j);
}

#undef VOSSBAR_RC4_COUNT_DOWN
#undef VOSSBAR_RC4_BLOCK
#undef VOSSBAR_RC4_FOUR
#undef VOSSBAR_RC4_STEP

#else

void StreamBlocks(State& state, std::uint8_t* data, std::size_t blocks) {
  StreamBytes(state, data, blocks * kBlock);
}

#endif

}  // namespace

void Stream(State& state, std::uint8_t* bytes, std::size_t size) {
  const std::size_t lead = std::min<std::size_t>(size, (kBlock - (state.i + 1) % kBlock) % kBlock);
  StreamBytes(state, bytes, lead);
  bytes += lead;
  size -= lead;
  if (size >= kBlock) StreamBlocks(state, bytes, size / kBlock);
  StreamBytes(state, bytes + size / kBlock * kBlock, size % kBlock);
}

}  // namespace vossbar::rc4
