// Alpha-beta and quiescence search: draws, mates, the ply cap, the
// conditions of the null move and the table cutoff, called directly on the
// search position.
#include <gtest/gtest.h>

#include "eval/evaluate.h"
#include "search_fixtures.h"

namespace {

using namespace fixtures;

constexpr int Inf = 50000;

// White king a1 and queen b1 against king a8 and knight b6: White wins easily,
// and both sides can shuffle back and forth without captures.
constexpr const char* Shuffle = "k7/8/1n6/8/8/8/8/KQ6 w - - 0 1";
// Black is checkmated (Qb7 guarded by Kb6).
constexpr const char* BlackMated = "k7/1Q6/1K6/8/8/8/8/8 b - - 0 1";

using AlphaBetaTest = SearchTest;

// --- Repetition --------------------------------------------------------------

TEST_F(AlphaBetaTest, WinningPositionScoresHigh) {
  Load(Shuffle);
  EXPECT_GT(worker.AlphaBeta(-Inf, Inf, 3, 4, false), 500);
}

TEST_F(AlphaBetaTest, OneEarlierOccurrenceIsARepetition) {
  Load(Shuffle);
  Play(worker.pos, {"b1c1", "b6c4", "c1b1", "c4b6"});  // back to the start, White to move
  const Position before = worker.pos;
  EXPECT_EQ(worker.AlphaBeta(-Inf, Inf, 3, 4, false), 0);
  EXPECT_EQ(worker.AlphaBeta(-Inf, Inf, 1, 4, false), 0);
  EXPECT_EQ(worker.AlphaBeta(99, 100, 3, 4, false), 0);  // even outside the window
  EXPECT_EQ(Difference(worker.pos, before), "") << "the search leaves the position as it found it";
}

TEST_F(AlphaBetaTest, RepetitionWithBlackToMove) {
  Load(Shuffle);
  Play(worker.pos, {"b1c1", "b6c4", "c1b1", "c4b6", "b1c1"});
  EXPECT_EQ(worker.AlphaBeta(-Inf, Inf, 2, 5, false), 0);
}

TEST_F(AlphaBetaTest, NoRepetitionRightAfterANullMove) {
  // The same repeated position, but reached (as far as the node knows) by a
  // null move: the test is skipped altogether.
  Load(Shuffle);
  Play(worker.pos, {"b1c1", "b6c4", "c1b1", "c4b6"});
  EXPECT_GT(worker.AlphaBeta(-Inf, Inf, 3, 4, true), 500);
}

TEST_F(AlphaBetaTest, NoRepetitionBehindANullMove) {
  // After a null move Black repeats the position that followed it; the walk
  // counts that occurrence, then stops at the null move's record: no draw.
  Load(Shuffle);
  worker.pos.MakeNullMove();
  Play(worker.pos, {"b6c4", "b1c1", "c4b6", "c1b1"});  // Black to move, as right after the null move
  EXPECT_LT(worker.AlphaBeta(-Inf, Inf, 2, 5, false), -500);
}

TEST_F(AlphaBetaTest, TheWalkStopsAtAnIrreversibleMove) {
  // Positions cannot repeat across a capture, so the records are edited by
  // hand to hold the current key. The walk compares a record's key before it
  // looks at the record's move: the capture's own record still counts, an
  // older one does not.
  Load("k7/8/1n6/8/4p3/8/8/KQ6 w - - 0 1");
  Play(worker.pos, {"a1a2", "b6d5", "b1e4"});  // the queen takes the pawn; Black to move
  const uint64_t current = worker.pos.hash;
  worker.pos.undo[0].hash = current;  // older than the capture: not looked at
  EXPECT_LT(worker.AlphaBeta(-Inf, Inf, 2, 3, false), -500);
  ClearHash();
  worker.ClearKillersAndHistory();
  worker.pos.undo[2].hash = current;  // the capture's own record
  EXPECT_EQ(worker.AlphaBeta(-Inf, Inf, 2, 3, false), 0);
}

TEST_F(AlphaBetaTest, TheWalkStopsAtAPawnMove) {
  Load("k7/8/1n6/8/8/8/P7/1Q5K w - - 0 1");
  Play(worker.pos, {"h1g1", "b6c4", "a2a3"});
  const uint64_t current = worker.pos.hash;
  worker.pos.undo[0].hash = current;
  EXPECT_LT(worker.AlphaBeta(-Inf, Inf, 2, 3, false), -500);
}

// --- Fifty-move rule -------------------------------------------------------

TEST_F(AlphaBetaTest, FiftyMoveRuleScoresZeroWithALegalMove) {
  for (int depth : {1, 2, 3}) {
    Load("k7/8/1n6/8/8/8/8/KQ6 w - - 100 80");
    EXPECT_EQ(worker.AlphaBeta(-Inf, Inf, depth, 1, false), 0) << depth;
    // Also overriding a cut in a PV window that lies above 0.
    Load("k7/8/1n6/8/8/8/8/KQ6 w - - 100 80");
    EXPECT_EQ(worker.AlphaBeta(100, 200, depth, 1, false), 0) << depth;
  }
  // At 99 only the capture, which resets the counter, keeps a score.
  Load("k7/8/8/1n6/8/8/8/KQ6 w - - 99 80");
  EXPECT_GT(worker.AlphaBeta(-Inf, Inf, 3, 1, false), 500) << "99 is not yet a draw";
  EXPECT_EQ(MoveToText(worker.pv[1].moves[0]), "b1b5");
  Load("k7/8/8/1n6/8/8/8/KQ6 w - - 100 80");
  EXPECT_EQ(worker.AlphaBeta(-Inf, Inf, 3, 1, false), 0);
}

struct MateCase {
  const char* fen;
  int alpha, beta, depth, ply;
};

TEST_F(AlphaBetaTest, MateScoresEvenAtFifty) {
  const MateCase cases[] = {
      {BlackMated, -Inf, Inf, 2, 3},
      {"k7/1Q6/1K6/8/8/8/8/8 b - - 100 80", -Inf, Inf, 2, 3},
      {"k7/1Q6/1K6/8/8/8/8/8 b - - 100 80", -Inf, Inf, 0, 7},  // in check: no drop into QSearch
      {"k7/1Q6/1K6/8/8/8/8/8 b - - 100 80", -40000, -39999, 1, 1},
      {"k7/1Q6/1K6/8/8/8/8/8 b - - 120 80", 0, 1, 3, 10},
  };
  for (const MateCase& c : cases) {
    Load(c.fen);
    EXPECT_EQ(worker.AlphaBeta(c.alpha, c.beta, c.depth, c.ply, false), c.ply - MateScore) << c.fen << " ply " << c.ply;
  }
}

TEST_F(AlphaBetaTest, StalemateScoresZero) {
  Load("k7/8/1Q6/8/8/8/8/7K b - - 0 1");
  EXPECT_EQ(worker.AlphaBeta(-Inf, Inf, 2, 1, false), 0);
}

// --- Insufficient material -------------------------------------------------

TEST(InsufficientMaterial, Rule) {
  struct Case {
    const char* fen;
    bool drawn;
  };
  const Case cases[] = {
      {"8/8/8/4k3/8/8/8/K7 w - - 0 1", true},         // bare kings
      {"8/8/8/4k3/8/8/8/KB6 w - - 0 1", true},        // KB v K
      {"8/8/8/4k3/8/8/8/KN6 b - - 0 1", true},        // KN v K
      {"8/8/8/4kb2/8/8/8/K7 w - - 0 1", true},        // K v KB
      {"8/8/8/4k3/8/8/8/KNN5 w - - 0 1", false},      // KNN v K
      {"8/8/8/4kb2/8/8/8/KB6 w - - 0 1", false},      // a minor each
      {"8/8/8/4k3/8/8/8/KR6 w - - 0 1", false},       // a rook is 600, not below it
      {"8/8/8/4kr2/8/8/8/K7 w - - 0 1", false},       // the same for Black
      {"8/8/8/4k3/8/8/P7/K7 w - - 0 1", false},       // a pawn
      {"8/p7/8/4k3/8/8/8/KB6 w - - 0 1", false},      // a pawn of the bare side
  };
  for (const Case& c : cases) EXPECT_EQ(InsufficientMaterial(FromFen(c.fen)), c.drawn) << c.fen;
}

TEST_F(AlphaBetaTest, KingAndBishopAgainstKingIsZeroAtAnyNode) {
  // Windows that do not hold 0 show that the node does not simply fail hard.
  const int windows[][2] = {{-Inf, Inf}, {5, 6}, {-10, -9}, {300, 400}, {-400, -300}};
  for (const char* fen : {"8/8/8/4k3/8/8/8/KB6 w - - 0 1", "8/8/8/4k3/8/8/8/KB6 b - - 0 1"}) {
    for (const auto& w : windows) {
      for (int depth : {0, 1, 3, 6}) {
        Load(fen);
        worker.nodes = 0;
        EXPECT_EQ(worker.AlphaBeta(w[0], w[1], depth, 1, false), 0) << fen << " (" << w[0] << ", " << w[1] << ") " << depth;
        EXPECT_EQ(worker.nodes, 1u) << "the node ends right after counting itself";
      }
    }
  }
}

TEST_F(AlphaBetaTest, TwoKnightsAgainstKingIsNotThatRule) {
  Load("8/8/8/4k3/8/8/8/KNN5 w - - 0 1");
  EXPECT_NE(worker.AlphaBeta(-Inf, Inf, 2, 1, false), 0);
  EXPECT_GT(worker.nodes, 1u);
}

// --- Null move ---------------------------------------------------------------

// A window 100 below the static score: neither razoring nor the static null
// move applies at depth 2, and a null move, if tried, succeeds at once (Black
// has no capture and no check). Each search starts from an empty table.
int NullWindowSearch(SearchWorker& worker, const char* fen, int width, uint64_t& used, bool afterNull = false,
                     int depth = 2) {
  worker.pos = FromFen(fen);
  ClearHash();
  worker.ClearKillersAndHistory();
  const int e = Evaluate(worker.pos, -Inf, Inf);
  const int beta = e - 100;
  worker.nodes = 0;
  const int s = worker.AlphaBeta(beta - width, beta, depth, 1, afterNull);
  used = worker.nodes;
  return s - beta;  // relative to beta
}

// The rook side passes and still stands above beta, so its moves are never
// searched: the same node with the null move refused (as right after one)
// has to search its moves to find the same cut. At depth 4 neither razoring
// nor the static null move applies to the node, whatever the window.
TEST_F(AlphaBetaTest, RookMayTryNullMove) {
  constexpr const char* rook = "4k3/7p/8/8/8/8/8/R3K3 w - - 0 1";
  uint64_t withNull = 0, withoutNull = 0;
  EXPECT_EQ(NullWindowSearch(worker, rook, 1, withNull, false, 4), 0);  // returns beta
  EXPECT_EQ(NullWindowSearch(worker, rook, 1, withoutNull, true, 4), 0) << "the moves reach beta too";
  EXPECT_LT(3 * withNull, withoutNull) << withNull << " nodes with the null move, " << withoutNull << " without";
}

// A node that does not try the null move searches exactly the tree that the
// same node searches with the null move refused (as right after one): the
// same score from the same number of nodes. A null move tried adds its child.
void ExpectNoNullMove(SearchWorker& worker, const char* fen, int width) {
  uint64_t asGiven = 0, refused = 0;
  const int s = NullWindowSearch(worker, fen, width, asGiven);
  EXPECT_EQ(s, NullWindowSearch(worker, fen, width, refused, true)) << fen;
  EXPECT_EQ(asGiven, refused) << fen;
}

// Where a rook's side passes and its null move cuts at once (the node and its
// null child), the same placement with a single minor searches its moves.
TEST_F(AlphaBetaTest, SingleMinorNeverTriesNullMove) {
  const struct {
    const char *minor, *rook;
  } cases[] = {
      {"4k3/7p/8/8/8/8/8/N3K3 w - - 0 1", "4k3/7p/8/8/8/8/8/R3K3 w - - 0 1"},
      {"4k3/7p/8/8/8/8/8/B3K3 w - - 0 1", "4k3/7p/8/8/8/8/8/R3K3 w - - 0 1"},
      {"4k3/7p/8/8/8/8/6PP/B3K3 w - - 0 1", "4k3/7p/8/8/8/8/6PP/R3K3 w - - 0 1"},
  };
  for (const auto& c : cases) {
    uint64_t used = 0;
    EXPECT_EQ(NullWindowSearch(worker, c.rook, 1, used), 0) << c.rook;
    EXPECT_EQ(used, 2u) << c.rook << ": the null move cuts at once";
    ExpectNoNullMove(worker, c.minor, 1);
  }
}

// The rook's side that passes in a zero window searches its moves in a PV window.
TEST_F(AlphaBetaTest, PvNodeNeverTriesNullMove) {
  constexpr const char* rook = "4k3/7p/8/8/8/8/8/R3K3 w - - 0 1";
  uint64_t used = 0;
  NullWindowSearch(worker, rook, 1, used);
  EXPECT_EQ(used, 2u) << "the null move cuts at once in a zero window";
  ExpectNoNullMove(worker, rook, 2);
}

// Right after a null move the node whose pass would cut at once searches its
// moves instead: the cut comes from a move, stored with it, where the pass
// returns without an entry.
TEST_F(AlphaBetaTest, NoNullMoveAfterANullMove) {
  constexpr const char* rook = "4k3/7p/8/8/8/8/8/R3K3 w - - 0 1";
  const uint64_t key = FromFen(rook).CombinedKey();
  uint64_t used = 0;
  EXPECT_EQ(NullWindowSearch(worker, rook, 1, used), 0);
  EXPECT_EQ(used, 2u) << "the null move cuts at once";
  EXPECT_FALSE(TTProbe(key).has_value());

  EXPECT_GE(NullWindowSearch(worker, rook, 1, used, true), 0) << "a move reaches beta too";
  EXPECT_GT(used, 2u);
  const std::optional<HashEntry> e = TTProbe(key);
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->bound, BoundLower);
  EXPECT_NE(FindMove(FromFen(rook), MoveToText(e->move).c_str()), NoMove) << "a legal move of the node cut";
}

