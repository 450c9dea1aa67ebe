// The command loop's handling of lines that must leave the game alone.
#include "frontend/commands.h"
#include "frontend/queue.h"

#include <gtest/gtest.h>

#include <utility>

#include "board/words.h"
#include "board_fixtures.h"
#include "frontend/command_table.h"
#include "frontend/commands.h"
#include "frontend/session.h"
#include "io/output.h"
#include "search/state.h"
#include "search/tt.h"
#include "search_fixtures.h"

namespace {

using namespace fixtures;

// The game position and the dialect, which the commands change, are given
// back after each test.
class Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    savedGame = game;
    savedMode = CurrentProtocolMode();
  }
  void TearDown() override {
    game = savedGame;
    SetProtocolMode(savedMode);
  }
  Game savedGame;  // the whole game, its records included
  ProtocolMode savedMode = ProtocolMode::Console;
};

// A move the position refuses changes nothing, also when the history is long
// enough to be trimmed on the next game move.
TEST_F(Commands, RefusedMoveKeepsTheHistory) {
  SetProtocolMode(ProtocolMode::Xboard);  // no reply to an illegal move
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

// The limits a search runs under after the lines: xboard's depth and node
// limits beside its clock, level's moves per control and increment, the
// overhead taken off every budget, and UCI's limit words of one go together.
struct LimitCase {
  ProtocolMode mode;
  std::vector<const char*> lines;  // the last one starts the search
  int32_t remainingMs, hardMs, softMs, depthLimit;
  uint64_t nodeLimit;
};

const LimitCase LimitCases[] = {
    // A twentieth of 300 s less the 10 ms overhead.
    {ProtocolMode::Xboard, {"sd 1", "level 40 5 0", "time 30000", "go"}, 299990, 14999, 7499, 1, 0},
    {ProtocolMode::Xboard, {"level 40 5 0", "sd 1", "time 30000", "go"}, 299990, 14999, 7499, 1, 0},
    // At move 40 of 40 per control the last move before the control may take half.
    {ProtocolMode::Xboard,
     {"sd 1", "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 40", "level 40 5 0", "time 30000",
      "go"},
     299990, 149995, 74997, 1, 0},
    // Two moves to go: a third.
    {ProtocolMode::Xboard, {"sd 1", "level 2 1 0", "time 6000", "go"}, 59990, 19996, 9998, 1, 0},
    // The increment of level counts.
    {ProtocolMode::Xboard, {"sd 1", "level 0 1 5", "time 6000", "go"}, 59990, 7999, 3999, 1, 0},
    {ProtocolMode::Xboard, {"sd 1", "level 0 0:30 0", "go"}, 29990, 1499, 749, 1, 0},  // the base before any time
    {ProtocolMode::Xboard, {"sd 1", "level 0 0:00.5 0", "go"}, 490, 24, 12, 1, 0},
    {ProtocolMode::Xboard, {"sn 300", "time 1000", "go"}, 9990, 499, 249, 0, 300},
    // A fixed time per move holds under time; level gives the clock back.
    {ProtocolMode::Xboard, {"sd 1", "st 2", "go"}, 1990, 1990, 1990, 1, 0},
    // Under st a time that follows is what the move has: the lesser holds, and
    // st 0 (st 0.5 as interfaces send it) plays on the clock alone.
    {ProtocolMode::Xboard, {"sd 1", "st 2", "time 100", "go"}, 990, 990, 990, 1, 0},
    {ProtocolMode::Xboard, {"sd 1", "st 1", "time 500", "go"}, 990, 990, 990, 1, 0},
    {ProtocolMode::Xboard, {"sd 1", "st 0", "time 50", "go"}, 490, 490, 490, 1, 0},
    {ProtocolMode::Xboard, {"sd 1", "st 0", "time 50", "time 30", "go"}, 290, 290, 290, 1, 0},
    {ProtocolMode::Xboard, {"sd 1", "st 0", "go"}, 1, 1, 1, 1, 0},
    {ProtocolMode::Xboard, {"sd 1", "time 50", "st 2", "go"}, 1990, 1990, 1990, 1, 0},
    {ProtocolMode::Xboard, {"sd 1", "st 0", "time 50", "st 2", "go"}, 1990, 1990, 1990, 1, 0},
    {ProtocolMode::Xboard, {"sd 1", "st 2", "level 0 1 0", "go"}, 59990, 2999, 1499, 1, 0},
    {ProtocolMode::Xboard, {"sd 1", "option Move Overhead=100", "st 1", "go"}, 900, 900, 900, 1, 0},
    {ProtocolMode::Xboard, {"sd 1", "option Move Overhead=5000", "st 1", "go"}, 1, 1, 1, 1, 0},
    // new drops sd and sn, not the clock; with nothing left the start-up limits return.
    {ProtocolMode::Xboard, {"sd 4", "time 1000", "new", "sn 300", "go"}, 9990, 499, 249, 0, 300},
    {ProtocolMode::Xboard, {"sd 4", "new", "go"}, 0, 0, 2000, 0, 2000},
    {ProtocolMode::Xboard, {"go"}, 0, 0, 2000, 0, 2000},
    // UCI: movestogo and an increment count wherever they stand on the line.
    {ProtocolMode::Uci, {"go wtime 10000 btime 5000 movestogo 1 depth 1"}, 9990, 4995, 2497, 1, 0},
    {ProtocolMode::Uci, {"go depth 1 movestogo 30 wtime 10000"}, 9990, 499, 249, 1, 0},
    {ProtocolMode::Uci, {"go wtime 10000 winc 500 depth 1"}, 9990, 999, 499, 1, 0},
    {ProtocolMode::Uci, {"go movetime 50 depth 1"}, 40, 40, 40, 1, 0},
    {ProtocolMode::Uci, {"setoption name Move Overhead value 5000", "go movetime 50 depth 1"}, 1, 1, 1, 1, 0},
    {ProtocolMode::Uci, {"setoption name Move Overhead value 0", "go movetime 50 nodes 100"}, 50, 50, 50, 0, 100},
};

// The settings the commands change are given back too. The commands search,
// so the hash table is made (small, quietly) as the program makes it at start-up.
class WithSettings : public Commands {
 protected:
  void SetUp() override {
    Commands::SetUp();
    savedSettings = Settings;
    Settings = SearchSettings();
    game.SetInitial();
    SetProtocolMode(ProtocolMode::Uci);  // no hash sizes printed
    SetHashSize(1);
    SetProtocolMode(ProtocolMode::Console);
  }
  void TearDown() override {
    Settings = savedSettings;
    Commands::TearDown();
  }
  SearchSettings savedSettings;
};

class Limits : public WithSettings, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(Limits, OfTheSearch) {
  const LimitCase& c = GetParam();
  SetProtocolMode(c.mode);
  Captured([&] {
    for (const char* line : c.lines) RunLine(line);
  });
  const SearchLimits& l = Searcher().limits;
  const std::string lines = ::testing::PrintToString(c.lines);
  EXPECT_EQ(l.remainingMs, c.remainingMs) << lines;
  EXPECT_EQ(l.hardMs, c.hardMs) << lines;
  EXPECT_EQ(l.softMs, c.softMs) << lines;
  EXPECT_EQ(l.depthLimit, c.depthLimit) << lines;
  EXPECT_EQ(l.nodeLimit, c.nodeLimit) << lines;
}

INSTANTIATE_TEST_SUITE_P(Cases, Limits, ::testing::ValuesIn(LimitCases));

// UCI's go searches the position of the last position command and leaves it
// so; the console's go plays its move.
TEST_F(WithSettings, UciGoLeavesTheGameAlone) {
  SetProtocolMode(ProtocolMode::Uci);
  Captured([] {
    RunLine("position startpos moves e2e4");
    RunLine("go depth 2");
  });
  const Game afterE4 = game;
  EXPECT_EQ(game.MoveCount(), 1);
  Captured([] { RunLine("go depth 2"); });
  EXPECT_EQ(Difference(game, afterE4), "");
  SetProtocolMode(ProtocolMode::Console);
  Captured([] { RunLine("go depth 2"); });
  EXPECT_EQ(game.MoveCount(), 2);
}

// The poll reads the table's rows with their abbreviations: st is the time
// per move and keeps an analysis running, stop is written whole.
TEST(CommandTable, StIsNoStop) {
  struct Case {
    const char* line;
    const char* word;  // the row reached; null: none
    BusyAction analysing, thinking;
  };
  const Case cases[] = {
      {"st 5", "st", BusyAction::Keep, BusyAction::Keep},
      {"st", "st", BusyAction::Keep, BusyAction::Keep},
      {"sto", nullptr, BusyAction::Keep, BusyAction::Keep},
      {"stop", "stop", BusyAction::Abandon, BusyAction::StopAndPlay},
      {"ex", "exit", BusyAction::Abandon, BusyAction::Keep},
      {"u", "undo", BusyAction::TakeBack, BusyAction::Keep},
  };
  for (const Case& c : cases) {
    const CommandRow* row = FindCommand(c.line);
    if (!c.word) {
      EXPECT_EQ(row, nullptr) << c.line;  // kept then, in any work
      continue;
    }
    ASSERT_NE(row, nullptr) << c.line;
    EXPECT_STREQ(row->word, c.word) << c.line;
    EXPECT_EQ(row->busy.analysing, c.analysing) << c.line;
    EXPECT_EQ(row->busy.thinking, c.thinking) << c.line;
  }
}

}  // namespace
