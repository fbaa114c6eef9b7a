// The one way the program overwrites secrets (key material, passwords and their bytes)
// before their memory is used again or given back.
#pragma once

#include <cstddef>

namespace vossbar {

// Zeros `size` bytes at memset speed, in a way the compiler may not drop as a dead store.
// Out of line on purpose: the bitsliced kernel's file is compiled for SSE2, and an inline
// copy made there could be the one the linker keeps for the whole program.
void Wipe(void* bytes, std::size_t size);

}  // namespace vossbar
