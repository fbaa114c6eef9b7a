#include "cipher/rc4.h"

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

void Stream(State& state, std::uint8_t* bytes, std::size_t size) {
  std::uint8_t* s = state.s.data();
  std::uint8_t i = state.i;
  std::uint8_t j = state.j;
  for (std::size_t q = 0; q < size; ++q) {
    i = static_cast<std::uint8_t>(i + 1);
    const std::uint8_t si = s[i];
    j = static_cast<std::uint8_t>(j + si);
    const std::uint8_t sj = s[j];
    s[i] = sj;
    s[j] = si;
    bytes[q] ^= s[static_cast<std::uint8_t>(si + sj)];
  }
  state.i = i;
  state.j = j;
}

}  // namespace vossbar::rc4
