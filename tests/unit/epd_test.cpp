#include "search/epd.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "board_fixtures.h"
#include "frontend/commands.h"
#include "frontend/poll.h"
#include "frontend/report.h"
#include "frontend/session.h"
#include "io/input.h"
#include "io/output.h"
#include "search/driver.h"
#include "search/limits.h"
#include "search/search.h"
#include "search/state.h"
#include "search/strength.h"
#include "session_reporter.h"
#include "search/tt.h"
#include "search/worker.h"

namespace {

using namespace fixtures;

// A worker of the test's own, reporting as text: it has no input poll, so its
// searches never read the test runner's standard input. The dialect and the
// polling switch are given back after each test.
class EpdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedMode = CurrentProtocolMode();
    savedPolling = inputPolling;
    testing::internal::CaptureStdout();
    SetHashSize(1);
    testing::internal::GetCapturedStdout();
    inputPolling = false;
    SetProtocolMode(ProtocolMode::Console);
    worker->reporter = &reporter;
  }
  void TearDown() override {
    inputPolling = savedPolling;
    SetProtocolMode(savedMode);
  }

  const std::unique_ptr<MainWorker> worker = std::make_unique<MainWorker>();
  SessionReporter reporter;

 private:
  ProtocolMode savedMode = ProtocolMode::Console;
  bool savedPolling = true;
};

// The king's only legal move is Kxb2 (a1b2).
constexpr const char* OneMoveFen = "k7/8/8/8/8/8/1r6/K7 w - -";

struct FoundCase {
  const char* fen;
  const char* move;  // coordinate text, "" for no move
  const char* operations;
  bool found;
};

// The pawn move e2e4 is "e4", whose text is part of the queen move Qe4.
constexpr const char* PawnOrQueenFen = "4k3/8/8/8/8/8/4P3/3QK3 w - -";

const FoundCase FoundCases[] = {
    {OneMoveFen, "a1b2", " bm Kxb2;", true},
    {OneMoveFen, "a1b2", " am Kxb2;", false},
    {OneMoveFen, "a1b2", " bm a1b2;", true},  // coordinates when the SAN is not there
    {OneMoveFen, "a1b2", " am a1b2;", false},
    {OneMoveFen, "a1b2", " bm Kb1;", false},
    {OneMoveFen, "a1b2", " am Kb1;", true},
    {OneMoveFen, "a1b2", "", false},                  // nothing named, nothing found
    {OneMoveFen, "a1b2", " am Kb1; bm Kxb2;", true},  // with a "bm" present nothing is inverted
    {OneMoveFen, "", " bm Kxb2;", false},             // no best line yet
    {OneMoveFen, "", " am Kxb2;", true},
    {"4k3/5p2/8/8/2B5/8/8/4K3 w - -", "c4f7", " bm Bxf7+;", true},  // check signs in the line
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "b1d2", " bm Nbd2;", true},   // SAN of this position
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "b1d2", " bm Nd2;", false},
    // Whole moves only: the pawn move e4 is not the queen move Qe4.
    {PawnOrQueenFen, "e2e4", " bm Qe4;", false},
    {PawnOrQueenFen, "d1d4", " bm Qd4+;", true},
    {PawnOrQueenFen, "e2e4", " bm Qd4 e4!?;", true},  // each listed move, marks ignored
    {PawnOrQueenFen, "e2e4", " am Qe4; id \"e4\";", true},  // quoted text names nothing
    {PawnOrQueenFen, "e2e4", " id \"game\"; bm e3;", false},  // "am" inside a word is no operation
    {PawnOrQueenFen, "e2e4", " 0 1 bm e4;", true},                 // FEN counters before the operations
};

TEST_F(EpdTest, MoveJudgedByItsTextInTheLine) {
  for (const FoundCase& c : FoundCases) {
    const std::string line = std::string(c.fen) + c.operations + "\n";
    Position pos = FromFen(line.c_str());
    const Move m = *c.move ? FindMove(pos, c.move) : NoMove;
    if (*c.move) {
      ASSERT_NE(m, NoMove) << c.move;
    }
    EXPECT_EQ(EpdMoveFound(line.c_str(), m, pos), c.found) << line;
  }
}

