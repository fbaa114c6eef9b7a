// The pieces of the streamed DES pass: wherever they fall, in memory they give the bytes of
// the whole-buffer reference, each input byte read and each output byte written once; and
// the number of DES threads.
#include "jobs/stream_plan.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "cipher/des_frame.h"
#include "tests/cipher/hex.h"
#include "tests/cipher/reference_cipher.h"
#include "tests/jobs/memory_pass.h"

namespace vossbar {
namespace {

ByteString RandomBytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  ByteString bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

// Around one piece, around a multiple of it by a byte and by a block, the frame's 4 and 4 + 7
// extra bytes against the piece boundaries, the smallest inputs.
TEST(StreamPieces, GiveTheBytesOfTheReferenceWhereverThePiecesFall) {
  const ByteString password = test::Bytes("分块 password");
  const des::KeySchedule encrypt = DesKeySchedule(password, des::Direction::Encrypt);
  const des::KeySchedule decrypt = DesKeySchedule(password, des::Direction::Decrypt);
  for (const std::size_t piece : {8u, 16u, 24u, 64u, 256u}) {
    for (const std::size_t n : {std::size_t{1}, std::size_t{3}, std::size_t{4}, std::size_t{5},
                                piece - 5, piece - 4, piece - 3, piece, piece + 1, piece + 4,
                                piece + 8, 3 * piece - 4, 3 * piece - 1, 3 * piece + 5}) {
      const std::string what = "piece " + std::to_string(piece) + ", n " + std::to_string(n);
      const ByteString data = RandomBytes(n, static_cast<std::uint32_t>(n * 31 + piece));

      const ByteString file = reference::EncryptDes(data, password);
      EXPECT_EQ(test::DesPassInMemory(DesEncryptPass(n, piece), data, encrypt), file) << what;
      const std::optional<std::size_t> checked =
          DesFileDataLength(file.data(), file.size(), decrypt);
      ASSERT_EQ(checked, n) << what;
      EXPECT_EQ(test::DesPassInMemory(DesDecryptPass(file.size(), n, piece), file, decrypt), data)
          << what;

    }
  }
}

// Piece k of the decryption of a DES file gives back exactly the data bytes piece k of its
// encryption read, so that a digest kept per piece of the one pass can be held against the
// other's piece by piece.
TEST(StreamPieces, DecryptionPieceGivesTheDataTheEncryptionPieceRead) {
  for (const std::size_t piece : {8u, 16u, 256u}) {
    for (const std::size_t n : {std::size_t{1}, piece - 4, piece - 3, piece, 3 * piece + 5}) {
      const PassShape encrypt = DesEncryptPass(n, piece);
      const PassShape decrypt = DesDecryptPass(encrypt.length, n, piece);
      ASSERT_EQ(PieceCount(decrypt), PieceCount(encrypt));
      for (std::size_t k = 0; k < PieceCount(encrypt); ++k) {
        const PiecePlan read = PlanPiece(encrypt, k);
        const PiecePlan given = PlanPiece(decrypt, k);
        EXPECT_EQ(given.outputOffset, read.inputOffset) << "piece " << piece << ", n " << n << ", #" << k;
        EXPECT_EQ(given.outputSize, read.inputSize) << "piece " << piece << ", n " << n << ", #" << k;
      }
    }
  }
}

// The fill is not examined: a frame made elsewhere with non-zero fill still gives its data.
TEST(StreamPieces, DecryptionIgnoresTheFill) {
  const ByteString password = test::Bytes("pw");
  const des::KeySchedule decrypt = DesKeySchedule(password, des::Direction::Decrypt);
  ByteString frame(24, 0x5C);
  StoreDesLengthField(frame.data(), 13);
  ByteString file = frame;
  des::CryptBlocks(DesKeySchedule(password, des::Direction::Encrypt), file.data(), 3);
  ASSERT_EQ(DesFileDataLength(file.data(), file.size(), decrypt), 13u);
  const ByteString data(frame.begin() + 4, frame.begin() + 17);
  ASSERT_EQ(reference::DecryptDes(file, password), data);
  for (const std::size_t piece : {8u, 16u, 24u}) {
    EXPECT_EQ(test::DesPassInMemory(DesDecryptPass(24, 13, piece), file, decrypt), data)
        << "piece " << piece;
  }
}

TEST(StreamPieces, CountCoversTheFrame) {
  const struct {
    std::uint64_t frameLength;
    std::size_t piece, pieces;
  } rows[] = {{8, 8, 1}, {16, 8, 2}, {24, 16, 2}, {32, 16, 2},
              {(std::uint64_t{1} << 30) + 8, std::size_t{256} << 10, 4097}};
  for (const auto& row : rows) {
    EXPECT_EQ(PieceCount(DesDecryptPass(row.frameLength, 1, row.piece)), row.pieces)
        << "frame " << row.frameLength;
  }
  EXPECT_EQ(PieceCount(DesEncryptPass(std::size_t{1} << 30, std::size_t{256} << 10)), 4097u);
}

// From 1 MiB on, one thread per processor, as long as every thread keeps 512 KiB.
TEST(DesThreads, OneBelowOneMiBThenOnePerProcessorWithHalfAMiBEach) {
  constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
  const struct {
    std::uint64_t frameLength;
    std::size_t processors, threads;
  } rows[] = {{8, 5, 1},           {kMiB - 8, 5, 1}, {kMiB, 5, 2},     {kMiB + 8, 5, 2},
              {3 * kMiB - 8, 16, 5}, {4 * kMiB, 5, 5}, {4 * kMiB, 1, 1}, {4 * kMiB, 0, 1},
              {1024 * kMiB, 16, 16}, {1024 * kMiB, 2, 2}};
  for (const auto& row : rows) {
    EXPECT_EQ(DesThreads(row.frameLength, row.processors), row.threads)
        << "frame " << row.frameLength << ", " << row.processors << " processors";
  }
}

}  // namespace
}  // namespace vossbar
