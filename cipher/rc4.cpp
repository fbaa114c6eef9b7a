#include "cipher/rc4.h"

#include <algorithm>
#include <utility>

#include "cipher/wipe.h"

namespace vossbar::rc4 {

State::~State() {
  Wipe(s.data(), s.size());
  Wipe(&i, 1);
  Wipe(&j, 1);
}

void KeySetup(State& state, const std::uint8_t* key, std::size_t keyLength) {
  for (int x = 0; x < 256; ++x) state.s[x] = static_cast<std::uint8_t>(x);
  state.i = 0;
  state.j = 0;
  if (keyLength == 0) return;
  std::uint8_t j = 0;
  for (std::size_t x = 0; x < 256; ++x) {
    j = static_cast<std::uint8_t>(j + state.s[x] + key[x % keyLength]);
    std::swap(state.s[x], state.s[j]);
  }
}

// The published generator, with one reordering: S[i + 1] of the next step is read before
// this step's exchange is stored (and taken from the exchange when j points at it), so the
// next step's j never waits for a store. Runs of steps whose i + 1 needs no wrap-around
// keep i free of masking.
void Stream(State& state, std::uint8_t* bytes, std::size_t size) {
  std::uint8_t* s = state.s.data();
  std::size_t i = (state.i + 1u) & 255;  // the index of the coming step
  std::uint8_t j = state.j;
  std::uint8_t si = s[i];
  const auto step = [&](std::size_t next) {
    j = static_cast<std::uint8_t>(j + si);
    const std::uint8_t sj = s[j];
    std::uint8_t sNext;
    if (next == j) [[unlikely]] {
      sNext = si;
    } else {
      sNext = s[next];
    }
    s[i] = sj;
    s[j] = si;
    *bytes++ ^= s[static_cast<std::uint8_t>(si + sj)];
    si = sNext;
    i = next;
  };
  while (size > 0) {
    std::size_t run = std::min(size, 255 - i);
    size -= run;
    for (; run > 0; --run) step(i + 1);
    if (size > 0) {
      step(0);
      --size;
    }
  }
  state.i = static_cast<std::uint8_t>(i - 1);
  state.j = j;
}

}  // namespace vossbar::rc4
