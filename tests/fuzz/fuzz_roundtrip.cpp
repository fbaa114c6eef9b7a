// Encryption as the streamed job does it, any piece size, password and data: the pieces of
// the pass give the whole-buffer reference's file for both methods, the DES file passes its
// first-block check with the data's length, and the decrypting pass gives the data back.
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "cipher/des_frame.h"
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

  const std::optional<ByteString> rc4 =
      test::Rc4PassInMemory(Rc4Pass(data.size(), in.pieceSize), data, in.password);
  if (rc4 != reference::Rc4(data, in.password)) std::abort();
  if (test::Rc4PassInMemory(Rc4Pass(data.size(), in.pieceSize), *rc4, in.password) != data) {
    std::abort();
  }
  return 0;
}
