// One search on several threads: helpers beside the main worker, the move
// from the main worker's finished line, node counts and limits over all
// workers, and the team's life across searches and changes of its size.
// These also run under ThreadSanitizer (make check: the Threads* tests).
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "search/threads.h"
#include "search_fixtures.h"

namespace {

using namespace fixtures;

// Each iteration's node counts as the main worker reports them, and the move.
struct CountingReporter : SearchReporter {
  struct Report {
    uint64_t own, total;
  };
  std::vector<Report> reports;
  Move played = NoMove;
  void OnIteration(const SearchWorker& w, const Position&, int, int, int) override {
    reports.push_back({w.nodes, w.TotalNodes()});
  }
  void OnBestMove(Move m, Move) override { played = m; }
};

class ThreadsTest : public SearchTest {
 protected:
  // A search of game under the limits given, on threads workers.
  Move ThinkWith(int32_t threads, const SearchLimits& limits, const char* fen) {
    SetThreads(worker, threads);
    Game g;
    EXPECT_TRUE(g.SetFEN(fen)) << fen;
    root = g;
    worker.reporter = &counts;
    SearchRequest request;
    request.limits = limits;
    Think(worker, g, request);
    return counts.played;
  }
  bool IsLegal(Move m) {
    Position p = root;
    MoveList list;
    GenerateMoves(p, list);
    for (int i = 0; i < list.count; ++i)
      if (list.entries[i].move == m) return p.MakeMove(m);
    return false;
  }
  CountingReporter counts;
  Position root;
};

struct ThreadCase {
  int32_t threads;
  const char* fen;
};

const ThreadCase ThreadCases[] = {
    {2, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
    {4, "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 1 8"},
    {8, "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"},
    {3, "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1"},       // mate in one: the helpers race to depth 63
    {4, "7k/8/8/8/8/8/8/K6R b - - 0 1"},               // Black has one move
    {8, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
};

// The move played is the first of the main worker's last finished line, and
// legal; the report counts the helpers' nodes too.
TEST_F(ThreadsTest, MoveIsLegalAndFromAFinishedLine) {
  for (const ThreadCase& c : ThreadCases) {
    counts = CountingReporter();
    const Move m = ThinkWith(c.threads, DepthLimits(7), c.fen);
    EXPECT_EQ(ThreadCount(worker), c.threads) << c.fen;
    ASSERT_FALSE(worker.bestLine.empty()) << c.fen;
    EXPECT_EQ(m, worker.bestLine[0]) << c.fen;
    EXPECT_TRUE(IsLegal(m)) << c.fen;
    ASSERT_FALSE(counts.reports.empty()) << c.fen;
    for (const CountingReporter::Report& r : counts.reports) EXPECT_GE(r.total, r.own) << c.fen;
  }
}

// A node limit over several workers holds to within one poll interval of
// each: every worker compares the total with the limit at its own poll.
uint64_t NodeLimitBound(uint64_t limit, int32_t threads) {
  return limit + uint64_t(threads) * (TeamPollIntervalMask + 1);
}

// With helpers the node limit holds for all workers together: the main
// worker stops before it has searched the whole limit itself, and no report
// counts more than the bound.
TEST_F(ThreadsTest, NodeLimitCountsAllWorkers) {
  constexpr uint64_t Limit = 400000;
  ThinkWith(4, NodeLimits(int64_t(Limit)), ThreadCases[1].fen);
  ASSERT_FALSE(counts.reports.empty());
  EXPECT_LT(worker.nodes, Limit);
  EXPECT_TRUE(IsLegal(counts.played));
  for (const CountingReporter::Report& r : counts.reports) EXPECT_LE(r.total, NodeLimitBound(Limit, 4));
  // Alone, the same limit is the main worker's own.
  counts = CountingReporter();
  ThinkWith(1, NodeLimits(int64_t(Limit)), ThreadCases[1].fen);
  EXPECT_GE(worker.nodes, Limit);
  EXPECT_EQ(counts.reports.back().total, counts.reports.back().own);
}

// The main worker's poll as a thread that the system stops running for a
// while: at its first poll with a best line it waits until its helpers have
// left the search, or until they are far past the limit.
struct Stall {
  uint64_t giveUpAt = 0;
  bool stalled = false;
  int32_t helpersLeft = -1;  // still searching when the wait ended
  uint64_t total = 0;        // the nodes over all workers then
};
Stall stall;

bool StallUntilTheHelpersStop(SearchWorker& w) {
  if (stall.stalled || w.bestLine.empty()) return false;
  stall.stalled = true;
  while (HelpersSearching(w) > 0 && TeamNodes(w) < stall.giveUpAt) std::this_thread::yield();
  stall.helpersLeft = HelpersSearching(w);
  stall.total = TeamNodes(w);
  return false;
}

// The helpers stop on the node limit by themselves while the main worker
// does not run: the limit holds however long the main worker waits.
TEST_F(ThreadsTest, HelpersStopOnTheNodeLimitWithoutTheMainWorker) {
  constexpr uint64_t Limit = 300000;
  for (int32_t threads : {2, 4, 8}) {
    stall = Stall();
    stall.giveUpAt = 8 * Limit;
    worker.poll = StallUntilTheHelpersStop;
    counts = CountingReporter();
    ThinkWith(threads, NodeLimits(int64_t(Limit)), ThreadCases[1].fen);
    worker.poll = nullptr;
    ASSERT_TRUE(stall.stalled) << threads;
    EXPECT_EQ(stall.helpersLeft, 0) << threads << " threads: helpers ran on to " << stall.total << " nodes";
    EXPECT_LE(stall.total, NodeLimitBound(Limit, threads)) << threads;
    for (const CountingReporter::Report& r : counts.reports) EXPECT_LE(r.total, NodeLimitBound(Limit, threads));
    EXPECT_TRUE(IsLegal(counts.played)) << threads;
  }
}

// The team's size follows every change, held to 1..MaxThreads; searches
// before and after a change both run.
TEST_F(ThreadsTest, ChangesBetweenSearches) {
  const int32_t sizes[] = {2, 2, 5, 1, 3, 0, -7, 1};
  for (int32_t n : sizes) {
    counts = CountingReporter();
    const Move m = ThinkWith(n, DepthLimits(5), ThreadCases[0].fen);
    EXPECT_EQ(ThreadCount(worker), ClampThreads(n)) << n;
    EXPECT_TRUE(IsLegal(m)) << n;
  }
}

TEST_F(ThreadsTest, ClampThreads) {
  const int32_t cases[][2] = {{1, 1}, {0, 1}, {-5, 1}, {64, 64}, {MaxThreads, MaxThreads}, {MaxThreads + 1, MaxThreads},
                              {INT32_MAX, MaxThreads}, {INT32_MIN, 1}};
  for (const auto& c : cases) EXPECT_EQ(ClampThreads(c[0]), c[1]) << c[0];
  EXPECT_GE(MaxThreads, 64);
}

// A copy of a worker in a team is a worker alone: both cannot own the helpers.
// It reports and reads input through its own main part, not the other's.
TEST_F(ThreadsTest, ACopySearchesAlone) {
  SetThreads(worker, 3);
  const auto copy = std::make_unique<MainWorker>(worker);
  EXPECT_EQ(ThreadCount(*copy), 1);
  EXPECT_EQ(copy->seat.team, nullptr);
  EXPECT_EQ(copy->main, copy.get());
  *copy = worker;
  EXPECT_EQ(copy->seat.team, nullptr);
  EXPECT_EQ(copy->main, copy.get());
  EXPECT_EQ(worker.main, &worker);
  EXPECT_EQ(ThreadCount(worker), 3);
}

// Stops an analysis once the main worker has searched a given number of nodes.
bool StopAfterNodes(SearchWorker& w) {
  if (w.nodes >= 300000) w.stopFlag = StopRequest::Abandon;
  return false;  // no line read
}

// Analysis runs on all workers until its stop; the helpers stop with it and
// the next search finds them ready.
TEST_F(ThreadsTest, AnalysisStopsWithItsHelpers) {
  SetThreads(worker, 4);
  worker.poll = StopAfterNodes;
  Game g;
  ASSERT_TRUE(g.SetFEN(ThreadCases[1].fen));
  root = g;
  worker.reporter = &counts;
  Analyze(worker, g);
  EXPECT_EQ(worker.stopFlag, StopRequest::Abandon);
  ASSERT_FALSE(counts.reports.empty());
  EXPECT_GT(counts.reports.back().total, counts.reports.back().own);
  worker.poll = nullptr;
  counts = CountingReporter();
  EXPECT_TRUE(IsLegal(ThinkWith(4, DepthLimits(6), ThreadCases[1].fen)));
}

}  // namespace
