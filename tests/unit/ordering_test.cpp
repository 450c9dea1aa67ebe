// Move ordering: ordering values, the lazy selection step, and the
// killer and history tables.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board_fixtures.h"
#include "search/ordering.h"
#include "search/worker.h"

namespace {

using namespace fixtures;

// --- ScoreMoves ------------------------------------------------------------

struct ScoreCase {
  const char* name;
  const char* hashMove;  // "" for none
  const char* killer;    // "" for none
  const char* move;
  int32_t value;
};

// White: pawn e4, queen d1, king e1, knight g1; Black: pawns c6 and d5.
// exd5 has SEE 100 (cxd5 Qxd5 follows), Qxd5 has SEE -1000 (cxd5 exd5).
constexpr const char* ScoreFen = "4k3/8/2p5/3p4/4P3/8/8/3QK1N1 w - - 0 1";

// The values form bands, so a single comparison orders every kind of move here: the hash move at
// 0x40000000, captures at 0x20000000 shifted by their exchange value, the killer at 0x10000000,
// and quiet moves at their bare history count. A losing capture at 0x20000000 - 1000 therefore
// still ranks above the killer. Rows that name one move twice settle which rule wins: hash move
// over capture and killer, capture over killer.
const ScoreCase ScoreCases[] = {
    {"capture by its exchange value", "", "", "e4d5", 0x20000000 + 100},
    {"losing capture", "", "", "d1d5", 0x20000000 - 1000},
    {"hash move", "g1f3", "", "g1f3", 0x40000000},
    {"hash move that captures", "e4d5", "", "e4d5", 0x40000000},
    {"killer", "", "g1e2", "g1e2", 0x10000000},
    {"killer that is also the hash move", "g1e2", "g1e2", "g1e2", 0x40000000},
    {"a capture is never the killer", "", "e4d5", "e4d5", 0x20000000 + 100},
    {"quiet move by its history", "", "g1e2", "e1f2", 77},
    {"quiet move without history", "g1f3", "g1e2", "g1h3", 0},
};

class ScoreMovesValue : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(ScoreMovesValue, Value) {
  const ScoreCase& c = GetParam();
  const Position pos = FromFen(ScoreFen);
  HistoryTable history = {};
  // Gives the quiet e1f2 row its 77. Counters left alone stay 0, which is what the g1h3 row
  // expects.
  history[WhiteKing][Sq("f2")] = 77;
  history[WhiteKnight][Sq("f3")] = 5;  // not seen while g1f3 is the hash move
  const Move hashMove = *c.hashMove ? FindMove(pos, c.hashMove) : NoMove;
  const Move killer = *c.killer ? FindMove(pos, c.killer) : NoMove;
  MoveList list;
  GenerateMoves(pos, list);
  ScoreMoves(pos, list, hashMove, killer, history);
  const Move m = FindMove(pos, c.move);
  ASSERT_NE(m, NoMove);
  // Without this count a move absent from the list would pass unnoticed, since the loop would skip
  // every entry and compare nothing. It also catches a move generated twice.
  int found = 0;
  for (int i = 0; i < list.count; ++i) {
    if (list.entries[i].move != m) continue;
    ++found;
    EXPECT_EQ(list.entries[i].value, c.value) << c.name;
  }
  EXPECT_EQ(found, 1);
}

// GoogleTest numbers these cases from 0 because no name generator is given, so the checks print
// c.name to tell which row failed.
INSTANTIATE_TEST_SUITE_P(Cases, ScoreMovesValue, ::testing::ValuesIn(ScoreCases));

// --- PickNext --------------------------------------------------------------

// Moves are stand-ins 1..n; the list order after each call, as move numbers.
struct PickCase {
  const char* name;
  std::vector<int32_t> values;               // of moves 1, 2, ...
  std::vector<std::vector<Move>> afterEach;  // order after PickNext(list, 0), (list, 1), ...
};

// In the first row, PickNext(list, 0) starts with 5, swaps in the 9 of move 2 and leaves the later
// 9 of move 4 alone, as it is not larger. At index 2 the held 3 is replaced by 5 and then by 7,
// two swaps in one pass, which gives 2 4 5 3 1. Picking the maximum first and swapping once would
// give 2 4 5 1 3 there, so the rows fix the order of the rest as well.
const PickCase PickCases[] = {
    {"swaps with every larger value met",
     {5, 9, 3, 9, 7},
     {{2, 1, 3, 4, 5}, {2, 4, 3, 1, 5}, {2, 4, 5, 3, 1}, {2, 4, 5, 1, 3}}},
    {"the first of equal highest values stays first", {4, 4, 4}, {{1, 2, 3}, {1, 2, 3}}},
    {"ascending values: each larger one is swapped in", {1, 2, 3, 4}, {{4, 1, 2, 3}, {4, 3, 1, 2}, {4, 3, 2, 1}}},
    {"already in order", {0x40000000, 0x20000000 + 400, 0x10000000, 12, 0},
     {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}}},
    {"negative exchange values and history", {0x20000000 - 1100, 0x20000000 + 100, 3, 0x10000000},
     {{2, 1, 3, 4}, {2, 1, 3, 4}, {2, 1, 4, 3}}},
};

