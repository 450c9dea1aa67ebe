// Search progress output as the front end's reporter writes it, byte for
// byte. The worker's clock reading is set by its overrideMs; its nodes, best
// line and root records are set directly.
#include <gtest/gtest.h>

#include <string>

#include "frontend/session.h"
#include "frontend/report.h"
#include "search_fixtures.h"

namespace {

using namespace fixtures;

// Each test fills in worker fields, has Report print, and compares the whole captured text, spaces
// included. SearchTest's set-up leaves Console mode, a clock fixed at 0 ms, a cleared table and a
// fresh worker, so whatever a test does not set shows up as 0 in the expected text.
class ReportTest : public SearchTest {
 protected:
  // Calls the reporter directly, so no search runs and depth, score and bound are simply what the
  // test claims. In UCI mode the printed scores come from the root records instead of the score
  // passed here.
  std::string Report(const Position& pos, int depth, int score, int bound = BoundExact) {
    return Captured([&] { reporter.OnIteration(worker, pos, depth, score, bound); });
  }

  // Moves are coordinate text played in turn from pos; LineOf stops at the first one it cannot
  // find or make, leaving a shorter line. Only the line and score of the record are written, so
  // its other fields keep their values.
  void SetRecord(int index, const Position& pos, std::initializer_list<const char*> moves, int score) {
    worker.rootLines[index].line = LineOf(pos, moves);
    worker.rootLines[index].score = score;
  }
};

// --- xboard and console ------------------------------------------------------

TEST_F(ReportTest, ThinkingLineHasDepthScoreTimeNodesAndNumberedMoves) {
  const Position pos = FromFen(InitialFEN);
  worker.bestLine = LineOf(pos, {"e2e4", "e7e5"});
  worker.nodes = 45678;
  worker.clock.overrideMs = 120;
  // Both text protocols must give the same bytes. The time column is in hundredths of a second, so
  // 120 ms prints as 12.
  for (ProtocolMode mode : {ProtocolMode::Console, ProtocolMode::Xboard}) {
    SetProtocolMode(mode);
    EXPECT_EQ(Report(pos, 5, 23), "  5        23       12         45678 \t1. e4 e5 \n");
  }
}

struct LineCase {
  const char* name;
  const char* fen;
  // Copying a LineCase, as ValuesIn does, copies only a view of these moves. The view stays valid
  // because the arrays behind LineCases live as long as the program.
  std::initializer_list<const char*> line;
  int depth, score;
  int bound;
  // Printed in hundredths of a second with the remainder dropped: 2345 gives 234, and 5 gives 0.
  int32_t elapsedMs;
  uint64_t nodes;
  const char* expected;
};

// Mate notes follow the distance d of the score from 32767: a winning score gives d/2 + 1, rounded
// down, so 32764 (d = 3) is mate in 2; a losing one gives d/2, so -32765 (d = 2) is mate in 1. The
// '#' depends on the score as well: the same mating move is written with '+' when the score is 512
// or -100.
const LineCase LineCases[] = {
    {"mate on the third move", "7k/8/8/8/8/8/8/RR4K1 w - - 0 1", {"a1a7", "h8g8", "b1b8"}, 9, 32764, BoundExact, 0, 0,
     "  9     32764        0             0 \t1. Ra7 Kg8 2. Rb8# {+Mate in 2} \n"},
    {"the same check without the mate score", "7k/8/8/8/8/8/8/RR4K1 w - - 0 1", {"a1a7", "h8g8", "b1b8"}, 9, 512, BoundExact,
     0, 0, "  9       512        0             0 \t1. Ra7 Kg8 2. Rb8+ \n"},
    {"Black to move at move 12, mated on White's reply", "k7/8/1K6/8/8/8/8/7R b - - 0 12", {"a8b8", "h1h8"}, 4,
     -32765, BoundExact, 0, 0, "  4    -32765        0             0 \t12. ... Kb8 13. Rh8# {-Mate in 1} \n"},
    {"White to move at move 12", "7k/8/8/8/8/8/8/RR4K1 w - - 0 12", {"a1a7", "h8g8", "b1b8"}, 3, 32764, BoundExact, 0, 0,
     "  3     32764        0             0 \t12. Ra7 Kg8 13. Rb8# {+Mate in 2} \n"},
    {"fail low: the mark after the first move only", InitialFEN, {"e2e4", "e7e5", "g1f3"}, 6, -35, BoundUpper, 2345, 987654,
     "  6       -35      234        987654 \t1. e4? e5 2. Nf3 \n"},
    {"fail high", InitialFEN, {"d2d4"}, 0, 120, BoundLower, 5, 17, "  0       120        0            17 \t1. d4! \n"},
    {"the mark after a check mark", "k7/8/1K6/8/8/8/8/7R b - - 0 12", {"a8b8", "h1h8"}, 4, -100, BoundUpper, 0, 0,
     "  4      -100        0             0 \t12. ... Kb8? 13. Rh8+ \n"},
    {"the mark after a mate note", "6k1/R7/8/8/8/8/8/1R4K1 w - - 0 1", {"b1b8"}, 1, 32766, BoundLower, 0, 0,
     "  1     32766        0             0 \t1. Rb8# {+Mate in 1}! \n"},
    {"node count beyond 32 bits", InitialFEN, {"e2e4"}, 12, 7, BoundExact, 1234567, 5000000000ull,
     " 12         7   123456    5000000000 \t1. e4 \n"},
    {"wide numbers keep their digits", InitialFEN, {"e2e4"}, 63, -1234567890, BoundExact, 2000000000, 1234567890123ull,
     " 63 -1234567890  200000000  1234567890123 \t1. e4 \n"},
    {"an empty line", InitialFEN, {}, 0, 0, BoundExact, 0, 0, "  0         0        0             0 \t\n"},
};

class ThinkingLine : public ReportTest, public ::testing::WithParamInterface<LineCase> {};

// The rows run in Console mode, which the set-up selects.
TEST_P(ThinkingLine, Text) {
  const LineCase& c = GetParam();
  const Position pos = FromFen(c.fen);
  const Position before = pos;
  worker.bestLine = LineOf(pos, c.line);
  worker.nodes = c.nodes;
  worker.clock.overrideMs = c.elapsedMs;
  EXPECT_EQ(Report(pos, c.depth, c.score, c.bound), c.expected) << c.name;
  // Numbering the moves and marking checks concerns positions further down the line, yet the
  // caller's position must come out unchanged.
  EXPECT_EQ(Difference(pos, before), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, ThinkingLine, ::testing::ValuesIn(LineCases));

TEST_F(ReportTest, ThinkingLineUsesBestLineNotTheRootRecords) {
  const Position pos = FromFen(InitialFEN);
  worker.bestLine = LineOf(pos, {"g1f3"});
  // A decoy: had the records been used, e4 would appear in place of Nf3.
  SetRecord(0, pos, {"e2e4"}, 50);
  EXPECT_EQ(Report(pos, 2, 10), "  2        10        0             0 \t1. Nf3 \n");
}

// --- UCI -------------------------------------------------------------------------

TEST_F(ReportTest, UciIterationPrintsTheLineAndThenTheTotals) {
  SetProtocolMode(ProtocolMode::Uci);
  const Position pos = FromFen(InitialFEN);
  SetRecord(0, pos, {"e2e4", "e7e5"}, 23);
  worker.bestLine = worker.rootLines[0].line;
  worker.nodes = 45678;
  worker.clock.overrideMs = 120;
  // The rate is whole nodes per millisecond times 1000: 45678 / 120 is 380, hence nps 380000 and
  // not 380650.
  EXPECT_EQ(Report(pos, 5, 23, BoundUpper),  // no fail mark in UCI
            "info multipv 1 depth 5 seldepth 5 score cp 23 time 120 nodes 45678 nps 380000 hashfull 0 pv e2e4 e7e5 \n"
            "info time 120 nodes 45678 nps 380000\n");
}

// With no time elapsed there is no rate to divide out, so the nps field goes and the closing
// totals line goes with it. bestLine stays empty here, which shows that the UCI line is taken from
// the root record.
TEST_F(ReportTest, UciWithoutElapsedTimeLeavesOutNps) {
  SetProtocolMode(ProtocolMode::Uci);
  const Position pos = FromFen(InitialFEN);
  SetRecord(0, pos, {"e2e4", "e7e5"}, 23);
  worker.nodes = 45678;
  worker.clock.overrideMs = 0;
  EXPECT_EQ(Report(pos, 5, 23),
            "info multipv 1 depth 5 seldepth 5 score cp 23 time 0 nodes 45678 hashfull 0 pv e2e4 e7e5 \n");
}

// Records are printed by falling score, not by index, and equal scores keep their index order. The
// 99 at index 6 would lead the list if the scan went past the empty record at index 5.
TEST_F(ReportTest, UciMultiPvOrdering) {
  SetProtocolMode(ProtocolMode::Uci);
  const Position pos = FromFen(InitialFEN);
  SetRecord(0, pos, {"e2e4"}, 10);
  SetRecord(1, pos, {"d2d4", "d7d5"}, 40);
  SetRecord(2, pos, {"g1f3"}, -50000);  // never searched: never printed
  SetRecord(3, pos, {"c2c4"}, 25);
  SetRecord(4, pos, {"b1c3"}, 40);  // ties with d2d4, which comes first
  // worker.rootLines[5] is empty: the scan stops there.
  SetRecord(6, pos, {"a2a3"}, 99);
  worker.nodes = 1000;
  worker.clock.overrideMs = 50;

  // The limit cuts the list after 40, 40 and 25, leaving out e2e4 with 10.
  worker.multiPV = 3;
  EXPECT_EQ(Report(pos, 7, 40),
            "info multipv 1 depth 7 seldepth 7 score cp 40 time 50 nodes 1000 nps 20000 hashfull 0 pv d2d4 d7d5 \n"
            "info multipv 2 depth 7 seldepth 7 score cp 40 time 50 nodes 1000 nps 20000 hashfull 0 pv b1c3 \n"
            "info multipv 3 depth 7 seldepth 7 score cp 25 time 50 nodes 1000 nps 20000 hashfull 0 pv c2c4 \n"
            "info time 50 nodes 1000 nps 20000\n");

  // Asked for more lines than there are searched records; printed flags of
  // the previous report do not carry over.
  worker.multiPV = 10;
  // Zero time again drops nps and the totals line; the four searched records are all that ten
  // requested lines can yield.
  worker.clock.overrideMs = 0;
  EXPECT_EQ(Report(pos, 7, 40),
            "info multipv 1 depth 7 seldepth 7 score cp 40 time 0 nodes 1000 hashfull 0 pv d2d4 d7d5 \n"
            "info multipv 2 depth 7 seldepth 7 score cp 40 time 0 nodes 1000 hashfull 0 pv b1c3 \n"
            "info multipv 3 depth 7 seldepth 7 score cp 25 time 0 nodes 1000 hashfull 0 pv c2c4 \n"
            "info multipv 4 depth 7 seldepth 7 score cp 10 time 0 nodes 1000 hashfull 0 pv e2e4 \n");
}

// A score of -50000 marks a record as unsearched. With no other record the totals line still
// appears, on its own.
TEST_F(ReportTest, UciNeverPrintsAnUnsearchedRecord) {
  SetProtocolMode(ProtocolMode::Uci);
  const Position pos = FromFen(InitialFEN);
  SetRecord(0, pos, {"e2e4"}, -50000);
  worker.clock.overrideMs = 10;
  worker.nodes = 10;
  worker.multiPV = 1;
  EXPECT_EQ(Report(pos, 1, 0), "info time 10 nodes 10 nps 1000\n");
  // Record 0 is still unsearched and is skipped, so record 1 becomes multipv 1. Its own -1000 is
  // printed, not the 0 passed to Report.
  SetRecord(1, pos, {"d2d4"}, -1000);
  EXPECT_EQ(Report(pos, 1, 0),
            "info multipv 1 depth 1 seldepth 1 score cp -1000 time 10 nodes 10 nps 1000 hashfull 0 pv d2d4 \n"
            "info time 10 nodes 10 nps 1000\n");
}

struct UciScoreCase {
  int score;
  // Begins with a space because it is appended directly after "score".
  const char* text;
};

TEST_F(ReportTest, UciScores) {
  SetProtocolMode(ProtocolMode::Uci);
  const Position pos = FromFen(InitialFEN);
  // Mate scores start at a distance of 49 from 32767: 32718 is mate 25 (49/2 + 1) and -32718 is
  // mate -24 (49/2), while 32717 and -32717 are still centipawns.
  const UciScoreCase cases[] = {
      {32764, " mate 2"}, {32766, " mate 1"}, {32765, " mate 2"}, {32718, " mate 25"},
      {32717, " cp 32717"}, {-32717, " cp -32717"}, {-32718, " mate -24"}, {-32765, " mate -1"},
      {-32763, " mate -2"}, {0, " cp 0"}, {-5, " cp -5"},
  };
  for (const UciScoreCase& c : cases) {
    SetRecord(0, pos, {"e2e4"}, c.score);
    EXPECT_EQ(Report(pos, 3, c.score),
              std::string("info multipv 1 depth 3 seldepth 3 score") + c.text + " time 0 nodes 0 hashfull 0 pv e2e4 \n")
        << c.score;
  }
}

// UCI moves stay in coordinate form with no check mark or mate note. 2500 / 3 rounds down to 833,
// giving nps 833000.
TEST_F(ReportTest, UciMateLine) {
  SetProtocolMode(ProtocolMode::Uci);
  const Position pos = FromFen("7k/8/8/8/8/8/8/RR4K1 w - - 0 1");
  SetRecord(0, pos, {"a1a7", "h8g8", "b1b8"}, 32764);
  worker.nodes = 2500;
  worker.clock.overrideMs = 3;
  EXPECT_EQ(Report(pos, 9, 32764),
            "info multipv 1 depth 9 seldepth 9 score mate 2 time 3 nodes 2500 nps 833000 hashfull 0 pv a1a7 h8g8 b1b8 \n"
            "info time 3 nodes 2500 nps 833000\n");
}

TEST_F(ReportTest, UciNodeCountBeyond32Bits) {
  SetProtocolMode(ProtocolMode::Uci);
  const Position pos = FromFen(InitialFEN);
  SetRecord(0, pos, {"e2e4"}, 1);
  // Above 4294967295, so a 32-bit count would wrap. The rate, 5000000 per millisecond times 1000,
  // is just as large and needs 64 bits too.
  worker.nodes = 5000000000ull;
  worker.clock.overrideMs = 1000;
  EXPECT_EQ(Report(pos, 20, 1),
            "info multipv 1 depth 20 seldepth 20 score cp 1 time 1000 nodes 5000000000 nps 5000000000 hashfull 0 pv e2e4 \n"
            "info time 1000 nodes 5000000000 nps 5000000000\n");
}

// The deepest ply of the root search, but never less than the depth named;
// the part of the table written since the search began.
TEST_F(ReportTest, UciSelectiveDepthAndHashFull) {
  SetProtocolMode(ProtocolMode::Uci);
  const Position pos = FromFen(InitialFEN);
  SetRecord(0, pos, {"e2e4"}, 1);
  TransTable.hashAge = 4;
  // Stored while hashAge is 4. Filling these thousand entries is enough for the full reading of
  // 1000.
  for (int i = 0; i < 1000; ++i) TTStoreAt(TransTable.entries[i], uint64_t(i + 1), 1, 1, 0, BoundExact, 0);
  // With one root search, only entries of the current age count as this search's own: all of them
  // at age 4, none once hashAge is 5.
  worker.rootSearches = 1;
  worker.selDepth = 14;
  EXPECT_EQ(Report(pos, 6, 1), "info multipv 1 depth 6 seldepth 14 score cp 1 time 0 nodes 0 hashfull 1000 pv e2e4 \n");
  TransTable.hashAge = 5;  // the next search's first root search: nothing of its own yet
  // Below the depth of 6, so seldepth prints 6, whereas 14 above was printed as it stood.
  worker.selDepth = 3;
  EXPECT_EQ(Report(pos, 6, 1), "info multipv 1 depth 6 seldepth 6 score cp 1 time 0 nodes 0 hashfull 0 pv e2e4 \n");
}

}  // namespace
