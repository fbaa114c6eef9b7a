#include "cipher/rc4.h"

#include <algorithm>
#include <utility>

#include "cipher/rc4_turns.h"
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

#if defined(VOSSBAR_RC4_TURNS_IN_ASSEMBLY)

void StreamTurns(State& state, std::uint8_t* data, std::size_t turns) {
  state.j = static_cast<std::uint8_t>(vossbar_rc4_turns(state.s.data(), data, turns, state.j));
}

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
