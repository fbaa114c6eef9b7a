// RC4 (ARCFOUR): the published key setup and key-stream generator, no bytes discarded.
// An empty key leaves the permutation at the identity.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vossbar::rc4 {

// The permutation S of the 256 byte values, each held in a 32-bit word (the stream step
// loads them whole, with no extension), and the indexes i and j. Wiped when it goes out of
// scope.
struct State {
  std::array<std::uint32_t, 256> s;
  std::uint8_t i = 0;
  std::uint8_t j = 0;
  ~State();
};

// A fresh state keyed with key[0 .. keyLength); bytes past the 256th have no effect.
void KeySetup(State& state, const std::uint8_t* key, std::size_t keyLength);

// XORs bytes[0 .. size) with the next size bytes of the key stream, in place; any split of
// the bytes into calls gives the bytes of one call.
void Stream(State& state, std::uint8_t* bytes, std::size_t size);

}  // namespace vossbar::rc4
