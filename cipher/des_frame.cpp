#include "cipher/des_frame.h"

#include <algorithm>
#include <cstring>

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

std::optional<std::size_t> DesFileDataLength(const std::uint8_t* firstBlock,
                                             std::uint64_t fileLength,
                                             const des::KeySchedule& decryption) {
  if (fileLength == 0 || fileLength % des::kBlockSize != 0) return std::nullopt;
  std::uint8_t block[des::kBlockSize];
  std::memcpy(block, firstBlock, sizeof block);
  des::CryptBlocks(decryption, block, 1);
  const std::int64_t n = LoadLengthField(block);
  Wipe(block, sizeof block);
  // What the frame holds beside the data: the length field and a fill shorter than a block.
  const std::int64_t overhead = static_cast<std::int64_t>(fileLength) - n;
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

}  // namespace vossbar
