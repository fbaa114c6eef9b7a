#include "jobs/stream_plan.h"

#include <algorithm>

#include "cipher/des_frame.h"

namespace vossbar {

PassShape DesEncryptPass(std::size_t n, std::size_t pieceSize) {
  return {PassKind::DesEncrypt, DesFrameLength(n), n, pieceSize};
}

PassShape DesDecryptPass(std::uint64_t frameLength, std::size_t n, std::size_t pieceSize) {
  return {PassKind::DesDecrypt, frameLength, n, pieceSize};
}

std::size_t PieceCount(const PassShape& shape) {
  return static_cast<std::size_t>((shape.length + shape.pieceSize - 1) / shape.pieceSize);
}

std::size_t PieceBufferSize(const PassShape& shape) {
  return static_cast<std::size_t>(std::min<std::uint64_t>(shape.pieceSize, shape.length));
}

PiecePlan PlanPiece(const PassShape& shape, std::size_t piece) {
  const std::uint64_t begin = std::uint64_t{piece} * shape.pieceSize;
  const std::uint64_t end = std::min<std::uint64_t>(begin + shape.pieceSize, shape.length);
  const auto size = static_cast<std::size_t>(end - begin);
  const DataInFrame data = DataInFrameRange(shape.n, static_cast<std::size_t>(begin),
                                            static_cast<std::size_t>(end));
  if (shape.kind == PassKind::DesEncrypt) {
    return {data.dataBegin, data.size(), data.offset, size, begin, size, 0};
  }
  return {begin, size, 0, size, data.dataBegin, data.size(), data.offset};
}

std::uint8_t* PreparePiece(const PassShape& shape, const PiecePlan& plan, std::uint8_t* buffer) {
  std::uint8_t* const data = buffer + plan.inputAt;
  std::fill(buffer, data, std::uint8_t{0});
  std::fill(data + plan.inputSize, buffer + plan.cipherSize, std::uint8_t{0});
  if (shape.kind == PassKind::DesEncrypt && plan.outputOffset == 0) {
    StoreDesLengthField(buffer, shape.n);
  }
  return data;
}

std::size_t DesThreads(std::uint64_t frameLength, std::size_t processors) {
  if (frameLength < kParallelBytes) return 1;
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(
      frameLength / kMinThreadBytes, 1, std::max<std::size_t>(1, processors)));
}

}  // namespace vossbar
