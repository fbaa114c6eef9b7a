// The proof that an encrypted file on the disk gives back the data a pass read: the file read
// again from the disk, not from the system's cache where the system allows it, deciphered in
// memory piece by piece as the pass cut it (the read-back passes of jobs/file_stream.h), each
// piece's digest held against the pass's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "cipher/data_cipher.h"
#include "cipher/des.h"
#include "jobs/job_progress.h"
#include "jobs/piece_digests.h"

namespace vossbar {

enum class ReadBack {
  Same,        // every piece deciphers to the bytes the pass read, and the file's size is its format's
  Differs,     // a piece, the length field or the size does not
  ReadFailed,  // the file could not be opened or read
  Cancelled,   // JobProgress::Cancel, seen between pieces
  NoMemory,
};

// The DES file at `path` of n data bytes, against `read` (EncryptDesStream's digests).
ReadBack ReadBackDesFile(const std::wstring& path, std::size_t n, const des::KeySchedule& decryption,
                         const PieceDigests& read, JobProgress& progress);

// The RC4 file at `path` of `size` bytes, against `read` (Rc4Stream's digests).
ReadBack ReadBackRc4File(const std::wstring& path, std::uint64_t size, const ByteString& password,
                         const PieceDigests& read, JobProgress& progress);

}  // namespace vossbar
