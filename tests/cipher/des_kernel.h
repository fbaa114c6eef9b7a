// The two DES kernels for tests: each test of the block step can run once per kernel, the
// bitsliced one being skipped where this build or processor cannot run it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cipher/des.h"
#include "cipher/des_bitslice.h"

namespace vossbar::test {

// Auto is des::CryptBlocks, which chooses by length; the others run one kernel for every length.
enum class Kernel { Auto, Table, Bitsliced };

inline void CryptBy(Kernel kernel, const des::KeySchedule& schedule, std::uint8_t* blocks,
                    std::size_t blockCount) {
  switch (kernel) {
    case Kernel::Auto: return des::CryptBlocks(schedule, blocks, blockCount);
    case Kernel::Table: return des::detail::CryptTableBlocks(schedule, blocks, blockCount);
    case Kernel::Bitsliced:
      return des::bitslice::CryptBlocks(schedule.words.data(), blocks, blockCount);
  }
}

inline const char* KernelName(Kernel kernel) {
  switch (kernel) {
    case Kernel::Auto: return "auto";
    case Kernel::Table: return "table";
    case Kernel::Bitsliced: return "bitsliced";
  }
  return "?";
}

// The kernels this machine runs: the table one always, the bitsliced one with SSE2.
inline std::vector<Kernel> RunnableKernels() {
  std::vector<Kernel> kernels = {Kernel::Table};
  if (des::detail::BitslicedAvailable()) kernels.push_back(Kernel::Bitsliced);
  return kernels;
}

}  // namespace vossbar::test
