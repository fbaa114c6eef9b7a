// The key stream's whole turns of i in assembly (cipher/rc4_turns.S), for the x86 processors
// whose calling convention the file follows: 32-bit x86 (cdecl) and 64-bit x86 outside
// Windows (System V). Elsewhere cipher/rc4.cpp runs the same steps in C++.
// Included by the assembly too, so the two agree on when it exists.
#pragma once

#if defined(__GNUC__) && (defined(__i386__) || (defined(__x86_64__) && !defined(_WIN32)))
#define VOSSBAR_RC4_TURNS_IN_ASSEMBLY 1
#endif

#if defined(VOSSBAR_RC4_TURNS_IN_ASSEMBLY) && !defined(__ASSEMBLER__)
#include <cstddef>
#include <cstdint>

extern "C" {
// Runs `turns` >= 1 whole turns of i (256 steps each, from i == 0 to i == 255) over s, the
// permutation as 32-bit words, XORing the key stream onto data[0 .. 256 * turns). j is the
// index before the first step; returns it after the last.
std::uint32_t vossbar_rc4_turns(std::uint32_t* s, std::uint8_t* data, std::size_t turns,
                                std::uint32_t j);
}
#endif