// --- Transposition table -------------------------------------------------------

TEST_F(AlphaBetaTest, TableCutoffAlsoInPvNodes) {
  Load(Shuffle);
  TTStore(worker.pos.CombinedKey(), FindMove(worker.pos, "b1b2"), 5, 777, BoundExact, 2);
  worker.nodes = 0;
  EXPECT_EQ(worker.AlphaBeta(-Inf, Inf, 5, 2, false), 777);
  EXPECT_EQ(worker.nodes, 1u);
  // Too shallow for a cutoff: searched (and the entry is replaced).
  EXPECT_NE(worker.AlphaBeta(-Inf, Inf, 6, 2, false), 777);
}

TEST_F(AlphaBetaTest, TableMateScoresAreRelativeToTheNode) {
  Load(Shuffle);
  // Stored at ply 3 as "mate in 5 plies from here": 32767 - 8 at the root.
  TTStore(worker.pos.CombinedKey(), NoMove, 4, MateScore - 8, BoundExact, 3);
  EXPECT_EQ(worker.AlphaBeta(-Inf, Inf, 4, 3, false), MateScore - 8);
  EXPECT_EQ(worker.AlphaBeta(-Inf, Inf, 4, 1, false), MateScore - 6);
  TTStore(worker.pos.CombinedKey(), NoMove, 4, 4 - MateScore, BoundExact, 4);
  EXPECT_EQ(worker.AlphaBeta(-Inf, Inf, 4, 6, false), 6 - MateScore);
}