TEST(PickNext, SwapOrder) {
  for (const PickCase& c : PickCases) {
    MoveList list;
    for (size_t k = 0; k < c.values.size(); ++k) {
      // Moves count from 1, so move n has its value at c.values[n - 1]; the check further down
      // relies on that.
      list.Add(Move(k + 1));
      list.entries[k].value = c.values[k];
    }
    // The calls build on each other in the same list, and index i is settled before i + 1 is
    // tried. One call fewer than there are moves is enough, since the last entry has nothing after
    // it.
    for (size_t i = 0; i < c.afterEach.size(); ++i) {
      PickNext(list, int(i));
      std::vector<Move> order;
      for (int k = 0; k < list.count; ++k) order.push_back(list.entries[k].move);
      EXPECT_EQ(order, c.afterEach[i]) << c.name << ", after PickNext(list, " << i << ")";
      // Each entry keeps its own value.
      for (int k = 0; k < list.count; ++k)
        EXPECT_EQ(list.entries[k].value, c.values[list.entries[k].move - 1]) << c.name;
    }
  }
}

// With one entry, index 0 is already the last: there is nothing to compare with, and neither the
// move nor the count may change.
TEST(PickNext, LastIndexChangesNothing) {
  MoveList list;
  list.Add(1);
  list.entries[0].value = 3;
  PickNext(list, 0);
  EXPECT_EQ(list.entries[0].move, 1u);
  EXPECT_EQ(list.count, 1);
}

// --- History and killers ---------------------------------------------------

struct HistoryCase {
  const char* name;
  const char* fen;
  const char* move;
  int32_t before;  // the move's counter before the update
  int depth;
  int32_t after;       // the move's counter after it
  int32_t otherAfter;  // another counter that held 1001
};

// The limit 268435455 is one less than 0x10000000, the killer's ordering value, so halving on
// reaching it keeps a history count below the killer. With depth 2, 268435450 + 4 stops at
// 268435454 and stays, while 268435451 + 4 hits the limit and becomes 134217727, the half rounded
// down.
const HistoryCase HistoryCases[] = {
    {"adds depth squared", InitialFEN, "g1f3", 10, 3, 19, 1001},
    {"just below the limit", InitialFEN, "g1f3", 268435455 - 5, 2, 268435454, 1001},
    // 268435455 is reached: every counter is halved, this one included.
    {"reaching 268435455 halves the whole table", InitialFEN, "g1f3", 268435455 - 4, 2, 134217727, 500},
    {"passing the limit halves too", InitialFEN, "g1f3", 268435455 - 1, 3, (268435455 - 1 + 9) / 2, 500},
    {"a promotion is counted", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", 0, 4, 16, 1001},
    {"a capture is not counted", "4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 7, 5, 7, 1001},
    {"a capturing promotion is not counted", "1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8q", 7, 5, 7, 1001},
};

class UpdateHistoryCase : public ::testing::TestWithParam<HistoryCase> {};

TEST_P(UpdateHistoryCase, Counters) {
  const HistoryCase& c = GetParam();
  const Position pos = FromFen(c.fen);
  const Move m = FindMove(pos, c.move);
  ASSERT_NE(m, NoMove);
  HistoryTable history = {};
  // Both names are references into the table, so they show what UpdateHistory wrote without
  // another lookup.
  int32_t& own = history[MovingPiece(m)][ToSquare(m)];
  // No row moves a black queen to a1, so this counter can change only through the halving of the
  // whole table. Its odd start makes the rounding visible: 1001 becomes 500.
  int32_t& other = history[BlackQueen][Sq("a1")];
  own = c.before;
  other = 1001;
  UpdateHistory(history, m, c.depth);
  EXPECT_EQ(own, c.after) << c.name;
  EXPECT_EQ(other, c.otherAfter) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateHistoryCase, ::testing::ValuesIn(HistoryCases));

TEST(History, TheCounterBelongsToPieceAndDestination) {
  // Two knights reaching f3 share one counter.
  const Position pos = FromFen("4k3/8/8/8/8/8/3N4/4K1N1 w - - 0 1");
  HistoryTable history = {};
  UpdateHistory(history, FindMove(pos, "g1f3"), 2);
  UpdateHistory(history, FindMove(pos, "d2f3"), 3);
  // 2 * 2 from g1f3 plus 3 * 3 from d2f3, added to a table that starts at zero.
  EXPECT_EQ(history[WhiteKnight][Sq("f3")], 13);
}

TEST(History, ClearEmptiesKillersAndHistory) {
  const auto worker = std::make_unique<SearchWorker>();
  // Marks at the first and the last ply, so that a clear stopping one entry short is noticed.
  worker->killers[0] = 123;
  worker->killers[MaxPly - 1] = 456;
  worker->history[0][0] = 1;
  worker->history[13][63] = 2;
  worker->ClearKillersAndHistory();
  for (Move k : worker->killers) EXPECT_EQ(k, NoMove);
  for (const auto& row : worker->history)
    for (int32_t v : row) EXPECT_EQ(v, 0);
}

}  // namespace