TEST(EpdMillis, ReadsSecondsAndClampsAbsurdValues) {
  const struct {
    double seconds;
    int32_t ms;
  } cases[] = {
      {1.0, 1000},
      {0.2, 200},
      {1.9999, 1999},  // truncated
      {0.0, 1},        // the smallest limit, not none
      {0.0004, 1},
      {-1.0, 1},
      {std::nan(""), 1},  // no number is no time either
      {1e300, INT32_MAX},
      {std::numeric_limits<double>::infinity(), INT32_MAX},
      {-std::numeric_limits<double>::infinity(), 1},
  };
  for (const auto& c : cases) EXPECT_EQ(EpdMillis(c.seconds), c.ms) << c.seconds;
}

TEST(EpdScore, MeanOfSquaredTimes) {
  SessionReporter reporter;
  EpdTotals totals;
  totals.total = totals.solved = 1;
  totals.sumSquares = 0.25;
  testing::internal::CaptureStdout();
  reporter.OnEpdScore(totals);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nScore: 1 / 1\n<Sq. time> = 0.250000\n\n");

  totals.total = 3;
  totals.solved = 2;
  totals.sumSquares = 2.5;
  testing::internal::CaptureStdout();
  reporter.OnEpdScore(totals);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nScore: 2 / 3\n<Sq. time> = 0.833333\n\n");

  testing::internal::CaptureStdout();
  reporter.OnEpdScore(EpdTotals());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nScore: 0 / 0\n<Sq. time> = 0.000000\n\n");
}

struct PositionCase {
  const char* line;
  int32_t requiredHits;
  int32_t hardMs;
  int32_t solved;
  double time;     // expected time when unsolved; -1 when solved (then it is elapsed time)
  int32_t depth;   // iterationDepth when the position ends, 0 when left to the clock
};

// Bare kings search all 63 depths at once, so only the clock-free paths are
// taken; the queen capture is found at depth 1 whatever the machine.
const PositionCase PositionCases[] = {
    {"k7/8/8/8/8/8/8/K7 w - - bm Qh5;", 3, 1500, 0, 1.5, MaxPly},  // never right: hardMs / 1000
    {"k7/8/8/8/8/8/8/K7 w - - am Qh5;", 3, 1500, 1, -1, 3},        // right at once: three depths
    {"k7/8/8/8/8/8/8/K7 w - - am Qh5;", 5, 1500, 1, -1, 5},
    {"k7/8/8/8/8/8/8/K7 w - - am Qh5;", 0, 1500, 1, -1, 1},
    {"4k3/8/8/3q4/8/8/8/3RK3 w - - bm Rxd5;", 3, 20000, 1, -1, 3},
    {"4k3/8/8/3q4/8/8/8/3RK3 w - - am Rxd5;", 3, 200, 0, 0.2, 0},  // the only good move is to be avoided
};

TEST_F(EpdTest, PositionSolvedCountsAndTime) {
  for (const PositionCase& c : PositionCases) {
    worker->limits = TimeLimits(c.hardMs, c.hardMs);
    const Position pos = FromFen(c.line);
    int32_t total = 4, solved = 2;
    double time = -7;
    testing::internal::CaptureStdout();
    EpdPosition(*worker, pos, c.line, c.requiredHits, total, solved, time);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(total, 5) << c.line;
    EXPECT_EQ(solved, 2 + c.solved) << c.line;
    if (c.time >= 0) {
      EXPECT_EQ(time, c.time) << c.line;
    }
    if (c.depth) {
      EXPECT_EQ(worker->iterationDepth, c.depth) << c.line;
    }
    EXPECT_EQ(worker->engineState, EngineState::Epd);
    EXPECT_NE(out.find(c.solved ? " yes " : "  no "), std::string::npos) << out;
  }
}

// A file of the given lines, read from the start.
FILE* EpdFile(const char* text) {
  FILE* f = std::tmpfile();
  if (!f) return nullptr;
  std::fputs(text, f);
  std::rewind(f);
  return f;
}

