#include "cipher/block_ranges.h"

namespace vossbar {
namespace {

class Serial final : public BlockRangeRunner {
 public:
  std::size_t Workers() const noexcept override { return 1; }
  void Run(std::size_t count, Job job, void* context) const noexcept override {
    for (std::size_t k = 0; k < count; ++k) job(context, k);
  }
};

}  // namespace

const BlockRangeRunner& SerialRunner() noexcept {
  static const Serial serial;
  return serial;
}

}  // namespace vossbar