TEST_F(AlphaBetaTest, TableBoundsCutOnlyOnTheirSide) {
  Load(Shuffle);
  const uint64_t key = worker.pos.CombinedKey();
  TTStore(key, NoMove, 9, 40, BoundUpper, 1);
  EXPECT_EQ(worker.AlphaBeta(50, 60, 3, 1, false), 50);  // upper bound 40 <= alpha: alpha
  TTStore(key, NoMove, 9, 400, BoundLower, 1);
  EXPECT_EQ(worker.AlphaBeta(50, 60, 3, 1, false), 60);  // lower bound 400 >= beta: beta
}

// --- Quiescence ----------------------------------------------------------------

using QSearchTest = SearchTest;

TEST_F(QSearchTest, InCheckWithoutEvasionIsMated) {
  for (int ply : {1, 5, 63}) {
    Load(BlackMated);
    EXPECT_EQ(worker.QSearch(-Inf, Inf, ply, 0), ply - MateScore) << ply;
    EXPECT_EQ(worker.QSearch(-Inf, Inf, ply, 3), ply - MateScore) << ply;
  }
}

TEST_F(QSearchTest, QuietPositionStandsPat) {
  Load("4k3/7p/8/8/8/8/8/N3K3 w - - 0 1");
  const int e = Evaluate(worker.pos, -Inf, Inf);
  EXPECT_EQ(worker.QSearch(-Inf, Inf, 1, 0), e);
  EXPECT_EQ(worker.QSearch(e + 10, e + 20, 1, 0), e + 10);  // alpha, fail hard
  EXPECT_EQ(worker.QSearch(e - 20, e - 10, 1, 0), e - 10);  // beta
}

