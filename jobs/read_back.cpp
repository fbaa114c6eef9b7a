#include "jobs/read_back.h"

#include <windows.h>

#include "cipher/des_frame.h"
#include "cipher/rc4.h"
#include "jobs/file_facts.h"
#include "jobs/file_stream.h"
#include "win32/handles.h"

namespace vossbar {
namespace {

// Unbuffered reads come from the disk, at offsets and of sizes that are multiples of its
// sector, into memory aligned to it: whole pieces at their multiples, into pages (the
// read-back passes of jobs/file_stream.h). A file system that refuses them (a network share,
// some RAM disks) is read through the cache, after the job's flush.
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

ReadBack ReadBackOf(StreamEnd end) {
  switch (end) {
    case StreamEnd::Done:
      break;
    case StreamEnd::InputChanged:
      return ReadBack::Differs;
    case StreamEnd::ReadFailed:
    case StreamEnd::WriteFailed:  // a read-back writes nothing
      return ReadBack::ReadFailed;
    case StreamEnd::Cancelled:
      return ReadBack::Cancelled;
    case StreamEnd::NoMemory:
      return ReadBack::NoMemory;
  }
  return ReadBack::Same;
}

// The file at `path`, of `length` bytes, read back by `pass(file, deciphered)` into the
// digests of its `pieces` pieces, held against `read`.
template <typename Pass>
ReadBack ReadBackFile(const std::wstring& path, std::uint64_t length, std::size_t pieces,
                      const PieceDigests& read, Pass pass) {
  const UniqueHandle file = OpenForReadBack(path);
  if (!file) return ReadBack::ReadFailed;
  const std::optional<FileStamp> stamp = StampOf(file.get());
  if (!stamp) return ReadBack::ReadFailed;
  if (stamp->size != length) return ReadBack::Differs;
  PieceDigests deciphered;
  if (!deciphered.Reserve(pieces)) return ReadBack::NoMemory;
  const ReadBack end = ReadBackOf(pass(file.get(), deciphered));
  if (end != ReadBack::Same) return end;
  return deciphered.SameAs(read) ? ReadBack::Same : ReadBack::Differs;
}

}  // namespace

ReadBack ReadBackDesFile(const std::wstring& path, std::size_t n, const des::KeySchedule& decryption,
                         const PieceDigests& read, JobProgress& progress) {
  return ReadBackFile(path, DesFrameLength(n), DesReadPieces(n), read,
                      [&](HANDLE file, PieceDigests& deciphered) {
                        return ReadBackDesStream(file, n, decryption, progress, deciphered);
                      });
}

ReadBack ReadBackRc4File(const std::wstring& path, std::uint64_t size, const ByteString& password,
                         const PieceDigests& read, JobProgress& progress) {
  rc4::State state;
  rc4::KeySetup(state, password.data(), password.size());
  return ReadBackFile(path, size, Rc4ReadPieces(size), read, [&](HANDLE file, PieceDigests& deciphered) {
    return ReadBackRc4Stream(file, size, state, progress, deciphered);
  });
}

}  // namespace vossbar