// A line that holds no position a game could reach is echoed, reported by its
// number and skipped: neither tested nor solved, and the run goes on.
TEST_F(EpdTest, RunSkipsRefusedLinesAndGivesTheGameBack) {
  Position game = FromFen(InitialFEN);
  ASSERT_TRUE(game.MakeMove(FindMove(game, "e2e4")));
  ASSERT_TRUE(game.MakeMove(FindMove(game, "e7e5")));
  const Position before = game;

  FILE* f = EpdFile(
      "k7/8/8/8/8/8/1r6/K7 w - - bm Kxb2;\n"
      "k7/8/8/8/8/8/8/K7 w - - am Qh5;\n"
      "abc\n"
      "8/8/8/8/8/8/8/8 w - - bm Kb1;\n"
      "\n"
      "k6k/8/8/8/8/8/8/K7 w - - bm Kb1;\n"
      "k7/8/8/8/8/8/8/R6K w - - bm Rxa8;\n"  // White to move could take the king
      "4k3/8/8/3q4/8/8/8/3RK3 w - - bm Rxd5;\n");
  ASSERT_NE(f, nullptr);
  testing::internal::CaptureStdout();
  const EpdTotals totals = RunEpd(*worker, game, f, 3, 5.0);
  const std::string out = testing::internal::GetCapturedStdout();
  std::fclose(f);

  EXPECT_EQ(totals.total, 3);
  EXPECT_EQ(totals.solved, 3);
  EXPECT_EQ(totals.refused, 4);
  EXPECT_EQ(worker->limits.hardMs, 5000);
  for (const char* refused : {"abc\n\nline 3: not a playable position, skipped\n\n",
                              "8/8/8/8/8/8/8/8 w - - bm Kb1;\n\nline 4: not a playable position, skipped\n",
                              "line 6: not a playable position, skipped\n", "line 7: not a playable position, skipped\n"})
    EXPECT_NE(out.find(refused), std::string::npos) << refused;
  EXPECT_NE(out.find("Rxd5"), std::string::npos);
  EXPECT_NE(out.find("Score: 3 / 3"), std::string::npos);
  EXPECT_EQ(Difference(game, before), "");  // the history included
}

TEST_F(EpdTest, OverlongLinesAndBinaryBytesEndCleanly) {
  // A long line is one position however long; the empty line ends the run.
  std::string text = std::string(OneMoveFen) + " bm Kxb2; c0 \"" + std::string(400, 'x') + "\";\n";
  text += "k7/8/8/8/8/8/8/K7 w - - \x01\x7f\xff\xfe bm Kb1;\n";
  text += "\n";
  Position game = FromFen(InitialFEN);
  FILE* f = EpdFile(text.c_str());
  ASSERT_NE(f, nullptr);
  testing::internal::CaptureStdout();
  const EpdTotals totals = RunEpd(*worker, game, f, 3, 0.05);
  testing::internal::GetCapturedStdout();
  std::fclose(f);
  EXPECT_EQ(totals.total, 2);  // the long line, then the bytes line
  EXPECT_EQ(Difference(game, FromFen(InitialFEN)), "");
}

// Keeps the running totals the run hands over after each position.
struct ScoreRecorder : SearchReporter {
  void OnEpdScore(const EpdTotals& totals) override { scores.push_back(totals); }
  std::vector<EpdTotals> scores;
};

// An unsolved position counts its whole time, hardMs / 1000, and a solved one
// the time it took: the run adds up their squares position by position.
TEST_F(EpdTest, RunAddsUpTheSquaredTimes) {
  ScoreRecorder recorder;
  worker->reporter = &recorder;
  Position game = FromFen(InitialFEN);
  FILE* f = EpdFile(
      "k7/8/8/8/8/8/8/K7 w - - bm Qh5;\n"
      "k7/8/8/8/8/8/8/K7 b - - bm Qh4;\n");
  ASSERT_NE(f, nullptr);
  const EpdTotals totals = RunEpd(*worker, game, f, 3, 0.5);
  std::fclose(f);
  ASSERT_EQ(recorder.scores.size(), 2u);
  EXPECT_EQ(recorder.scores[0].total, 1);
  EXPECT_EQ(recorder.scores[0].solved, 0);
  EXPECT_DOUBLE_EQ(recorder.scores[0].sumSquares, 0.25);
  EXPECT_EQ(recorder.scores[1].total, 2);
  EXPECT_DOUBLE_EQ(recorder.scores[1].sumSquares, 0.5);
  EXPECT_EQ(totals.total, 2);
  EXPECT_DOUBLE_EQ(totals.sumSquares, 0.5);
}

}  // namespace
