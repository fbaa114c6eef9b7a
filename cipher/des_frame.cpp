#include "cipher/des_frame.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vossbar {
namespace {

constexpr std::size_t kLengthFieldSize = 4;

std::uint8_t ReverseBits(std::uint8_t byte) {
  std::uint8_t reversed = 0;
  for (int bit = 0; bit < 8; ++bit, byte >>= 1) {
    reversed = static_cast<std::uint8_t>(reversed << 1 | (byte & 1));
  }
  return reversed;
}

void StoreLengthField(std::uint8_t* p, std::int32_t n) {
  const auto v = static_cast<std::uint32_t>(n);
  for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(v >> (8 * k));
}

std::int32_t LoadLengthField(const std::uint8_t* p) {
  std::uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = v << 8 | p[k];
  return static_cast<std::int32_t>(v);
}

}  // namespace

FoldedKey FoldPassword(const ByteString& password) {
  FoldedKey folded{};
  for (std::size_t k = 0; k < password.size(); ++k) folded[k % 8] ^= password[k];
  return folded;
}

des::Key DesKeyFromFoldedKey(const FoldedKey& folded) {
  des::Key key;
  std::transform(folded.begin(), folded.end(), key.begin(), ReverseBits);
  return key;
}

bool EncryptDesFrame(ByteString& buffer, const des::Key& key, const BlockRangeRunner& runner) {
  const std::size_t n = buffer.size();
  if (n == 0 || n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return false;
  }
  const std::size_t frameLength = DesFrameLength(n);
  // reserve() asks for exactly F bytes, where growing by resize() alone might ask for 2n.
  if (buffer.capacity() < frameLength) buffer.reserve(frameLength);
  buffer.resize(frameLength);

  std::uint8_t* frame = buffer.data();
  std::memmove(frame + kLengthFieldSize, frame, n);
  StoreLengthField(frame, static_cast<std::int32_t>(n));
  std::fill(frame + kLengthFieldSize + n, frame + frameLength, std::uint8_t{0});
  des::CryptBlockRanges(des::MakeKeySchedule(key, des::Direction::Encrypt), frame,
                        frameLength / des::kBlockSize, des::RangeCount(frameLength, runner),
                        runner);
  return true;
}

bool DecryptDesFrame(ByteString& buffer, const des::Key& key, const BlockRangeRunner& runner) {
  const std::size_t length = buffer.size();
  if (length == 0 || length % des::kBlockSize != 0) {
    buffer.clear();
    return false;
  }
  std::uint8_t* frame = buffer.data();
  const des::KeySchedule schedule = des::MakeKeySchedule(key, des::Direction::Decrypt);
  des::CryptBlocks(schedule, frame, 1);

  const std::int64_t n = LoadLengthField(frame);
  const auto l = static_cast<std::int64_t>(length);
  if (n < 1 || n > l - 4 || l >= n + 12) {
    buffer.clear();
    return false;
  }
  des::CryptBlockRanges(schedule, frame + des::kBlockSize, length / des::kBlockSize - 1,
                        des::RangeCount(length, runner), runner);
  std::memmove(frame, frame + kLengthFieldSize, static_cast<std::size_t>(n));
  buffer.resize(static_cast<std::size_t>(n));
  return true;
}

}  // namespace vossbar
