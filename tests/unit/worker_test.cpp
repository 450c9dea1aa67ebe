// Two searches in one process: each worker owns its position, move lists,
// lines, killers, history and node count, so taking turns with another
// worker changes nothing it finds.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <ostream>
#include <vector>

#include "search_fixtures.h"

namespace {

using namespace fixtures;

constexpr int Depths = 5;

// What one root search left in its worker.
struct Step {
  int depth;
  int score;
  uint64_t nodes;  // counted since the worker began
  std::vector<Move> line;
  std::vector<int32_t> rootScores;  // each root move's, in the order searched
  std::vector<Move> killers;
  std::vector<int32_t> history;
};

bool operator==(const Step& a, const Step& b) {
  return a.depth == b.depth && a.score == b.score && a.nodes == b.nodes && a.line == b.line &&
         a.rootScores == b.rootScores && a.killers == b.killers && a.history == b.history;
}

std::ostream& operator<<(std::ostream& out, const Step& s) {
  out << "depth " << s.depth << " score " << s.score << " nodes " << s.nodes << " line";
  for (Move m : s.line) out << ' ' << MoveToText(m);
  return out;
}

// A worker of its own for the position, without limits, reporter or input.
struct SteppedSearch {
  explicit SteppedSearch(const char* fen) : root(FromFen(fen)), worker(std::make_unique<MainWorker>()) {
    worker->limits = NoLimits();
    worker->Begin(EngineState::Thinking);
    worker->ClearKillersAndHistory();
  }

  // One full-window root search a depth deeper than the last. The table is
  // shared by every worker, so each step starts from an empty one: what a
  // step finds there is then its own, whoever searched before it. The
  // table's age moves on with every root search, so the age and depth a
  // cleared entry keeps never count as the step's own either.
  void Next() {
    ClearHash();
    const int depth = int(steps.size()) + 1;
    const int score = RootSearch(*worker, root, -Infinity, Infinity, depth);
    Step s{depth, score, worker->nodes, {}, {}, {}, {}};
    CopyLine(s.line, worker->pv[0]);
    for (const RootLine& r : worker->rootLines) {
      if (r.line.empty()) break;
      s.rootScores.push_back(r.score);
    }
    s.killers.assign(worker->killers, worker->killers + MaxPly);
    for (const auto& row : worker->history) s.history.insert(s.history.end(), std::begin(row), std::end(row));
    steps.push_back(s);
  }

  Position root;
  std::unique_ptr<MainWorker> worker;
  std::vector<Step> steps;
};

using WorkerTest = SearchTest;

// Kiwipete and a quiet middle game of the bench: different trees, different
// killers and history at every depth.
constexpr const char* FenA = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
constexpr const char* FenB = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";

TEST_F(WorkerTest, TwoWorkersTakingTurnsFindWhatEachFindsAlone) {
  SteppedSearch aloneA(FenA), aloneB(FenB);
  for (int d = 0; d < Depths; ++d) aloneA.Next();
  for (int d = 0; d < Depths; ++d) aloneB.Next();

  SteppedSearch a(FenA), b(FenB);
  for (int d = 0; d < Depths; ++d) {
    a.Next();
    b.Next();
  }

  ASSERT_EQ(a.steps.size(), size_t(Depths));
  ASSERT_EQ(b.steps.size(), size_t(Depths));
  for (int d = 0; d < Depths; ++d) {
    EXPECT_EQ(a.steps[d], aloneA.steps[d]) << "worker A at depth " << d + 1;
    EXPECT_EQ(b.steps[d], aloneB.steps[d]) << "worker B at depth " << d + 1;
    // The comparison means something only if the two searches differ.
    EXPECT_NE(a.steps[d].line, b.steps[d].line) << d + 1;
    EXPECT_FALSE(a.steps[d].line.empty()) << d + 1;
  }
  EXPECT_NE(a.steps.back().nodes, b.steps.back().nodes);
  // Each worker's board is still its own root position after its turns.
  EXPECT_EQ(Difference(a.worker->pos, a.root), "");
  EXPECT_EQ(Difference(b.worker->pos, b.root), "");
}

}  // namespace
