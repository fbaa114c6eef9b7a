#include "jobs/read_back.h"

#include <windows.h>

#include <algorithm>

#include "cipher/des_frame.h"
#include "cipher/rc4.h"
#include "cipher/wipe.h"
#include "jobs/file_facts.h"
#include "jobs/piece_io.h"
#include "jobs/stream_plan.h"
#include "win32/handles.h"

namespace vossbar {
namespace {

// Unbuffered reads come from the disk, at offsets and of sizes that are multiples of its
// sector, into memory aligned to it: whole pieces at their multiples, into pages. A file
// system that refuses them (a network share, some RAM disks) is read through the cache,
// after the job's flush.
UniqueHandle OpenForReadBack(const std::wstring& path) {
  const DWORD share = FILE_SHARE_READ;
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                FILE_FLAG_NO_BUFFERING | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) {
    file.reset(CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                           FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  }
  return file;
}

// A piece-sized buffer in pages of its own, the alignment unbuffered reads need.
class PageBuffer {
 public:
  PageBuffer()
      : bytes_(static_cast<std::uint8_t*>(
            VirtualAlloc(nullptr, kStreamPiece, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))) {}
  // It last held a piece of the user's data in the clear.
  ~PageBuffer() {
    if (!bytes_) return;
    Wipe(bytes_, kStreamPiece);
    VirtualFree(bytes_, 0, MEM_RELEASE);
  }
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;
  std::uint8_t* get() const { return bytes_; }

 private:
  std::uint8_t* bytes_;
};

// The whole piece at `number`, which may come short only at the file's end: exactly `size`
// bytes of it must arrive.
bool ReadWholePiece(HANDLE file, std::size_t number, std::uint8_t* into, std::size_t size) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(std::uint64_t{number} * kStreamPiece);
  if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN)) return false;
  DWORD got = 0;
  if (!ReadFile(file, into, static_cast<DWORD>(kStreamPiece), &got, nullptr)) return false;
  return got >= size;
}

// The pieces of a file read back in order: `decipher(number, buffer)` deciphers piece `number`
// and records its digest, false when the piece proves the file wrong.
template <typename Decipher>
ReadBack ReadPieces(const std::wstring& path, std::uint64_t length, std::size_t pieces,
                    JobProgress& progress, Decipher decipher) {
  const UniqueHandle file = OpenForReadBack(path);
  if (!file) return ReadBack::ReadFailed;
  const std::optional<FileStamp> stamp = StampOf(file.get());
  if (!stamp) return ReadBack::ReadFailed;
  if (stamp->size != length) return ReadBack::Differs;
  const PageBuffer buffer;
  if (!buffer.get()) return ReadBack::NoMemory;
  for (std::size_t k = 0; k < pieces; ++k) {
    if (progress.Cancelled()) return ReadBack::Cancelled;
    const std::uint64_t begin = std::uint64_t{k} * kStreamPiece;
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(kStreamPiece, length - begin));
    if (!ReadWholePiece(file.get(), k, buffer.get(), size)) return ReadBack::ReadFailed;
    if (!decipher(k, buffer.get())) return ReadBack::Differs;
  }
  return ReadBack::Same;
}

}  // namespace

ReadBack ReadBackDesFile(const std::wstring& path, std::size_t n, const des::KeySchedule& decryption,
                         const PieceDigests& read, JobProgress& progress) {
  const std::uint64_t length = DesFrameLength(n);
  const PassShape shape = DesDecryptPass(length, n, kStreamPiece);
  PieceDigests again;
  if (!again.Reserve(PieceCount(shape))) return ReadBack::NoMemory;
  const ReadBack end = ReadPieces(path, length, PieceCount(shape), progress,
                                  [&](std::size_t k, std::uint8_t* buffer) {
    // The length field is no data byte: checked on its own, in a copy.
    if (k == 0 && DesFileDataLength(buffer, length, decryption) != n) return false;
    const PiecePlan plan = PlanPiece(shape, k);
    des::CryptBlocks(decryption, buffer, plan.cipherSize / des::kBlockSize);
    again.Record(k, buffer + plan.outputAt, plan.outputSize);
    return true;
  });
  if (end != ReadBack::Same) return end;
  return again.SameAs(read) ? ReadBack::Same : ReadBack::Differs;
}

ReadBack ReadBackRc4File(const std::wstring& path, std::uint64_t size, const ByteString& password,
                         const PieceDigests& read, JobProgress& progress) {
  const auto pieces = static_cast<std::size_t>((size + kStreamPiece - 1) / kStreamPiece);
  PieceDigests again;
  if (!again.Reserve(pieces)) return ReadBack::NoMemory;
  rc4::State state;
  rc4::KeySetup(state, password.data(), password.size());
  const ReadBack end = ReadPieces(path, size, pieces, progress, [&](std::size_t k, std::uint8_t* buffer) {
    const std::uint64_t begin = std::uint64_t{k} * kStreamPiece;
    const auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(kStreamPiece, size - begin));
    rc4::Stream(state, buffer, chunk);
    again.Record(k, buffer, chunk);
    return true;
  });
  if (end != ReadBack::Same) return end;
  return again.SameAs(read) ? ReadBack::Same : ReadBack::Differs;
}

}  // namespace vossbar
