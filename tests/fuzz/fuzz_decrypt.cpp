// DecryptData on arbitrary bytes and passwords, by both methods: never a crash, and the
// result lengths the formats allow.
#include <cstdint>
#include <cstdlib>

#include "cipher/data_cipher.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const auto [password, data] = vossbar::fuzz::SplitPasswordAndData(bytes, size);

  const vossbar::ByteString des = vossbar::DecryptData(data, password, vossbar::Des);
  if (!des.empty() && (data.size() % 8 != 0 || data.size() - des.size() < 4 ||
                       data.size() - des.size() > 11)) {
    std::abort();
  }
  const vossbar::ByteString rc4 = vossbar::DecryptData(data, password, vossbar::Rc4);
  if (rc4.size() != data.size()) std::abort();
  return 0;
}
