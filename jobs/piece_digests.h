// The SHA-256 of each piece of a file's data, by the piece's number: what a pass read, kept
// so that a second pass over another file can prove it holds the same data. Pieces may be
// recorded in any order and by several threads at a time, each piece by one of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cipher/sha256.h"

namespace vossbar {

class PieceDigests {
 public:
  // Room for `pieces` pieces, none recorded yet; false when there is no memory for them.
  bool Reserve(std::size_t pieces);
  // Records the digest of bytes[0 .. size) as piece `piece`'s. A piece past the reserved
  // ones leaves the whole record unequal to every other.
  void Record(std::size_t piece, const std::uint8_t* bytes, std::size_t size);
  // Whether every piece was recorded in both, with the same digest.
  bool SameAs(const PieceDigests& other) const;

 private:
  struct Slot {
    sha256::Digest digest{};
    bool recorded = false;
  };
  std::vector<Slot> slots_;
  bool overrun_ = false;
};

}  // namespace vossbar
