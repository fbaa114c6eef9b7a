// DecryptData(EncryptData(x)) == x for both methods, any password, any data.
#include <cstdint>
#include <cstdlib>

#include "cipher/data_cipher.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const auto [password, data] = vossbar::fuzz::SplitPasswordAndData(bytes, size);
  for (vossbar::CipherMethod method : {vossbar::Des, vossbar::Rc4}) {
    const vossbar::ByteString encrypted = vossbar::EncryptData(data, password, method);
    if (encrypted.empty() != data.empty()) std::abort();
    if (vossbar::DecryptData(encrypted, password, method) != data) std::abort();
  }
  return 0;
}