TEST_F(QSearchTest, LosingCaptureIsSkipped) {
  // Qxd5 loses the queen for a pawn (SEE -1100): the quiescence score is the
  // static one, not the one after the capture.
  Load("4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1");
  const int e = Evaluate(worker.pos, -Inf, Inf);
  worker.nodes = 0;
  EXPECT_EQ(worker.QSearch(-Inf, Inf, 1, 2), e);
  EXPECT_EQ(worker.nodes, 1u) << "the capture is not even tried";
}

TEST_F(QSearchTest, UnderPromotionIsSearched) {
  // e7e8n+ forks king g7 and queen d6 and wins the queen; e7e8q does not.
  Load("8/4P1k1/3q4/8/8/8/P7/K7 w - - 0 1");
  EXPECT_GT(worker.QSearch(-Inf, Inf, 1, 0), 300);
  ASSERT_GE(worker.pv[1].length, 3);
  EXPECT_EQ(MoveToText(worker.pv[1].moves[0]), "e7e8n");
  EXPECT_EQ(MoveToText(worker.pv[1].moves[2]), "e8d6");
}

// --- The ply cap -----------------------------------------------------------------

TEST_F(AlphaBetaTest, PlyCapReturnsZero) {
  for (const char* fen : {BlackMated, Shuffle, "8/8/8/4k3/8/8/8/KNN5 w - - 0 1"}) {
    Load(fen);
    worker.nodes = 0;
    worker.pv[MaxPly].length = 3;
    EXPECT_EQ(worker.AlphaBeta(-Inf, Inf, 5, MaxPly, false), 0) << fen;
    EXPECT_EQ(worker.nodes, 1u);
    EXPECT_EQ(worker.pv[MaxPly].length, 0);
    EXPECT_EQ(worker.QSearch(-Inf, Inf, MaxPly, 0), 0) << fen;
  }
  Load(BlackMated);
  EXPECT_EQ(worker.AlphaBeta(-Inf, Inf, 1, MaxPly - 1, false), MaxPly - 1 - MateScore);
}

