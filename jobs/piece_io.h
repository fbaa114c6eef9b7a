// The unit of a pass over a file: a piece read at its offset in the input and written at its
// offset in the output, and how a pass ends. Shared by the DES pass and RC4's pipeline.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "cipher/des.h"

namespace vossbar {

// The bytes a piece covers: small enough to stay in the processor's cache from its read to its
// write, large enough that the per-piece calls cost little. Under Wine every read and write is
// several calls deep, and the writes of all threads go through one lock: 256 KiB pieces made
// faster jobs than 64 KiB ones (bench/RESULTS.md).
// A multiple of the DES block.
inline constexpr std::size_t kStreamPiece = std::size_t{256} << 10;
static_assert(kStreamPiece % des::kBlockSize == 0);

enum class StreamEnd {
  Done,
  InputChanged,  // a read came short: the input is not the size it was
  ReadFailed,    // the system could not read the input (a device error, a lock)
  WriteFailed,   // a write failed or came short (a full disk)
  Cancelled,     // JobProgress::Cancel, seen between pieces
  NoMemory,      // no memory for the pieces
};

enum class ReadResult { Read, Short, Failed };

// How a read ends the pass: Done when it does not.
StreamEnd EndOfRead(ReadResult read);

// Reads exactly `size` bytes at `offset` (moving the file position): Short when the file
// ends first.
ReadResult ReadAt(HANDLE file, std::uint64_t offset, std::uint8_t* into, std::size_t size);
// Reads `room` bytes at `offset`, of which the first `size` must arrive (room >= size): a
// handle that bypasses the system's cache reads only whole sectors, and the last read of a
// file may then reach past its end, which a short count there tells.
ReadResult ReadAtLeast(HANDLE file, std::uint64_t offset, std::uint8_t* into, std::size_t size,
                       std::size_t room);
// Writes `size` bytes at `offset` (moving the file position): false on an error or a short
// write (a full disk).
bool WriteAt(HANDLE file, std::uint64_t offset, const std::uint8_t* from, std::size_t size);

// Where the pieces come from and go to, at their offsets; called by one thread at a time.
// Read gets memory with room for kStreamPiece bytes whatever `size`, in pages of its own,
// at offsets that are multiples of kStreamPiece, so that it may read whole pieces.
class PieceIo {
 public:
  virtual ReadResult Read(std::uint64_t offset, std::uint8_t* into, std::size_t size) = 0;
  virtual bool Write(std::uint64_t offset, const std::uint8_t* from, std::size_t size) = 0;

 protected:
  ~PieceIo() = default;
};

}  // namespace vossbar
