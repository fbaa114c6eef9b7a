// Overwrites secrets held in strings and byte vectors before their memory is given back.
#pragma once

#include <string>
#include <vector>

#include "cipher/wipe.h"

namespace vossbar {

// Wipes the whole capacity, not just the size: a string that shrank still holds
// the old characters behind its end.
template <typename Char>
void SecureWipe(std::basic_string<Char>& text) {
  Wipe(text.data(), text.capacity() * sizeof(Char));
  text.clear();
}

template <typename T>
void SecureWipe(std::vector<T>& bytes) {
  Wipe(bytes.data(), bytes.capacity() * sizeof(T));
  bytes.clear();
}

// Wipes a secret when its scope ends, however the scope is left.
template <typename Secret>
class WipeOnExit {
 public:
  explicit WipeOnExit(Secret& secret) : secret_(secret) {}
  WipeOnExit(const WipeOnExit&) = delete;
  WipeOnExit& operator=(const WipeOnExit&) = delete;
  ~WipeOnExit() { SecureWipe(secret_); }

 private:
  Secret& secret_;
};

}  // namespace vossbar
