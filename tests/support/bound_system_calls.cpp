// The program binds its late-bound system calls as it starts; a test that runs the window
// library's parts in its own process binds them the same way, before its first case.
#include <gtest/gtest.h>

#include "win32/late_bound_calls.h"

namespace vossbar::testing {
namespace {

class BoundSystemCalls : public ::testing::Environment {
 public:
  void SetUp() override {
    for (CallerMode mode : {CallerMode::AnyMode, CallerMode::MainWindow}) {
      const std::optional<UnboundCall> unbound = BindLateBoundCalls(mode);
      ASSERT_FALSE(unbound) << "cannot bind " << unbound->function;
    }
  }
};

::testing::Environment* const kBound = ::testing::AddGlobalTestEnvironment(new BoundSystemCalls);

}  // namespace
}  // namespace vossbar::testing
