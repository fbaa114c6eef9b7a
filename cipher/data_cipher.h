// The data cipher service: turns a byte string and a password into ciphertext and back.
//
// Two methods, two file formats, neither with a header:
//   Des  the DES frame (4-byte little-endian length, the data, zero fill to a multiple of 8)
//        enciphered by DES in ECB mode under the bit-reversed folded password;
//   Rc4  the data XORed with the RC4 key stream of the password bytes.
// Both are legacy-strength ciphers, kept only so that existing files stay readable.
//
// Every failure (empty input, a rejected frame, no memory) is an empty result; nothing
// is thrown past these functions and nothing is printed.
#pragma once

#include <cstdint>
#include <vector>

#include "cipher/block_ranges.h"

namespace vossbar {

using ByteString = std::vector<std::uint8_t>;

// The method code as stored by callers: 2 selects RC4, every other value selects DES.
enum CipherMethod : std::int32_t { Des = 1, Rc4 = 2 };

// `data` is taken by value: a caller that moves its buffer in gets the result back in
// that same storage, without a second full copy (DES encryption needs kDesFrameHeadroom
// bytes of spare capacity for that; with less, one buffer of exactly the frame's length
// is allocated). A caller that passes an lvalue keeps its bytes unchanged; the copy into
// `data` is then made at its call, outside these functions.
//
// DES of 1 MiB and more runs on every worker of `runner`, each on a range of whole blocks
// (the bytes are the same as with one thread); RC4 always runs on the calling thread.
ByteString EncryptData(ByteString data, const ByteString& password, CipherMethod method = Des,
                       const BlockRangeRunner& runner = SerialRunner());
ByteString DecryptData(ByteString data, const ByteString& password, CipherMethod method = Des,
                       const BlockRangeRunner& runner = SerialRunner());

// Spare capacity a buffer handed to EncryptData needs so that DES framing stays in place.
inline constexpr std::size_t kDesFrameHeadroom = 12;

}  // namespace vossbar
