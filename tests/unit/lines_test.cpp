/*
 * Checks that a line of moves stops where the fifty-move rule ends the game, first on
 * EndAtFiftyMoveDraw itself and then on the lines a real search leaves in worker. Table rows turn
 * from text into moves in LineOf, are cut, and turn back into text in TextOf for the comparison.
 * The search test has no expected text: it replays each reported line and watches the clock.
 */
#include "search/lines.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "search_fixtures.h"

namespace {

using fixtures::FindMove;
using fixtures::FromFen;

// Coordinate texts, one word each, as the moves follow from the position.
std::vector<Move> LineOf(const Position& root, const std::string& text) {
  Position pos = root;
  std::vector<Move> line;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    const Move m = FindMove(pos, word);
    // EXPECT and not ASSERT, as gtest's ASSERT can only leave a void function. Testing m first
    // keeps a word that matches no move away from MakeMove.
    EXPECT_TRUE(m && pos.MakeMove(m)) << word;
    line.push_back(m);
  }
  return line;
}

std::string TextOf(const std::vector<Move>& line) {
  std::string text;
  for (Move m : line) text += (text.empty() ? "" : " ") + MoveToText(m);
  return text;
}

struct CutCase {
  const char* what;
  const char* fen;
  const char* line;
  const char* shown;
};

// The clock counts half-moves: from 97, e3e4 makes 98, e6f6 99 and e2h2 100, so e2h2 is the last
// move kept.
const CutCase CutCases[] = {
    {"the clock reaches 100 on the third move", "8/8/4k3/8/8/4K3/4R3/8 w - - 97 80",
     "e3e4 e6f6 e2h2 f6g5 h2e2", "e3e4 e6f6 e2h2"},
    {"a low clock", "8/8/4k3/8/8/4K3/4R3/8 w - - 10 80", "e3e4 e6f6 e2h2 f6g5 h2e2",
     "e3e4 e6f6 e2h2 f6g5 h2e2"},
    {"a pawn move starts the count again", "8/8/4k3/8/8/4K3/4R2P/8 w - - 98 80", "h2h3 e6f6 e2f2 f6g5",
     "h2h3 e6f6 e2f2 f6g5"},
    {"a capture starts it again", "8/8/4k3/8/3n4/4K3/4R3/8 w - - 98 80", "e3d4 e6f6 e2f2 f6g5",
     "e3d4 e6f6 e2f2 f6g5"},
    {"a mate after the draw is not shown", "7k/8/5K2/8/8/8/8/R7 w - - 98 80", "f6g6 h8g8 a1a8",
     "f6g6 h8g8"},
    {"a mate on the move that reaches 100 is shown", "6k1/8/6K1/8/8/8/8/R7 b - - 98 80", "g8h8 a1a8",
     "g8h8 a1a8"},
    {"the first move stays at a clock of 100", "8/8/4k3/8/8/4K3/4R3/8 w - - 100 80", "e3e4 e6f6",
     "e3e4"},
    {"no moves", "8/8/4k3/8/8/4K3/4R3/8 w - - 120 80", "", ""},
};

TEST(PrintedLine, EndsAtTheFiftyMoveDraw) {
  for (const CutCase& c : CutCases) {
    const Position root = FromFen(c.fen);
    std::vector<Move> line = LineOf(root, c.line);
    EndAtFiftyMoveDraw(line, root);
    EXPECT_EQ(TextOf(line), c.shown) << c.what;
  }
}

// A search from a high clock: no line it reports goes on after the draw.
class FiftyMoveSearch : public fixtures::SearchTest {};

TEST_F(FiftyMoveSearch, ReportedLinesEndAtTheDraw) {
  for (const char* fen : {"8/8/4k3/8/8/4K3/4R3/8 w - - 97 80", "r5k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 95 60"}) {
    // Eight plies from 97 or 95 can run past 100, so there is something to cut.
    Settings.limits = DepthLimits(8);
    Game game(FromFen(fen));
    const Position root = game;
    fixtures::Captured([&] { ThinkOn(game); });
    ASSERT_FALSE(worker.bestLine.empty()) << fen;
    std::vector<const std::vector<Move>*> lines = {&worker.bestLine};
    for (const RootLine& r : worker.rootLines)
      if (!r.line.empty()) lines.push_back(&r.line);
    for (const std::vector<Move>* line : lines) {
      Position pos = root;
      for (size_t i = 0; i < line->size(); ++i) {
        // The clock is read before move i: from 97, quiet moves give 100 at i = 3, which fails.
        // The first move is exempt, as in the table's row that starts at 100.
        EXPECT_TRUE(i == 0 || pos.fifty < 100) << fen << ": " << TextOf(*line);
        ASSERT_TRUE(pos.MakeMove((*line)[i])) << fen;
      }
    }
  }
}

}  // namespace
