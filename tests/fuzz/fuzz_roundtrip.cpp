// Encryption as the streamed job does it, any piece size, password and data: the pieces of
// the DES pass give the whole-buffer reference's file, which passes its first-block check
// with the data's length, and the decrypting pass gives the data back; RC4 enciphered piece
// by piece, the key stream running on from one piece to the next as in the job's pipeline,
// gives the reference's bytes of one stream over the whole.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "cipher/des_frame.h"
#include "cipher/rc4.h"
#include "tests/cipher/reference_cipher.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/jobs/memory_pass.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace vossbar;
  const fuzz::Input in = fuzz::SplitInput(bytes, size);
  const ByteString& data = in.data;
  if (data.empty()) return 0;  // the job refuses an empty input before any pass

  const des::KeySchedule encrypt = DesKeySchedule(in.password, des::Direction::Encrypt);
  const des::KeySchedule decrypt = DesKeySchedule(in.password, des::Direction::Decrypt);
  const std::optional<ByteString> file =
      test::DesPassInMemory(DesEncryptPass(data.size(), in.pieceSize), data, encrypt);
  if (file != reference::EncryptDes(data, in.password)) std::abort();
  if (DesFileDataLength(file->data(), file->size(), decrypt) != data.size()) std::abort();
  if (test::DesPassInMemory(DesDecryptPass(file->size(), data.size(), in.pieceSize), *file,
                            decrypt) != data) {
    std::abort();
  }

  ByteString pieces = data;
  rc4::State state;
  rc4::KeySetup(state, in.password.data(), in.password.size());
  for (std::size_t at = 0; at < pieces.size(); at += in.rc4PieceSize) {
    rc4::Stream(state, pieces.data() + at, std::min(in.rc4PieceSize, pieces.size() - at));
  }
  if (pieces != reference::Rc4(data, in.password)) std::abort();
  if (reference::Rc4(pieces, in.password) != data) std::abort();
  return 0;
}
