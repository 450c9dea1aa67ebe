// The command loop's handling of lines that must leave the game alone.
#include "frontend/commands.h"
#include "frontend/queue.h"

#include <gtest/gtest.h>

#include <utility>

#include "board/words.h"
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

// Blanks before, between and after the words are made single spaces or
// nothing, wherever a line comes from; the file name of book load and save
// stays as written.
TEST(CommandLine, BlanksAreSeparators) {
  const std::pair<const char*, const char*> cases[] = {
      {"isready", "isready"},
      {" isready", "isready"},
      {"\tisready \t ", "isready"},
      {"position\tstartpos  moves\t\te2e4", "position startpos moves e2e4"},
      {"  ping   7  x ", "ping 7 x"},
      {"", ""},
      {" \t \r", ""},
      {"book  load  my  book.bin", "book load my  book.bin"},
      {"book\tsave\t two\tnames.bin ", "book save two\tnames.bin "},
      {"book import  a  20", "book import a 20"},
      {"book load", "book load"},
      {"bookload  x", "bookload x"},
  };
  for (const auto& [text, tidy] : cases) EXPECT_EQ(CommandLineText(text), tidy) << '"' << text << '"';
}

TEST(CommandLine, WholeNumbersInARange) {
  const struct {
    const char* text;
    bool read;
    int32_t value;
  } cases[] = {
      {"1", true, 1},   {"63", true, 63},  {"+7", true, 7},   {"0", false, 0},    {"64", false, 0},
      {"-1", false, 0}, {"abc", false, 0}, {"3x", false, 0},  {"", false, 0},     {"-", false, 0},
      {"99999999999", false, 0}, {"-99999999999", false, 0}, {" 3", false, 0},
  };
  for (const auto& c : cases) {
    int32_t value = 0;
    EXPECT_EQ(ReadIntInRange(c.text, 1, 63, value), c.read) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

}  // namespace
