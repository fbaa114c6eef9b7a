// DES over SSE2 registers, bitsliced: 128 blocks at a time, bit k of every one of them in
// the k-th register, the S-boxes as Boolean circuits (des_sbox_circuits.h). Only this
// kernel's own file is compiled for SSE2; des.cpp calls it only when the processor has
// SSE2, and hands it the round keys of a KeySchedule, so decryption is encryption under the
// reversed round keys here too.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vossbar::des::bitslice {

// Blocks per pass of the kernel.
inline constexpr std::size_t kLanes = 128;

// Whether this build has the kernel (x86 with the compiler's SSE2 support).
bool CompiledIn();

// Enciphers or deciphers `blockCount` contiguous blocks in place, each by itself, under the
// 32 words of round keys of a KeySchedule. A last pass of fewer than kLanes blocks costs as
// much as a full one. Needs SSE2.
void CryptBlocks(const std::uint32_t* roundKeyWords, std::uint8_t* blocks, std::size_t blockCount);

}  // namespace vossbar::des::bitslice
