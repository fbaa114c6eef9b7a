// The two DES kernels for tests: each test of CryptBlocks can run once per kernel, the
// bitsliced one being skipped where this build or processor cannot run it.
#pragma once

#include <vector>

#include "cipher/des.h"

namespace vossbar::test {

using des::detail::Kernel;

// CryptBlocks runs `kernel` for every length while the object lives.
class ScopedKernel {
 public:
  explicit ScopedKernel(Kernel kernel) { des::detail::ForceKernel(kernel); }
  ~ScopedKernel() { des::detail::ForceKernel(Kernel::Auto); }
  ScopedKernel(const ScopedKernel&) = delete;
  ScopedKernel& operator=(const ScopedKernel&) = delete;
};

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
