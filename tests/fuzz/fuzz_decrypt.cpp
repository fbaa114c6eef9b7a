// Decryption of arbitrary files as the streamed job does it: the DES file's first-block
// check accepts exactly what the whole-buffer reference accepts, with its data length, and
// the pieces of the pass then give the reference's bytes. Never a crash.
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
  const ByteString& file = in.data;

  const des::KeySchedule decrypt = DesKeySchedule(in.password, des::Direction::Decrypt);
  const std::optional<std::size_t> n = DesFileDataLength(file.data(), file.size(), decrypt);
  const ByteString want = reference::DecryptDes(file, in.password);
  if (n.has_value() == want.empty()) std::abort();
  if (n && test::DesPassInMemory(DesDecryptPass(file.size(), *n, in.pieceSize), file, decrypt) !=
               want) {
    std::abort();
  }
  return 0;
}
