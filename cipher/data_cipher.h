// The two methods a file is encrypted by, and the bytes they work on.
//
// Two file formats, neither with a header:
//   Des  the DES frame (4-byte little-endian length, the data, zero fill to a multiple of 8)
//        enciphered by DES in ECB mode under the bit-reversed folded password (des_frame.h);
//   Rc4  the data XORed with the RC4 key stream of the password bytes (rc4.h).
// Both are legacy-strength ciphers, kept only so that existing files stay readable. The
// method cannot be told from a file: the user names it again to decrypt.
#pragma once

#include <cstdint>
#include <vector>

namespace vossbar {

using ByteString = std::vector<std::uint8_t>;

enum class CipherMethod { Des = 1, Rc4 = 2 };

}  // namespace vossbar
