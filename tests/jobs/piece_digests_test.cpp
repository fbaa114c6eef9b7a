// The digests of a pass's pieces: equal only when every piece was recorded on both sides with
// the same bytes, whatever the order of recording.
#include "jobs/piece_digests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vossbar {
namespace {

using Pieces = std::vector<std::string>;

struct Recording {
  std::size_t reserved;
  std::vector<std::size_t> order;  // which pieces are recorded, in this order
  Pieces pieces;
};

PieceDigests Record(const Recording& recording) {
  PieceDigests digests;
  EXPECT_TRUE(digests.Reserve(recording.reserved));
  for (std::size_t k : recording.order) {
    const std::string& bytes = recording.pieces[k];
    digests.Record(k, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  return digests;
}

TEST(PieceDigests, SameOnlyWhenEveryPieceHasTheSameBytes) {
  const Pieces pieces = {"first piece", "second", "the last"};
  const Recording inOrder = {3, {0, 1, 2}, pieces};
  const struct {
    const char* what;
    Recording other;
    bool same;
  } rows[] = {
      {"the same pieces in another order", {3, {2, 0, 1}, pieces}, true},
      {"one byte of the middle piece changed", {3, {0, 1, 2}, {"first piece", "secomd", "the last"}}, false},
      {"a byte moved from one piece to the next", {3, {0, 1, 2}, {"first piec", "esecond", "the last"}}, false},
      {"the last piece one byte short", {3, {0, 1, 2}, {"first piece", "second", "the las"}}, false},
      {"a piece never recorded", {3, {0, 2}, pieces}, false},
      {"one piece more", {4, {0, 1, 2, 3}, {"first piece", "second", "the last", "x"}}, false},
      {"a piece past those reserved", {2, {0, 1, 2}, pieces}, false},
  };
  const PieceDigests expected = Record(inOrder);
  for (const auto& row : rows) {
    const PieceDigests got = Record(row.other);
    EXPECT_EQ(expected.SameAs(got), row.same) << row.what;
    EXPECT_EQ(got.SameAs(expected), row.same) << row.what;
  }
}

TEST(PieceDigests, NothingRecordedIsNeverProof) {
  PieceDigests none, other;
  ASSERT_TRUE(none.Reserve(1));
  ASSERT_TRUE(other.Reserve(1));
  EXPECT_FALSE(none.SameAs(other));
}

}  // namespace
}  // namespace vossbar
