// Working storage: this test program replaces the global operator new so that large
// requests can be counted and made to fail.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "cipher/data_cipher.h"

namespace {

constexpr std::size_t kLarge = 64 * 1024;  // gtest's own allocations stay below this
bool gFailLarge = false;
int gLargeRequests = 0;
std::size_t gLastLargeRequest = 0;

}  // namespace

void* operator new(std::size_t size) {
  if (size >= kLarge) {
    ++gLargeRequests;
    gLastLargeRequest = size;
    if (gFailLarge) throw std::bad_alloc();
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace vossbar {
namespace {

constexpr std::size_t kSize = 1 << 20;

class WorkingStorage : public ::testing::Test {
 protected:
  void SetUp() override {
    gFailLarge = false;
    data_.reserve(kSize + kDesFrameHeadroom);
    data_.assign(kSize, 0x5A);
    gLargeRequests = 0;
  }
  void TearDown() override { gFailLarge = false; }

  const ByteString password_ = {'p', 'w'};
  ByteString data_;
};

TEST_F(WorkingStorage, MovedInBuffersNeedNoFurtherStorage) {
  for (CipherMethod method : {Des, Rc4}) {
    ByteString buffer = std::move(data_);
    buffer = EncryptData(std::move(buffer), password_, method);
    buffer = DecryptData(std::move(buffer), password_, method);
    EXPECT_EQ(buffer.size(), kSize) << "method " << method;
    data_ = std::move(buffer);
  }
  EXPECT_EQ(gLargeRequests, 0);
}

// Not the doubling that growing a vector would ask for: 2 n bytes do not fit beside n in a
// 32-bit process when n is a large file.
TEST_F(WorkingStorage, FrameWithoutHeadroomAsksForExactlyOneFrame) {
  ByteString tight(kSize, 0x5A);
  tight.shrink_to_fit();
  gLargeRequests = 0;
  const ByteString ciphertext = EncryptData(std::move(tight), password_);
  EXPECT_EQ(ciphertext.size(), kSize + 8);
  EXPECT_EQ(gLargeRequests, 1);
  EXPECT_EQ(gLastLargeRequest, kSize + 8);
}

TEST_F(WorkingStorage, NoStorageGivesEmptyResultNotException) {
  ByteString tight(kSize, 0x5A);
  tight.shrink_to_fit();
  gFailLarge = true;
  ByteString result{1};
  EXPECT_NO_THROW(result = EncryptData(std::move(tight), password_));
  EXPECT_TRUE(result.empty());
}

}  // namespace
}  // namespace vossbar
