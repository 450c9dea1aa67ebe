// The command loop's handling of lines that must leave the game alone.
#include "frontend/commands.h"
#include "frontend/queue.h"

#include <gtest/gtest.h>

#include "board_fixtures.h"
#include "frontend/commands.h"
#include "io/output.h"
#include "search/state.h"

namespace {

using namespace fixtures;

// The game position and the dialect, which the commands change, are given
// back after each test.
class Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    savedGame = game;
    savedMode = protocolMode;
  }
  void TearDown() override {
    game = savedGame;
    protocolMode = savedMode;
  }
  Game savedGame;  // the whole game, its records included
  ProtocolMode savedMode = ProtocolMode::Console;
};

// A move the position refuses changes nothing, also when the history is long
// enough to be trimmed on the next game move.
TEST_F(Commands, RefusedMoveKeepsTheHistory) {
  protocolMode = ProtocolMode::Xboard;  // no reply to an illegal move
  // The queen on h5 pins f7; the knights shuffle to build up the history.
  game = FromFen("rnbqkbnr/pppp1ppp/8/4p2Q/4P3/8/PPPP1PPP/RNB1KBNR b KQkq - 1 2");
  const char* cycle[] = {"b8c6", "g1f3", "c6b8", "f3g1"};
  for (int i = 0; game.MoveCount() < GameHistoryLimit; ++i) Play(game, {cycle[i % 4]});
  ASSERT_EQ(game.side, Black);
  const Game before = game;
  RunLine("f7f6");
  EXPECT_EQ(Difference(game, before), "");
}

}  // namespace
