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

#include "cipher/data_cipher.h"
#include "cipher/des.h"

namespace vossbar {

using FoldedKey = std::array<std::uint8_t, 8>;

// Eight zero bytes, then password byte k XORed onto folded byte k mod 8, for every k.
FoldedKey FoldPassword(const ByteString& password);

// The DES key: every folded byte with its bit order reversed (0x01 becomes 0x80 and so on),
// so that bit 0x80 of a folded byte lands on a parity bit and has no effect.
des::Key DesKeyFromFoldedKey(const FoldedKey& folded);

// The frame length F for n data bytes: the smallest multiple of 8 not below n + 4.
constexpr std::size_t DesFrameLength(std::size_t n) { return (n + 4 + 7) / 8 * 8; }

// Turns the n data bytes in `buffer` into the enciphered frame of F bytes, in place: no
// allocation when the capacity already holds F bytes, otherwise one of exactly F bytes.
// Frames of des::kParallelBytes and more are enciphered in ranges through `runner`.
// False for empty data or data too long for the length field. Throws std::bad_alloc when
// the storage cannot be had.
bool EncryptDesFrame(ByteString& buffer, const des::Key& key,
                     const BlockRangeRunner& runner = SerialRunner());

// Deciphers the frame in place and leaves its n data bytes in `buffer`. False, with
// `buffer` emptied, when the length is not a positive multiple of 8 or the length field
// is outside 4 <= L - n <= 11, n >= 1. The first block is deciphered and its length field
// checked before anything else, so a wrong key costs one block; the rest goes through
// `runner` as for encryption. The fill bytes are not examined.
bool DecryptDesFrame(ByteString& buffer, const des::Key& key,
                     const BlockRangeRunner& runner = SerialRunner());

}  // namespace vossbar
