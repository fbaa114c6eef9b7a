// The DES file format, a layer above DES: the DES frame (the length field, the data, the
// zero fill) enciphered block by block in ECB mode under the DES key made from the password.
//
//   offset 0      4 bytes  length field: n, signed 32-bit little-endian
//   offset 4      n bytes  the data
//   offset 4 + n  f bytes  zero fill, f = (8 - (n + 4) mod 8) mod 8
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "cipher/data_cipher.h"
#include "cipher/des.h"

namespace vossbar {

using FoldedKey = std::array<std::uint8_t, 8>;

// Eight zero bytes, then password byte k XORed onto folded byte k mod 8, for every k.
FoldedKey FoldPassword(const ByteString& password);

// The DES key: every folded byte with its bit order reversed (0x01 becomes 0x80 and so on),
// so that bit 0x80 of a folded byte lands on a parity bit and has no effect.
des::Key DesKeyFromFoldedKey(const FoldedKey& folded);

// The round keys of the DES key made from the password; the folded key and the DES key on
// the way are wiped.
des::KeySchedule DesKeySchedule(const ByteString& password, des::Direction direction);

inline constexpr std::size_t kDesLengthFieldSize = 4;

// The most data a DES file holds, 2^31 - 1 bytes: its length field is a signed 32-bit number.
inline constexpr std::size_t kMaxDesDataLength = 0x7FFFFFFF;

// The frame length F for n data bytes: the smallest multiple of 8 not below n + 4.
constexpr std::size_t DesFrameLength(std::size_t n) {
  return (n + kDesLengthFieldSize + des::kBlockSize - 1) / des::kBlockSize * des::kBlockSize;
}
// The frame of the most data, 2^31 + 8 bytes, is counted in a size_t, even a 32-bit one: so is
// every offset into a DES file.
static_assert(DesFrameLength(kMaxDesDataLength) > kMaxDesDataLength);

// Writes n into the length field at the start of a frame.
void StoreDesLengthField(std::uint8_t* frame, std::size_t n);

// The check a DES file carries: the data length n that the file's first block announces,
// deciphered (in a copy, wiped after) under `decryption`, for a file of `fileLength` bytes.
// Nothing when the length is not a positive multiple of 8 or the length field breaks the
// rule 4 <= L - n <= 11, n >= 1: a wrong password, a file made by RC4 or one this program
// did not make fails here in practice (a random field passes with a chance of 8 in 2^32).
std::optional<std::size_t> DesFileDataLength(const std::uint8_t* firstBlock,
                                             std::uint64_t fileLength,
                                             const des::KeySchedule& decryption);

// Where the data bytes lie in the frame bytes [frameBegin, frameEnd) of a frame of n data
// bytes: data bytes [dataBegin, dataEnd), starting `offset` bytes after frameBegin. The
// rest of that range is the length field or the fill. A frame cut into pieces at any
// offsets maps each piece onto its own stretch of the data this way.
struct DataInFrame {
  std::size_t dataBegin = 0;
  std::size_t dataEnd = 0;
  std::size_t offset = 0;
  std::size_t size() const { return dataEnd - dataBegin; }
};
DataInFrame DataInFrameRange(std::size_t n, std::size_t frameBegin, std::size_t frameEnd);

}  // namespace vossbar
