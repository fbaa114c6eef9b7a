#include "cipher/data_cipher.h"

namespace vossbar {

ByteString EncryptData(ByteString, const ByteString&, CipherMethod) { return {}; }
ByteString DecryptData(ByteString, const ByteString&, CipherMethod) { return {}; }

}  // namespace vossbar
