// The search stays inside its widest window whatever the evaluation says: a
// full-window iteration that failed would be repeated by the driver for ever,
// with no best line to stop on, so neither limits nor input would end it.
#include <gtest/gtest.h>

#include "eval/evaluate.h"
#include "search_fixtures.h"

namespace {

using namespace fixtures;

struct BoundsCase {
  const char* what;
  const char* fen;
  int32_t materialWeight;
};

// The lone king is walled in by its own men, so both sides have moves.
const BoundsCase BoundsCases[] = {
    {"more material than the window holds, side to move",
     "qqqqkqqq/qqqqqqqq/qqqqqqqq/qqqqqqqq/qqqqqqqq/qqqqqq2/6PP/6BK b - - 0 1", 100},
    {"more material than the window holds, opponent",
     "qqqqkqqq/qqqqqqqq/qqqqqqqq/qqqqqqqq/qqqqqqqq/qqqqqq2/6PP/6BK w - - 0 1", 100},
    {"a pawn weighted past the mate scores, side to move", "4k3/8/8/8/8/8/P7/4K3 w - - 0 1", 1000000},
    {"a pawn weighted past the mate scores, opponent", "4k3/8/8/8/8/8/P7/4K3 b - - 0 1", 1000000},
};

class SearchBounds : public SearchTest, public ::testing::WithParamInterface<BoundsCase> {
 protected:
  void TearDown() override {
    EvalWeights = EvalWeightSet();
    SearchTest::TearDown();
  }
};

TEST_P(SearchBounds, FullWindowIterationEndsInsideItWithAMove) {
  SCOPED_TRACE(GetParam().what);
  EvalWeights.material = GetParam().materialWeight;
  const Position pos = FromFen(GetParam().fen);
  for (int depth = 1; depth <= 3; ++depth) {
    SCOPED_TRACE(depth);
    const int v = RootSearch(worker, pos, -Infinity, Infinity, depth);
    EXPECT_GT(v, -Infinity);
    EXPECT_LT(v, Infinity);
    EXPECT_GT(worker.pv[0].length, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SearchBounds, ::testing::ValuesIn(BoundsCases));

}  // namespace
