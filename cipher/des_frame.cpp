#include "cipher/des_frame.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "cipher/wipe.h"

namespace vossbar {
namespace {

std::uint8_t ReverseBits(std::uint8_t byte) {
  std::uint8_t reversed = 0;
  for (int bit = 0; bit < 8; ++bit, byte >>= 1) {
    reversed = static_cast<std::uint8_t>(reversed << 1 | (byte & 1));
  }
  return reversed;
}

std::int32_t LoadLengthField(const std::uint8_t* p) {
  std::uint32_t v = 0;
  for (std::size_t k = kDesLengthFieldSize; k-- > 0;) v = v << 8 | p[k];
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

des::KeySchedule DesKeySchedule(const ByteString& password, des::Direction direction) {
  FoldedKey folded = FoldPassword(password);
  des::Key key = DesKeyFromFoldedKey(folded);
  des::KeySchedule schedule = des::MakeKeySchedule(key, direction);
  Wipe(folded.data(), folded.size());
  Wipe(key.data(), key.size());
  return schedule;
}

void StoreDesLengthField(std::uint8_t* frame, std::size_t n) {
  const auto v = static_cast<std::uint32_t>(n);
  for (std::size_t k = 0; k < kDesLengthFieldSize; ++k) {
    frame[k] = static_cast<std::uint8_t>(v >> (8 * k));
  }
}

std::optional<std::size_t> DesDataLength(const std::uint8_t* firstBlock,
                                         std::uint64_t frameLength) {
  if (frameLength == 0 || frameLength % des::kBlockSize != 0) return std::nullopt;
  const std::int64_t n = LoadLengthField(firstBlock);
  // What the frame holds beside the data: the length field and a fill shorter than a block.
  const std::int64_t overhead = static_cast<std::int64_t>(frameLength) - n;
  constexpr auto kLengthField = static_cast<std::int64_t>(kDesLengthFieldSize);
  constexpr auto kBlock = static_cast<std::int64_t>(des::kBlockSize);
  if (n < 1 || overhead < kLengthField || overhead >= kLengthField + kBlock) return std::nullopt;
  return static_cast<std::size_t>(n);
}

DataInFrame DataInFrameRange(std::size_t n, std::size_t frameBegin, std::size_t frameEnd) {
  // Frame byte kDesLengthFieldSize + i holds data byte i.
  const std::size_t begin = std::max(frameBegin, kDesLengthFieldSize);
  const std::size_t end = std::min(frameEnd, n + kDesLengthFieldSize);
  if (begin >= end) return {};
  return {begin - kDesLengthFieldSize, end - kDesLengthFieldSize, begin - frameBegin};
}

bool EncryptDesFrame(ByteString& buffer, const des::KeySchedule& schedule,
                     const BlockRangeRunner& runner) {
  const std::size_t n = buffer.size();
  if (n == 0 || n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return false;
  }
  const std::size_t frameLength = DesFrameLength(n);
  // reserve() asks for exactly F bytes, where growing by resize() alone might ask for 2n.
  if (buffer.capacity() < frameLength) buffer.reserve(frameLength);
  buffer.resize(frameLength);

  std::uint8_t* frame = buffer.data();
  std::memmove(frame + kDesLengthFieldSize, frame, n);
  StoreDesLengthField(frame, n);
  std::fill(frame + kDesLengthFieldSize + n, frame + frameLength, std::uint8_t{0});
  des::CryptBlockRanges(schedule, frame, frameLength / des::kBlockSize,
                        des::RangeCount(frameLength, runner), runner);
  return true;
}

bool DecryptDesFrame(ByteString& buffer, const des::KeySchedule& schedule,
                     const BlockRangeRunner& runner) {
  const std::size_t length = buffer.size();
  std::uint8_t* frame = buffer.data();
  std::optional<std::size_t> n;
  if (length != 0 && length % des::kBlockSize == 0) {
    des::CryptBlocks(schedule, frame, 1);
    n = DesDataLength(frame, length);
  }
  if (!n) {
    buffer.clear();
    return false;
  }
  des::CryptBlockRanges(schedule, frame + des::kBlockSize, length / des::kBlockSize - 1,
                        des::RangeCount(length, runner), runner);
  std::memmove(frame, frame + kDesLengthFieldSize, *n);
  buffer.resize(*n);
  return true;
}

}  // namespace vossbar
