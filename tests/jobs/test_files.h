// Small file helpers for the job tests (the folders themselves come from the app driver).
#pragma once

#include <windows.h>
#include <winioctl.h>

#include <cstdint>
#include <string>

#include "cipher/data_cipher.h"
#include "cipher/des.h"
#include "cipher/des_frame.h"
#include "jobs/file_facts.h"
#include "jobs/replacement_file.h"
#include "tests/cipher/reference_cipher.h"

namespace vossbar::testing {

inline ByteString Bytes(const std::string& text) { return ByteString(text.begin(), text.end()); }

// What a job does with its output, in one piece: the bytes into a ReplacementFile of the
// target, committed. False when it is not ok() or a step fails.
inline bool ReplaceWith(const std::wstring& target, const std::string& bytes) {
  ReplacementFile file(target);
  if (!file.ok()) return false;
  DWORD written = 0;
  if (!bytes.empty() && (!WriteFile(file.handle(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                    &written, nullptr) ||
                         written != bytes.size())) {
    return false;
  }
  return file.Commit();
}

// A file of `size` bytes that takes no disk space: marked sparse where the file system
// knows the flag, and on Wine sparse on the host file system anyway.
inline bool MakeSparseFile(const std::wstring& path, std::uint64_t size) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD ignored = 0;
  DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  const bool ok = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  CloseHandle(file);
  return ok;
}

// The DES file of `n` data bytes as far as a job's checks read it: the first block (the
// length field n and data bytes of zero) enciphered under the DES key of `password`, the rest
// of its DesFrameLength(n) bytes sparse. Decrypted, the data is zero but for its first 4
// bytes.
inline bool MakeSparseDesFile(const std::wstring& path, std::size_t n, const ByteString& password) {
  if (!MakeSparseFile(path, DesFrameLength(n))) return false;
  std::uint8_t first[des::kBlockSize] = {};
  StoreDesLengthField(first, n);
  des::CryptBlocks(DesKeySchedule(password, des::Direction::Encrypt), first, 1);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, first, sizeof first, &written, nullptr) && written == sizeof first;
  CloseHandle(file);
  return ok;
}

// Holds a file open with no sharing at all, as another program might.
class HeldOpen {
 public:
  explicit HeldOpen(const std::wstring& path)
      : file_(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldOpen() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;
  bool ok() const { return file_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE file_;
};

}  // namespace vossbar::testing
