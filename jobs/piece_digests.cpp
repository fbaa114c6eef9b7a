#include "jobs/piece_digests.h"

#include <new>

namespace vossbar {

bool PieceDigests::Reserve(std::size_t pieces) {
  try {
    slots_.assign(pieces, Slot{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  overrun_ = false;
  return true;
}

void PieceDigests::Record(std::size_t piece, const std::uint8_t* bytes, std::size_t size) {
  if (piece >= slots_.size()) {
    overrun_ = true;
    return;
  }
  sha256::Hasher hasher;
  hasher.Add(bytes, size);
  slots_[piece].digest = hasher.Finish();
  slots_[piece].recorded = true;
}

bool PieceDigests::SameAs(const PieceDigests& other) const {
  if (overrun_ || other.overrun_ || slots_.size() != other.slots_.size()) return false;
  for (std::size_t k = 0; k < slots_.size(); ++k) {
    if (!slots_[k].recorded || !other.slots_[k].recorded) return false;
    if (slots_[k].digest != other.slots_[k].digest) return false;
  }
  return true;
}

}  // namespace vossbar
