#include "jobs/piece_io.h"

namespace vossbar {
namespace {

bool SeekTo(HANDLE file, std::uint64_t offset) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) != FALSE;
}

}  // namespace

StreamEnd EndOfRead(ReadResult read) {
  switch (read) {
    case ReadResult::Read:
      return StreamEnd::Done;
    case ReadResult::Short:
      return StreamEnd::InputChanged;
    case ReadResult::Failed:
      break;
  }
  return StreamEnd::ReadFailed;
}

ReadResult ReadAt(HANDLE file, std::uint64_t offset, std::uint8_t* into, std::size_t size) {
  return ReadAtLeast(file, offset, into, size, size);
}

ReadResult ReadAtLeast(HANDLE file, std::uint64_t offset, std::uint8_t* into, std::size_t size,
                       std::size_t room) {
  if (size == 0) return ReadResult::Read;
  if (!SeekTo(file, offset)) return ReadResult::Failed;
  // A disk file gives all that was asked for unless it ends first.
  DWORD arrived = 0;
  if (!ReadFile(file, into, static_cast<DWORD>(room), &arrived, nullptr)) return ReadResult::Failed;
  return arrived >= size ? ReadResult::Read : ReadResult::Short;
}

bool WriteAt(HANDLE file, std::uint64_t offset, const std::uint8_t* from, std::size_t size) {
  if (size == 0) return true;
  if (!SeekTo(file, offset)) return false;
  DWORD written = 0;
  return WriteFile(file, from, static_cast<DWORD>(size), &written, nullptr) && written == size;
}

}  // namespace vossbar
