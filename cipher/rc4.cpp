#include "cipher/rc4.h"

#include <algorithm>
#include <bit>
#include <cstring>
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

// The published generator, four steps to a 32-bit word of data: their key-stream bytes are
// gathered into one word, XORed onto the data with one load and one store. The exchange is
// stored before S[i + 1] of the next step is read, so a j that points there is seen.
void Stream(State& state, std::uint8_t* bytes, std::size_t size) {
  std::uint32_t* s = state.s.data();
  std::uint32_t i = state.i;
  std::uint32_t j = state.j;
  const auto step = [&]() -> std::uint32_t {
    i = (i + 1) & 255;
    const std::uint32_t si = s[i];
    j = (j + si) & 255;
    const std::uint32_t sj = s[j];
    s[j] = si;
    s[i] = sj;
    return s[(si + sj) & 255];
  };
  if constexpr (std::endian::native == std::endian::little) {
    for (; size >= 4; size -= 4, bytes += 4) {
      std::uint32_t word;
      std::memcpy(&word, bytes, 4);
      std::uint32_t stream = step();
      stream |= step() << 8;
      stream |= step() << 16;
      stream |= step() << 24;
      word ^= stream;
      std::memcpy(bytes, &word, 4);
    }
  }
  for (; size > 0; --size) *bytes++ ^= static_cast<std::uint8_t>(step());
  state.i = static_cast<std::uint8_t>(i);
  state.j = static_cast<std::uint8_t>(j);
}

}  // namespace vossbar::rc4
