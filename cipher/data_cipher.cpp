#include "cipher/data_cipher.h"

#include "cipher/des_frame.h"
#include "cipher/rc4.h"

namespace vossbar {
namespace {

// The working copy is the moved-in (or copied-in) argument itself; every step below
// transforms it in place.
ByteString ApplyRc4(ByteString data, const ByteString& password) {
  rc4::State state;
  rc4::KeySetup(state, password.data(), password.size());
  rc4::Stream(state, data.data(), data.size());
  return data;
}

ByteString ApplyDes(ByteString data, const ByteString& password, des::Direction direction,
                    const BlockRangeRunner& runner) {
  const des::KeySchedule schedule = DesKeySchedule(password, direction);
  const bool done = direction == des::Direction::Encrypt ? EncryptDesFrame(data, schedule, runner)
                                                         : DecryptDesFrame(data, schedule, runner);
  if (!done) return {};
  return data;
}

ByteString Apply(ByteString data, const ByteString& password, CipherMethod method,
                 des::Direction direction, const BlockRangeRunner& runner) noexcept {
  if (data.empty()) return {};
  try {
    if (method == Rc4) return ApplyRc4(std::move(data), password);
    return ApplyDes(std::move(data), password, direction, runner);
  } catch (...) {  // std::bad_alloc or std::length_error: no storage for the frame
    return {};
  }
}

}  // namespace

ByteString EncryptData(ByteString data, const ByteString& password, CipherMethod method,
                       const BlockRangeRunner& runner) {
  return Apply(std::move(data), password, method, des::Direction::Encrypt, runner);
}

ByteString DecryptData(ByteString data, const ByteString& password, CipherMethod method,
                       const BlockRangeRunner& runner) {
  return Apply(std::move(data), password, method, des::Direction::Decrypt, runner);
}

}  // namespace vossbar
