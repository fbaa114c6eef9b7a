// The streamed job's DES pass with buffers in place of files: every piece planned and
// prepared by the job's own arithmetic (jobs/stream_plan.h), filled from the input, ciphered
// by the kernel and written at its place in the output, one piece after another. For the
// tests and fuzzers that hold the pieces against the whole-buffer reference.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "cipher/data_cipher.h"
#include "cipher/des.h"
#include "jobs/stream_plan.h"

namespace vossbar::test {

// The output of the pass over `input` under `schedule`; nothing when a piece needs more than
// the memory the job's pass gives it, reads past the input or writes past the output, or when the pieces do not read every input byte and
// write every output byte exactly once.
inline std::optional<ByteString> DesPassInMemory(const PassShape& shape, const ByteString& input,
                                                 const des::KeySchedule& schedule) {
  const std::size_t outputSize =
      static_cast<std::size_t>(shape.kind == PassKind::DesDecrypt ? shape.n : shape.length);
  ByteString output(outputSize, 0);
  std::vector<int> reads(input.size(), 0), writes(outputSize, 0);
  ByteString buffer(PieceBufferSize(shape));  // as much as the job's pass gives a piece
  for (std::size_t piece = 0; piece < PieceCount(shape); ++piece) {
    std::fill(buffer.begin(), buffer.end(), std::uint8_t{0xA5});  // what a buffer held before
    const PiecePlan plan = PlanPiece(shape, piece);
    if (plan.cipherSize > buffer.size() || plan.cipherSize % des::kBlockSize != 0 ||
        plan.inputAt + plan.inputSize > plan.cipherSize ||
        plan.outputAt + plan.outputSize > plan.cipherSize ||
        plan.inputOffset + plan.inputSize > input.size() ||
        plan.outputOffset + plan.outputSize > outputSize) {
      return std::nullopt;
    }
    std::uint8_t* const data = PreparePiece(shape, plan, buffer.data());
    if (data != buffer.data() + plan.inputAt) return std::nullopt;
    const auto from = input.begin() + static_cast<std::ptrdiff_t>(plan.inputOffset);
    std::copy(from, from + static_cast<std::ptrdiff_t>(plan.inputSize), data);
    for (std::size_t k = 0; k < plan.inputSize; ++k) ++reads[plan.inputOffset + k];
    des::CryptBlocks(schedule, buffer.data(), plan.cipherSize / des::kBlockSize);
    std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(plan.outputAt),
              buffer.begin() + static_cast<std::ptrdiff_t>(plan.outputAt + plan.outputSize),
              output.begin() + static_cast<std::ptrdiff_t>(plan.outputOffset));
    for (std::size_t k = 0; k < plan.outputSize; ++k) ++writes[plan.outputOffset + k];
  }
  const auto once = [](int count) { return count == 1; };
  // Decryption reads the whole frame; encryption's pieces read only the data bytes they hold.
  if (!std::all_of(writes.begin(), writes.end(), once)) return std::nullopt;
  if (!std::all_of(reads.begin(), reads.end(), once)) return std::nullopt;
  return output;
}

}  // namespace vossbar::test
