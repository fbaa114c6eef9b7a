// SHA-256 as FIPS 180-4 defines it (sections 4.1.2, 4.2.2, 5.1.1, 6.2): a digest of a stream
// of bytes given in any split into calls. Used to prove that two passes saw the same bytes,
// not to derive keys.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vossbar::sha256 {

using Digest = std::array<std::uint8_t, 32>;

// The hash value H, the bytes of a block not yet full and the count of bytes taken so far.
// Wiped when it goes out of scope, since it is a function of the bytes it took.
class Hasher {
 public:
  Hasher();
  ~Hasher();
  Hasher(const Hasher&) = delete;
  Hasher& operator=(const Hasher&) = delete;

  // Takes bytes[0 .. size); any split of a stream into calls gives the digest of one call.
  void Add(const std::uint8_t* bytes, std::size_t size);
  // Pads the message (section 5.1.1) and gives the digest; the hasher then starts afresh.
  Digest Finish();

 private:
  void Reset();
  std::array<std::uint32_t, 8> h_;
  std::array<std::uint8_t, 64> block_;
  std::size_t used_ = 0;
  std::uint64_t length_ = 0;
};

}  // namespace vossbar::sha256