// --- Node housekeeping -----------------------------------------------------------

TEST_F(AlphaBetaTest, NodeLimitStopsOnlyOnceABestLineExists) {
  Load(Shuffle);
  worker.engineState = EngineState::Thinking;
  worker.limits = NodeLimits(10);
  worker.AlphaBeta(-Inf, Inf, 3, 1, false);
  EXPECT_EQ(worker.stopFlag, StopRequest::None) << "no best line yet";

  worker.bestLine.push_back(FindMove(worker.pos, "b1b2"));
  worker.nodes = 0;
  worker.AlphaBeta(-Inf, Inf, 4, 1, false);
  EXPECT_EQ(worker.stopFlag, StopRequest::Play);
  EXPECT_LE(worker.nodes, 10u + MaxPly) << "every node returns once the flag is set";

  // While analysing the limits do not stop the search.
  ClearHash();
  worker.ClearKillersAndHistory();
  worker.stopFlag = StopRequest::None;
  worker.engineState = EngineState::Analysing;
  worker.nodes = 0;
  worker.AlphaBeta(-Inf, Inf, 3, 1, false);
  EXPECT_EQ(worker.stopFlag, StopRequest::None);
  EXPECT_GT(worker.nodes, 10u);
}

TEST_F(AlphaBetaTest, PrincipalVariation) {
  // Mate in one: the line below the root's child is the mating move.
  Load("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
  EXPECT_EQ(worker.AlphaBeta(-Inf, Inf, 2, 1, false), MateScore - 2);
  ASSERT_GE(worker.pv[1].length, 1);
  EXPECT_EQ(MoveToText(worker.pv[1].moves[0]), "a1a8");
}

}  // namespace
