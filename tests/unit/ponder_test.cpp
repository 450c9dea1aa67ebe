// Pondering on a clock the test owns: the worker's clock reading (its
// overrideMs) moves on only when the test moves it, at every input poll or
// after every iteration, and the test sends the ponderhit at a chosen reading
// or depth. So the limits that count from the hit, the answer that a mate or
// the depth found while pondering gives at once, and the time an unsettled
// iteration earns after the hit come out the same on any machine and load.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "search/threads.h"
#include "search_fixtures.h"

namespace {

using namespace fixtures;

constexpr const char* AfterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";

// What the test does during a ponder search, and what it saw. The input poll
// is a plain function, so it finds its script here.
struct PonderScript {
  int32_t stepMs = 0;     // the clock moves on by this at every poll of a running search
  int32_t hitAtMs = 0;    // the ponderhit once the clock reads this much...
  int32_t hitAtDepth = 0; // ...or, when not 0, once an iteration of this depth runs
  int32_t hitMs = -1;     // the reading at the hit; -1: none yet
  int32_t deepestBeforeHit = 0;
  int32_t iterationsAfterHit = 0;
  int32_t moveMs = -1;    // the reading when the move came
  Move played = NoMove;
};
PonderScript script;

// The interface's side: time passes while the search runs, and the ponderhit
// comes as UCI's ponderhit brings it, with the limits of the go.
bool ScriptedPoll(SearchWorker& w) {
  if (w.stopFlag == StopRequest::None) w.clock.overrideMs += script.stepMs;
  if (!w.main->pondering) return false;
  const bool due = script.hitAtDepth != 0 ? w.iterationDepth >= script.hitAtDepth : w.ElapsedMs() >= script.hitAtMs;
  if (!due) return false;
  script.hitMs = w.ElapsedMs();
  PonderHit(*w.main, w.main->limitsAfterPonder);
  return true;
}

struct ScriptReporter : SearchReporter {
  explicit ScriptReporter(const SearchWorker& searcher) : w(searcher) {}
  void OnIteration(const SearchWorker&, const Position&, int depth, int, int) override {
    if (script.hitMs < 0)
      script.deepestBeforeHit = std::max(script.deepestBeforeHit, depth);
    else
      ++script.iterationsAfterHit;
  }
  void OnBestMove(Move m, Move) override {
    script.played = m;
    script.moveMs = w.ElapsedMs();
  }
  const SearchWorker& w;
};

class PonderTest : public SearchTest {
 protected:
  // A ponder search of fen that becomes the engine's own under limits.
  void Ponder(const char* fen, const SearchLimits& limits, int32_t threads = 1) {
    SetThreads(worker, threads);
    ScriptReporter scripted(worker);
    worker.reporter = &scripted;
    worker.poll = ScriptedPoll;
    worker.clock.overrideMs = 0;
    Game game(FromFen(fen));
    SearchRequest request;
    request.ponder = true;
    request.limits = limits;
    Think(worker, game, request);
    worker.reporter = &reporter;
  }
  bool IsLegalIn(const char* fen, Move m) {
    Position pos = FromFen(fen);
    MoveList list;
    GenerateMoves(pos, list);
    for (int i = 0; i < list.count; ++i)
      if (list.entries[i].move == m) return pos.MakeMove(m);
    return false;
  }
};

// The limits of the move count from the ponderhit, however long the ponder
// search ran before it: the search goes on after the hit for its soft limit
// at least, and ends by its hard limit (which an unsettled iteration may have
// moved on), within the clock.
struct HitCase {
  const char* what;
  SearchLimits limits;
  int32_t threads;
};

TEST_F(PonderTest, TheLimitsCountFromTheHit) {
  constexpr int32_t HitMs = 3000, StepMs = 20;
  const HitCase cases[] = {
      {"a clock", ClockBudget(20000, 0), 1},         // hard 1000, soft 500
      {"a short clock", ClockBudget(1000, 0), 1},    // hard 50, soft 25
      {"a fixed time", MoveTimeLimits(500, 100), 1}, // 400 less the overhead
      {"a clock with increment on 4 threads", ClockBudget(20000, 100), 4},
  };
  for (const HitCase& c : cases) {
    Fresh();
    script = PonderScript();
    script.stepMs = StepMs;
    script.hitAtMs = HitMs;
    Ponder(AfterE4, c.limits, c.threads);
    ASSERT_EQ(script.hitMs, HitMs) << c.what << ": no move and no stop before the hit";
    ASSERT_NE(script.played, NoMove) << c.what;
    EXPECT_TRUE(IsLegalIn(AfterE4, script.played)) << c.what;
    EXPECT_GE(script.moveMs, HitMs + c.limits.softMs) << c.what;
    // The first node after the clock has passed the hard limit ends the search.
    EXPECT_LT(script.moveMs, worker.limits.hardMs + StepMs) << c.what;
    EXPECT_LE(script.moveMs - HitMs, c.limits.remainingMs) << c.what << ": within the clock";
    EXPECT_GE(worker.limits.hardMs, HitMs + c.limits.hardMs) << c.what;
  }
}

// An answer already there when the hit comes is given at once: a mate found
// while pondering (which does not end the ponder search by itself) and the
// depth of the go reached while pondering. The clock of the move is long.
struct AnswerCase {
  const char* what;
  const char* fen;
  SearchLimits limits;
  const char* move;  // the answer, or nullptr for any legal one
};

TEST_F(PonderTest, AnAnswerFoundWhilePonderingComesAtTheHit) {
  constexpr int32_t HitDepth = 8;
  SearchLimits depth3 = ClockBudget(600000, 0);
  depth3.depthLimit = 3;
  const AnswerCase cases[] = {
      {"a mate in one", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", ClockBudget(600000, 0), "d1d8"},
      {"a mate in two", "7k/8/5K2/8/8/8/8/6R1 w - - 0 1", ClockBudget(600000, 0), nullptr},
      {"the depth of the go", AfterE4, depth3, nullptr},
  };
  for (const AnswerCase& c : cases) {
    Fresh();
    script = PonderScript();
    script.stepMs = 1;
    script.hitAtDepth = HitDepth;
    Ponder(c.fen, c.limits);
    ASSERT_GE(script.hitMs, 0) << c.what << ": no move and no stop before the hit";
    EXPECT_GE(script.deepestBeforeHit, HitDepth - 1) << c.what << ": the ponder search went on past its answer";
    ASSERT_NE(script.played, NoMove) << c.what;
    EXPECT_TRUE(IsLegalIn(c.fen, script.played)) << c.what;
    if (c.move) {
      EXPECT_EQ(MoveToText(script.played), c.move) << c.what;
    }
    EXPECT_EQ(script.iterationsAfterHit, 0) << c.what << ": nothing searched after the hit";
    EXPECT_EQ(script.moveMs, script.hitMs) << c.what;
  }
}

// Shows each iteration with its clock reading counted from base, then moves the
// clock on by a step; the first iteration of a ponder search brings the hit.
struct SteppingHit : SearchReporter {
  struct Report {
    int depth;
    int bound;
    int32_t atMs;
    bool operator==(const Report& o) const { return depth == o.depth && bound == o.bound && atMs == o.atMs; }
  };
  SteppingHit(SearchWorker& searcher, int32_t baseMs) : w(searcher), base(baseMs) {}
  void OnIteration(const SearchWorker&, const Position&, int depth, int, int bound) override {
    reports.push_back({depth, bound, w.clock.overrideMs - base});
    if (w.main->pondering) PonderHit(*w.main, w.main->limitsAfterPonder);
    w.clock.overrideMs += 500;
  }
  SearchWorker& w;
  int32_t base;
  std::vector<Report> reports;
};

// The search after the hit is the search a go at the hit would have run, a
// minute of pondering before it: an unsettled iteration earns time by the
// move's hard limit (its clock holds more than ten of them), not by the
// reading that includes the pondering, and the move comes when it would.
TEST_F(PonderTest, AfterTheHitTheSearchIsTheMovesOwn) {
  constexpr int32_t PonderedMs = 60000;
  // A position whose window fails at depth 5; the depth limit only as a backstop.
  const char* const fen = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";
  SearchLimits limits = TimeLimits(5000, 2500);
  limits.remainingMs = 100000;
  limits.depthLimit = 8;
  const auto run = [&](bool ponder, int32_t startMs) {
    ClearHash();  // both searches start from the same (empty) table
    SteppingHit clock(worker, startMs);
    worker.reporter = &clock;
    worker.clock.overrideMs = startMs;
    SearchRequest request;
    request.ponder = ponder;
    request.limits = limits;
    Game game(FromFen(fen));
    Think(worker, game, request);
    worker.reporter = &reporter;
    return clock.reports;
  };
  const std::vector<SteppingHit::Report> own = run(false, 0);
  const SearchLimits ownEnd = worker.limits;
  const std::vector<SteppingHit::Report> pondered = run(true, PonderedMs);
  const SearchLimits ponderedEnd = worker.limits;

  bool failed = false;
  for (const SteppingHit::Report& r : own) failed = failed || r.bound != BoundExact;
  ASSERT_TRUE(failed) << "the position must fail before the search ends: choose another";
  ASSERT_GT(ownEnd.softMs, limits.softMs) << "the failed iteration earned time";
  EXPECT_EQ(pondered, own);
  EXPECT_EQ(ponderedEnd.softMs, ownEnd.softMs + PonderedMs);
  EXPECT_EQ(ponderedEnd.hardMs, ownEnd.hardMs + PonderedMs);
}

}  // namespace
