#include "board/perft.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "board_fixtures.h"

namespace {

using namespace fixtures;

// The well-known counts. The checked build recounts the whole position after
// every make and unmake, so it goes less deep; passing there proves the
// incremental keys and sums, not only the counts.
struct PerftCase {
  // Becomes part of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  const char* fen;
  // Needs at least depth entries, as the loop reads counts[depth - 1] without a bounds check; it
  // may hold more than are run.
  std::vector<uint64_t> counts;  // depth 1, 2, ...
  int depth;                     // deepest depth run in the release builds
  int checkedDepth;
};

// The mirrored row is position4 with the board flipped and the colours exchanged, so its counts
// must be equal; a difference would point to code that treats one colour differently.
const PerftCase PerftCases[] = {
    {"initial", InitialFEN, {20, 400, 8902, 197281, 4865609}, 5, 5},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
     {48, 2039, 97862, 4085603}, 4, 4},
    {"position3", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812, 43238, 674624, 11030083}, 6, 5},
    {"position4", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
     {6, 264, 9467, 422333, 15833292}, 5, 4},
    {"position4mirrored", "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
     {6, 264, 9467, 422333, 15833292}, 4, 4},
    {"position5", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379, 2103487}, 4, 3},
    {"position6", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
     {46, 2079, 89890, 3894594}, 4, 3},
    {"promotions", "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", {24, 496, 9483, 182838, 3605103}, 5, 4},
    // Chess960, as Stockfish counts with UCI_Chess960: Shredder-FEN and X-FEN
    // fields, the king staying put, stepping one square, taking its rook's square.
    {"chess960start0", "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1",
     {20, 400, 9006, 201143, 4975808}, 5, 4},
    {"chess960checks", "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
     {21, 528, 12189, 326672, 8146062}, 5, 4},
    {"chess960kingStaysOnG1", "bnrb1nkr/1p1p1p1p/p1p1q1p1/4p3/4P1B1/3PN3/PPP1QPPP/BNR3KR w HChc - 2 6",
     {36, 1065, 38161, 1114753}, 4, 3},
    {"chess960kingStaysOnC1", "nrkbn1br/pp1p2pp/2p5/5p2/2q3PP/3pPB2/PPPPQP1B/NRK4R w HBhb - 0 8",
     {32, 1454, 47185, 2074311}, 4, 3},
    {"chess960kingOntoRook", "bb1rkr1q/ppppnp1p/1n2pp2/8/PP6/8/2PPPPPP/1BNRKRNQ b FDfd - 2 5",
     {26, 519, 13784, 302529, 8441928}, 5, 4},
    {"chess960xfen", "bbr1k2r/ppqpp1pp/2p2n2/2n2B2/2PP1p2/1P5N/PQ2PPPP/B1R1KN1R b KQkq - 7 8",
     {37, 1331, 46549, 1670023}, 4, 3},
};

class PerftTable : public ::testing::TestWithParam<PerftCase> {};

TEST_P(PerftTable, Counts) {
  const PerftCase& c = GetParam();
#ifdef FENDO_CHECK_POSITION
  const int deepest = c.checkedDepth;
#else
  const int deepest = c.depth;
#endif
  Position pos = FromFen(c.fen);
  const Position before = pos;
  // Going up from depth 1 makes the shallowest wrong count the first one reported.
  for (int depth = 1; depth <= deepest; ++depth) {
    EXPECT_EQ(Perft(pos, depth), c.counts[depth - 1]) << "depth " << depth;
    // A wrong count lets the loop go on, but a changed position ends the test, since deeper runs
    // would start from the wrong place.
    ASSERT_EQ(Difference(pos, before), "") << "after depth " << depth;
  }
}

INSTANTIATE_TEST_SUITE_P(Positions, PerftTable, ::testing::ValuesIn(PerftCases),
                         [](const ::testing::TestParamInfo<PerftCase>& param) { return param.param.name; });

// The position itself is the single leaf, the base value on which the deeper counts rest.
TEST(Perft, DepthZeroIsOneLeaf) {
  Position pos = FromFen(InitialFEN);
  EXPECT_EQ(Perft(pos, 0), 1u);
}

// A line that ends before the full depth adds nothing: the mated side has no move, so depth 3
// gives 0 just as depth 1 does, and stalemate counts the same way.
TEST(Perft, NoMovesNoLeaves) {
  Position mate = FromFen("R5k1/5ppp/8/8/8/8/8/4K3 b - - 0 1");
  EXPECT_EQ(Perft(mate, 1), 0u);
  EXPECT_EQ(Perft(mate, 3), 0u);
  Position stalemate = FromFen("7k/5Q2/8/8/8/8/8/4K3 b - - 0 1");
  EXPECT_EQ(Perft(stalemate, 2), 0u);
}

// Each legal root move once, with the count of the position after it, and
// the sum; a mate has neither moves nor paths but is counted all the same.
TEST(PerftDivide, RootMovesWithTheirCounts) {
  for (const char* fen : {InitialFEN, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                          "R5k1/5ppp/8/8/8/8/8/4K3 b - - 0 1"}) {
    const Position pos = FromFen(fen);
    const PerftDivision d = PerftDivide(pos, 3, nullptr);
    EXPECT_TRUE(d.finished) << fen;
    EXPECT_EQ(d.total, Perft(pos, 3)) << fen;
    EXPECT_EQ(d.moves.size(), Perft(pos, 1)) << fen;
    uint64_t sum = 0;
    for (const RootMoveCount& r : d.moves) {
      Position after = pos;
      ASSERT_TRUE(after.MakeMove(r.move)) << fen;
      EXPECT_EQ(r.count, Perft(after, 2)) << fen;
      sum += r.count;
    }
    EXPECT_EQ(sum, d.total) << fen;
  }
}

int stopAfterCalls = 0;
bool StopSoon() { return --stopAfterCalls < 0; }

// A stop keeps the moves counted in full and leaves the division unfinished;
// a depth out of range counts nothing.
TEST(PerftDivide, StoppedOrOutOfRange) {
  const Position pos = FromFen(InitialFEN);
  stopAfterCalls = 2;  // asked after each root move of depth 2: two moves, then the stop
  const PerftDivision stopped = PerftDivide(pos, 2, StopSoon);
  EXPECT_FALSE(stopped.finished);
  EXPECT_EQ(stopped.moves.size(), 2u);
  for (int depth : {0, -1, MaxPerftDepth + 1}) {
    const PerftDivision none = PerftDivide(pos, depth, nullptr);
    EXPECT_FALSE(none.finished) << depth;
    EXPECT_TRUE(none.moves.empty()) << depth;
  }
}

}  // namespace
