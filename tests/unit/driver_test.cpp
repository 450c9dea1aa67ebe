// The search driver: limits, game ends, iterative deepening with
// its window, its reports and its final move. The worker's clock is held at
// a fixed reading by its overrideMs, so the output is the same on every run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/session.h"
#include "board/words.h"
#include "search_fixtures.h"

namespace {

using namespace fixtures;

// --- Limits ------------------------------------------------------------------

struct BudgetCase {
  int32_t clockMs, incrementMs;
  int32_t hardMs, softMs;
};

TEST(ClockBudget, TwentiethOfTheClockPlusIncrement) {
  const BudgetCase cases[] = {
      {100000, 0, 5000, 2500},
      {1500, 1000, 75, 37},      // 1075 > 1500 - 1000: the increment is dropped
      {60000, 0, 3000, 1500},    // a minute left and no increment
      {30000, 2000, 3500, 1750},
      {20000, 18000, 19000, 9500},  // exactly T - 1000 is still allowed
      {20000, 18001, 1000, 500},
      {1000, 0, 50, 25},
      {19, 0, 1, 0},  // under 20 ms the twentieth is 0, which would mean no limit at all
      {0, 0, 1, 0},
      {-5000, 0, 1, 0},
  };
  for (const BudgetCase& c : cases) {
    const SearchLimits limits = ClockBudget(c.clockMs, c.incrementMs);
    EXPECT_EQ(limits.remainingMs, c.clockMs) << c.clockMs << " + " << c.incrementMs;
    EXPECT_EQ(limits.depthLimit, 0);
    EXPECT_EQ(limits.nodeLimit, 0u);
    EXPECT_EQ(limits.hardMs, c.hardMs) << c.clockMs << " + " << c.incrementMs;
    EXPECT_EQ(limits.softMs, c.softMs) << c.clockMs << " + " << c.incrementMs;
  }
}

// The moves to the next control and the overhead: the share grows as the
// control nears but never reaches the whole clock, and nothing is planned
// past the time left less the overhead.
struct ControlCase {
  int32_t clockMs, incrementMs, movesToGo, overheadMs;
  int32_t remainingMs, hardMs, softMs;
};

TEST(ClockBudget, MovesToGoAndOverhead) {
  const ControlCase cases[] = {
      {60000, 0, 0, 10, 59990, 2999, 1499},
      {60000, 0, 40, 10, 59990, 2999, 1499},  // far from the control: a twentieth
      {60000, 0, 19, 0, 60000, 3000, 1500},
      {60000, 0, 18, 0, 60000, 3157, 1578},   // a nineteenth
      {60000, 0, 2, 0, 60000, 20000, 10000},
      {60000, 0, 1, 0, 60000, 30000, 15000},  // the last move before the control: half
      {60000, 0, 1, 10, 59990, 29995, 14997},
      {1000, 0, 1, 0, 1000, 500, 250},
      {1000, 5000, 1, 0, 1000, 500, 250},     // the increment would pass the clock
      {1000, 0, 0, 5000, -4000, 1, 0},        // the overhead takes it all: the least there is
      {10, 0, 0, 10, 0, 1, 0},
      {100000, 1000, 0, 5000, 95000, 5750, 2875},
      {INT32_MIN, 0, 0, 10, INT32_MIN, 1, 0},
  };
  for (const ControlCase& c : cases) {
    const SearchLimits l = ClockBudget(c.clockMs, c.incrementMs, c.movesToGo, c.overheadMs);
    const std::string what = std::to_string(c.clockMs) + " + " + std::to_string(c.incrementMs) + ", " +
                             std::to_string(c.movesToGo) + " to go, overhead " + std::to_string(c.overheadMs);
    EXPECT_EQ(l.remainingMs, c.remainingMs) << what;
    EXPECT_EQ(l.hardMs, c.hardMs) << what;
    EXPECT_EQ(l.softMs, c.softMs) << what;
    EXPECT_LT(int64_t(l.hardMs), std::max<int64_t>(2, int64_t(c.clockMs) - c.overheadMs)) << what;
  }
}

TEST(MoveTimeLimits, LessTheOverhead) {
  const int32_t cases[][3] = {{50, 10, 40}, {500, 10, 490}, {10, 10, 1}, {50, 5000, 1}, {100, 0, 100},
                              {0, 0, 1},    {-7, 0, 1},     {INT32_MIN, 10, 1}};
  for (const auto& c : cases) {
    const SearchLimits l = MoveTimeLimits(c[0], c[1]);
    EXPECT_EQ(l.hardMs, c[2]) << c[0] << " less " << c[1];
    EXPECT_EQ(l.softMs, c[2]);
    EXPECT_EQ(l.remainingMs, c[2]);
  }
}

// A depth limit as a backstop beside the time limits a test is about.
SearchLimits DepthAndTimes(int32_t depth, int32_t hardMs, int32_t softMs, int32_t remainingMs = 0) {
  SearchLimits limits = DepthLimits(depth);
  limits.hardMs = hardMs;
  limits.softMs = softMs;
  limits.remainingMs = remainingMs;
  return limits;
}

// --- Reading Think's output -------------------------------------------------------

// One iteration line of the xboard/console form.
struct Iteration {
  int depth = 0, score = 0, centiseconds = 0;
  uint64_t nodes = 0;
  std::string line;  // the moves, as printed
  std::string suffix;
};

// A right-aligned number filling text[from, from + width): spaces, an optional
// minus sign, at least one digit.
bool Field(const std::string& text, size_t from, size_t width, long long& value) {
  if (text.size() < from + width) return false;
  size_t i = from;
  const size_t end = from + width;
  while (i < end && text[i] == ' ') ++i;
  const bool negative = i < end && text[i] == '-';
  if (negative) ++i;
  if (i == end) return false;
  value = 0;
  for (; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  if (negative) value = -value;
  return true;
}

// " %2d %9d  %7d  %12d \t" and the line, for numbers that fit their widths.
constexpr size_t DepthAt = 1, ScoreAt = 4, TimeAt = 15, NodesAt = 24, LineAt = 38;

bool ParseIteration(const std::string& text, Iteration& it) {
  long long depth, score, cs, count;
  if (text.size() < LineAt || text[0] != ' ' || text[3] != ' ' || text.compare(13, 2, "  ") != 0 ||
      text.compare(22, 2, "  ") != 0 || text.compare(36, 2, " \t") != 0 || !Field(text, DepthAt, 2, depth) ||
      !Field(text, ScoreAt, 9, score) || !Field(text, TimeAt, 7, cs) || !Field(text, NodesAt, 12, count))
    return false;
  it.depth = int(depth);
  it.score = int(score);
  it.centiseconds = int(cs);
  it.nodes = uint64_t(count);
  it.line = text.substr(LineAt);
  // The suffix follows the first move and its check mark (not tested here
  // after a mate note).
  size_t start = it.line.find(". ");
  if (start != std::string::npos) {
    start += 2;
    if (it.line.compare(start, 4, "... ") == 0) start += 4;
    const size_t end = it.line.find(' ', start);
    if (end != std::string::npos && end > start && (it.line[end - 1] == '!' || it.line[end - 1] == '?'))
      it.suffix = it.line.substr(end - 1, 1);
  }
  return true;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  size_t start = 0;
  for (size_t sp; (sp = text.find(' ', start)) != std::string::npos; start = sp + 1)
    words.push_back(text.substr(start, sp - start));
  words.push_back(text.substr(start));
  return words;
}

bool Number(const std::string& word, bool allowMinus = false) {
  size_t i = allowMinus && !word.empty() && word[0] == '-' ? 1 : 0;
  if (i == word.size()) return false;
  for (; i < word.size(); ++i)
    if (word[i] < '0' || word[i] > '9') return false;
  return true;
}

// "info multipv %d depth %d seldepth %d score (cp|mate) %d time %d nodes %d[ nps %d] hashfull %d pv (%s )+".
struct UciInfo {
  int multipv = 0, depth = 0, selDepth = 0, score = 0, hashFull = 0;
  std::string kind;  // "cp" or "mate"
  bool hasNps = false;
  std::vector<std::string> pv;
};

bool ParseUciInfo(const std::string& line, UciInfo& u) {
  if (line.empty() || line.back() != ' ') return false;
  const std::vector<std::string> w = Words(line.substr(0, line.size() - 1));
  if (w.size() < 18 || w[0] != "info" || w[1] != "multipv" || !Number(w[2]) || w[3] != "depth" ||
      !Number(w[4]) || w[5] != "seldepth" || !Number(w[6]) || w[7] != "score" || (w[8] != "cp" && w[8] != "mate") ||
      !Number(w[9], true) || w[10] != "time" || !Number(w[11]) || w[12] != "nodes" || !Number(w[13]))
    return false;
  size_t i = 14;
  u.hasNps = w[i] == "nps";
  if (u.hasNps) {
    if (!Number(w[i + 1])) return false;
    i += 2;
  }
  if (i + 3 >= w.size() || w[i] != "hashfull" || !Number(w[i + 1]) || w[i + 2] != "pv") return false;
  u.multipv = std::stoi(w[2]);
  u.depth = std::stoi(w[4]);
  u.selDepth = std::stoi(w[6]);
  u.kind = w[8];
  u.score = std::stoi(w[9]);
  u.hashFull = std::stoi(w[i + 1]);
  u.pv.assign(w.begin() + long(i) + 3, w.end());
  for (const std::string& m : u.pv)
    if (m.size() < 4 || m.size() > 5) return false;
  return true;
}

bool IsUciSummary(const std::string& line) {
  const std::vector<std::string> w = Words(line);
  return w.size() == 7 && w[0] == "info" && w[1] == "time" && Number(w[2]) && w[3] == "nodes" && Number(w[4]) &&
         w[5] == "nps" && Number(w[6]);
}

// The move and number of an "info currmove %s currmovenumber %d" line.
bool ParseCurrMove(const std::string& line, std::string& move, int& number) {
  const std::vector<std::string> w = Words(line);
  if (w.size() != 5 || w[0] != "info" || w[1] != "currmove" || w[3] != "currmovenumber" || !Number(w[4]))
    return false;
  move = w[2];
  number = std::stoi(w[4]);
  return true;
}

struct ThinkOutput {
  std::string text;
  std::string fenLine;
  std::vector<Iteration> iterations;
  std::string move;  // from "\nmove %s\n\n" or "\nbestmove %s\n"
};

class DriverTest : public SearchTest {
 protected:
  // Runs Think on a copy of the position in the given dialect and splits its
  // output; every line must be of a kind the dialect prints.
  ThinkOutput RunThink(const char* fen, Position* played = nullptr) {
    Game game(FromFen(fen));
    const Position before = game;
    ThinkOutput out;
    out.text = Captured([&] { ThinkOn(game); });
    std::vector<std::string> lines = SplitLines(out.text);
    if (CurrentProtocolMode() == ProtocolMode::Uci) {
      for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.rfind("bestmove ", 0) == 0) {
          // "bestmove M" or "bestmove M ponder P"
          const std::vector<std::string> words = SplitWords(l.c_str());
          out.move = words.size() > 1 ? words[1] : "";
          EXPECT_TRUE(words.size() == 2 || (words.size() == 4 && words[2] == "ponder")) << l;
          EXPECT_EQ(i + 1, lines.size()) << "bestmove ends the output";
          EXPECT_TRUE(i > 0 && lines[i - 1].empty()) << "\\nbestmove %s\\n";
        } else if (!l.empty()) {
          UciInfo u;
          std::string move;
          int number;
          EXPECT_TRUE(ParseUciInfo(l, u) || IsUciSummary(l) || ParseCurrMove(l, move, number))
              << "unexpected line: [" << l << "]";
          if (!u.pv.empty()) {
            EXPECT_GE(u.selDepth, u.depth) << l;
            EXPECT_GE(u.hashFull, 0) << l;
            EXPECT_LE(u.hashFull, 1000) << l;
          }
        }
      }
    } else {
      // "\n%s\n\n" with the FEN, the iteration lines, "\nmove %s\n\n".
      EXPECT_GE(lines.size(), 3u);
      if (lines.size() < 3) return out;
      EXPECT_EQ(lines[0], "");
      out.fenLine = lines[1];
      EXPECT_EQ(lines[2], "");
      size_t i = 3;
      for (; i < lines.size(); ++i) {
        Iteration it;
        if (!ParseIteration(lines[i], it)) break;
        out.iterations.push_back(it);
      }
      EXPECT_EQ(i + 3, lines.size()) << out.text;
      if (i + 3 == lines.size()) {
        EXPECT_EQ(lines[i], "");
        EXPECT_EQ(lines[i + 1].rfind("move ", 0), 0u) << lines[i + 1];
        out.move = lines[i + 1].substr(5);
        EXPECT_EQ(lines[i + 2], "");
      }
      EXPECT_EQ(out.text.substr(out.text.size() - 2), "\n\n");
    }
    // The move was played on the game position.
    EXPECT_EQ(game.MoveCount(), before.MoveCount() + 1);
    if (game.MoveCount() > 0) {
      EXPECT_EQ(MoveToText(game.MoveAt(game.MoveCount() - 1)), out.move);
    }
    if (played) *played = game;
    return out;
  }
};

// The node counts in the expected texts depend on the evaluation and the
// search; the tests compare everything else exactly.
std::string WithoutNodes(const std::string& text) {
  std::string result;
  for (const std::string& line : SplitLines(text)) {
    Iteration it;
    result += ParseIteration(line, it) ? line.substr(0, NodesAt) + "N" + line.substr(NodesAt + 12) : line;
    result += "\n";
  }
  return result;
}

// --- Game ends -----------------------------------------------------------------------

struct GameEndCase {
  const char* name;
  const char* fen;
  const char* result;
  bool legalMoves;  // a draw by material: there are moves to play
};

const GameEndCase GameEndCases[] = {
    {"black is checkmated", "k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", "1-0 {White mates}\n", false},
    {"white is checkmated", "8/8/8/8/8/1k6/1q6/K7 w - - 0 1", "0-1 {Black mates}\n", false},
    {"stalemate", "k7/8/1Q6/8/8/8/8/7K b - - 0 1", "1/2-1/2 {Draw: stalemate}\n", false},
    {"stalemate of White", "7k/8/8/8/8/6q1/8/7K w - - 0 1", "1/2-1/2 {Draw: stalemate}\n", false},
    {"king and knight against king", "8/8/8/4k3/8/8/8/KN6 w - - 0 1", "1/2-1/2 {Draw: material}\n", true},
    {"king against king and bishop", "8/8/8/4kb2/8/8/8/K7 w - - 0 1", "1/2-1/2 {Draw: material}\n", true},
    {"bare kings", "8/8/8/4k3/8/8/8/K7 b - - 0 1", "1/2-1/2 {Draw: material}\n", true},
};

class GameEnd : public DriverTest, public ::testing::WithParamInterface<GameEndCase> {};

TEST_P(GameEnd, ConsoleAndXboard) {
  const GameEndCase& c = GetParam();
  for (ProtocolMode mode : {ProtocolMode::Console, ProtocolMode::Xboard}) {
    SetProtocolMode(mode);
    Game game(FromFen(c.fen));
    const Position before = game;
    EXPECT_EQ(Captured([&] { ThinkOn(game); }), c.result) << c.name;
    EXPECT_EQ(Difference(game, before), "") << "no move is played";
    EXPECT_TRUE(worker.bestLine.empty());
  }
}

// UCI has no result lines: the result is an info string, then a null move
// when there is no legal one, else a move after one iteration.
TEST_P(GameEnd, UciSaysTheResultAndAnswers) {
  const GameEndCase& c = GetParam();
  SetProtocolMode(ProtocolMode::Uci);
  Game game(FromFen(c.fen));
  const Position before = game;
  const std::string out = Captured([&] { ThinkOn(game); });
  const std::string said = std::string("info string ") + c.result;
  if (!c.legalMoves) {
    EXPECT_EQ(out, said + "bestmove 0000\n") << c.name;
    EXPECT_EQ(Difference(game, before), "");
    return;
  }
  EXPECT_EQ(out.substr(0, said.size()), said) << c.name;
  EXPECT_NE(out.find("info multipv 1 depth 1 seldepth 1 score cp 0 "), std::string::npos) << out;
  EXPECT_EQ(out.find("depth 2 "), std::string::npos) << "one iteration is enough: " << out;
  const size_t at = out.rfind("\nbestmove ");
  ASSERT_NE(at, std::string::npos) << out;
  Position scratch = before;
  const std::vector<std::string> words = SplitWords(out.c_str() + at + 1);
  const std::string move = words.size() > 1 ? words[1] : "";
  const Move m = FindMove(scratch, move);
  EXPECT_NE(m, NoMove) << move;
  EXPECT_TRUE(scratch.MakeMove(m)) << move;
}

INSTANTIATE_TEST_SUITE_P(Cases, GameEnd, ::testing::ValuesIn(GameEndCases));

TEST_F(DriverTest, TwoKnightsAreSearched) {
  Settings.limits = DepthLimits(1);
  const ThinkOutput out = RunThink("8/8/8/4k3/8/8/8/KNN5 w - - 0 1");
  EXPECT_EQ(out.iterations.size(), 1u);
}

// --- The book ------------------------------------------------------------------------

// A book that knows the position and the one after e2e4.
void BookWithE4(const Position& pos) {
  Position next = pos;
  next.MakeMove(FindMove(next, "e2e4"));
  Book.counts[pos.CombinedKey()] = 1;
  Book.counts[next.CombinedKey()] = 3;
}

TEST_F(DriverTest, BookMoveInXboardShowsTheCandidatesAndNoSearch) {
  SetProtocolMode(ProtocolMode::Xboard);
  Game game(FromFen(InitialFEN));
  BookWithE4(game);
  worker.nodes = 77;
  EXPECT_EQ(Captured([&] { ThinkOn(game); }),
            "\nrnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n\n"
            " 0 0 0 0      (e4 100%)\n"
            "\nmove e2e4\n\n");
  EXPECT_EQ(MoveToText(game.MoveAt(game.MoveCount() - 1)), "e2e4");
  EXPECT_EQ(worker.nodes, 0u);
  EXPECT_EQ(worker.stopFlag, StopRequest::Play);
}

TEST_F(DriverTest, BookMoveInUciIsOnlyTheBestMove) {
  SetProtocolMode(ProtocolMode::Uci);
  Game game(FromFen(InitialFEN));
  BookWithE4(game);
  EXPECT_EQ(Captured([&] { ThinkOn(game); }), "\nbestmove e2e4\n");
  EXPECT_EQ(game.side, Black);
}

// --- Iterative deepening ---------------------------------------------------------------

TEST_F(DriverTest, ConsoleOutputAndMove) {
  Settings.limits = DepthLimits(3);
  Position played;
  const ThinkOutput out = RunThink("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", &played);
  EXPECT_EQ(out.fenLine, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -");
  ASSERT_FALSE(out.iterations.empty());
  EXPECT_EQ(out.iterations.back().depth, 3);
  EXPECT_EQ(out.iterations.back().suffix, "");
  EXPECT_EQ(out.iterations.front().depth, 1);
  // Time is held at 0 by the hook.
  for (const Iteration& it : out.iterations) EXPECT_EQ(it.centiseconds, 0);
  // The move played is the first of the last line, which starts "3. ".
  ASSERT_FALSE(worker.bestLine.empty());
  EXPECT_EQ(out.move, MoveToText(worker.bestLine[0]));
  EXPECT_EQ(out.iterations.back().line.rfind("3. ", 0), 0u) << out.iterations.back().line;
  EXPECT_EQ(worker.engineState, EngineState::Thinking);
  EXPECT_EQ(worker.stopFlag, StopRequest::Play);
}

TEST_F(DriverTest, NodeCountsGrowAndAreThoseOfTheSearch) {
  Settings.limits = DepthLimits(4);
  const ThinkOutput out = RunThink(InitialFEN);
  for (size_t i = 1; i < out.iterations.size(); ++i)
    EXPECT_GE(out.iterations[i].nodes, out.iterations[i - 1].nodes);
  ASSERT_FALSE(out.iterations.empty());
  EXPECT_LE(out.iterations.back().nodes, worker.nodes) << "the extra RootSearch may add a few nodes";
}

TEST_F(DriverTest, UciOutputAndBestMove) {
  SetProtocolMode(ProtocolMode::Uci);
  Settings.limits = DepthLimits(3);
  const ThinkOutput out = RunThink(InitialFEN);
  EXPECT_EQ(out.text.find("info multipv 1 depth 1 seldepth 1 score cp "), 0u) << "no FEN line in UCI";
  EXPECT_NE(out.text.find("info multipv 1 depth 3 seldepth 3 score cp "), std::string::npos);
  EXPECT_EQ(out.text.find("info time"), std::string::npos) << "no time elapsed: no summary";
  EXPECT_EQ(out.text.find("currmove"), std::string::npos);
  ASSERT_FALSE(worker.bestLine.empty());
  EXPECT_EQ(out.move, MoveToText(worker.bestLine[0]));
}

TEST_F(DriverTest, UciMultiPvPrintsThreeLinesPerIteration) {
  SetProtocolMode(ProtocolMode::Uci);
  Settings.multiPV = 3;
  Settings.limits = DepthLimits(3);
  worker.clock.overrideMs = 7;
  const ThinkOutput out = RunThink(InitialFEN);
  const std::vector<std::string> lines = SplitLines(out.text);
  int depth = 0, expectedN = 1, last = 0;
  size_t summaries = 0;
  for (const std::string& l : lines) {
    UciInfo u;
    if (ParseUciInfo(l, u)) {
      EXPECT_EQ(u.multipv, expectedN) << l;
      EXPECT_EQ(u.kind, "cp") << l;
      EXPECT_TRUE(u.hasNps) << l;
      EXPECT_NE(l.find(" time 7 nodes "), std::string::npos) << l;
      if (expectedN == 1) depth = u.depth;
      EXPECT_EQ(u.depth, depth) << l;
      if (expectedN > 1) {
        EXPECT_LE(u.score, last) << "ordered by score: " << l;
      }
      last = u.score;
      ++expectedN;
    } else if (l.rfind("info time 7 nodes ", 0) == 0) {
      EXPECT_EQ(expectedN, 4) << "three lines before each summary";
      expectedN = 1;
      ++summaries;
    }
  }
  EXPECT_GE(summaries, 3u);
}

TEST_F(DriverTest, DepthLimitFiveStopsAfterDepthFive) {
  Settings.limits = DepthLimits(5);
  const ThinkOutput out = RunThink("r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10");
  ASSERT_FALSE(out.iterations.empty());
  for (const Iteration& it : out.iterations) EXPECT_LE(it.depth, 5);
  EXPECT_EQ(out.iterations.back().depth, 5);
  EXPECT_EQ(out.iterations.back().suffix, "") << "it ended inside its window";
  // After the depth-5 iteration one more RootSearch runs and returns at once.
  EXPECT_EQ(worker.iterationDepth, 6);
  EXPECT_FALSE(out.move.empty());
}

TEST_F(DriverTest, MateInOneAtDepthOneStops) {
  Settings.limits = DepthLimits(6);
  const ThinkOutput out = RunThink("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
  ASSERT_EQ(out.iterations.size(), 1u) << out.text;
  EXPECT_EQ(out.iterations[0].depth, 1);
  EXPECT_EQ(out.iterations[0].score, 32766);
  EXPECT_EQ(out.iterations[0].line, "1. Ra8# {+Mate in 1} ");
  EXPECT_EQ(out.move, "a1a8");
  EXPECT_EQ(worker.iterationDepth, 2);
  EXPECT_EQ(WithoutNodes(out.text),
            "\n6k1/5ppp/8/8/8/8/8/R5K1 w - -\n\n"
            "  1     32766        0  N \t1. Ra8# {+Mate in 1} \n"
            "\nmove a1a8\n\n");
}

TEST_F(DriverTest, MateInTwoStopsOnceItIsWithinTheDepth) {
  Settings.limits = DepthLimits(8);
  const ThinkOutput out = RunThink("7k/8/8/8/8/8/8/RR4K1 w - - 0 1");
  ASSERT_FALSE(out.iterations.empty());
  const Iteration& last = out.iterations.back();
  EXPECT_EQ(last.score, 32764);
  EXPECT_LE(last.depth, 3);
  EXPECT_EQ(worker.iterationDepth, last.depth + 1);
  EXPECT_NE(last.line.find("# {+Mate in 2} "), std::string::npos) << last.line;
}

TEST_F(DriverTest, MatedSideSearchesToo) {
  Settings.limits = DepthLimits(4);
  const ThinkOutput out = RunThink("k7/8/1K6/8/8/8/8/7R b - - 0 12");
  ASSERT_FALSE(out.iterations.empty());
  EXPECT_EQ(out.iterations.back().line, "12. ... Kb8 13. Rh8# {-Mate in 1} ");
  EXPECT_EQ(out.move, "a8b8");
}

// Where the first move of a printed line ends (it has no mate note here).
size_t FirstMoveEnd(const std::string& line) {
  size_t start = line.find(". ") + 2;
  if (line.compare(start, 4, "... ") == 0) start += 4;
  return line.find(' ', start);
}

std::string Marked(std::string line, const char* suffix) {
  line.insert(FirstMoveEnd(line), suffix);
  return line;
}

// Positions of the bench in which windows fail at low depths.
const char* const UnsettledPositions[] = {
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2N2B2/PPPQ2PP/2KR3R w - - 2 14",
    "7k/3p2pp/4q3/8/4Q3/5Kp1/P6b/8 w - - 0 1",
    "8/2p5/8/2kPKp1p/2p4P/2P5/3P4/8 w - - 0 1",
};

TEST_F(DriverTest, FailedIterationsShowTheLastCompleteDepth) {
  int failLows = 0, failHighs = 0;
  for (const char* fen : UnsettledPositions) {
    Fresh();
    Settings.limits = DepthLimits(6);
    const ThinkOutput out = RunThink(fen);
    int lastComplete = 0, lastScore = 0;
    std::string best;  // the best line as last printed, without a suffix
    for (const Iteration& it : out.iterations) {
      if (it.suffix.empty()) {
        EXPECT_EQ(it.depth, lastComplete + 1) << fen << ": " << it.line;
        lastComplete = it.depth;
        lastScore = it.score;
        best = it.line;
        continue;
      }
      EXPECT_EQ(it.depth, lastComplete) << fen << ": the depth of the last complete iteration";
      if (it.suffix == "?") {
        ++failLows;
        EXPECT_LE(it.score, lastScore - 50) << fen;
        // The best line is kept; "?" follows its first move.
        EXPECT_EQ(it.line, Marked(best, "?")) << fen;
      } else {
        ++failHighs;
        EXPECT_GE(it.score, lastScore + 50) << fen;
        best = it.line;
        best.erase(FirstMoveEnd(best) - 1, 1);  // the "!"
      }
    }
  }
  EXPECT_GT(failLows, 0) << "no fail low seen: choose other positions";
  EXPECT_GT(failHighs, 0) << "no fail high seen: choose other positions";
}

TEST_F(DriverTest, TheFailLowOfTheBenchsThirdPosition) {
  QuietHashSize(16);  // as in the bench
  Settings.limits = DepthLimits(5);
  const ThinkOutput out = RunThink("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1");
  // Depth 4 completes, depth 5 fails low and is reported as depth 4 with "?",
  // then depth 5 completes with the full window below.
  std::vector<std::string> shown;
  for (const Iteration& it : out.iterations) shown.push_back(std::to_string(it.depth) + it.suffix);
  EXPECT_EQ(shown, (std::vector<std::string>{"1", "2", "3", "4", "4?", "5"})) << out.text;
}

// Shows each iteration with the clock reading it finished at, then moves the
// worker's clock on by a fixed step: a search whose time grows by a known
// amount per iteration, whatever the machine.
struct SteppingClock : SearchReporter {
  struct Report {
    int depth;
    int bound;
    int32_t atMs;
  };
  SteppingClock(SearchWorker& searcher, int32_t stepMs) : w(searcher), step(stepMs) {}
  void OnIteration(const SearchWorker&, const Position&, int depth, int, int bound) override {
    reports.push_back({depth, bound, w.clock.overrideMs});
    w.clock.overrideMs += step;
  }
  SearchWorker& w;
  int32_t step;
  std::vector<Report> reports;
};

// Soft limit 2500 and hard limit 5000, the clock 500 later after every
// iteration, on a position whose window fails at depth 5: with the clock
// holding more than ten hard limits the failed iteration earns time and the
// search goes on past the soft limit it started with; with less it stops at
// the first settled iteration that reaches it.
TEST_F(DriverTest, UnsettledIterationsEarnTime) {
  constexpr int32_t SoftMs = 2500;
  const auto run = [&](int32_t remainingMs) {
    ClearHash();  // both searches start from the same (empty) table
    SteppingClock clock(worker, 500);
    worker.reporter = &clock;
    worker.clock.overrideMs = 0;
    SearchRequest request;
    request.limits = DepthAndTimes(8, 5000, SoftMs, remainingMs);
    Game game(FromFen(UnsettledPositions[0]));
    Think(worker, game, request);
    worker.reporter = &reporter;
    return clock.reports;
  };
  // The first report of a settled iteration at or past the soft limit.
  const auto softReached = [](const std::vector<SteppingClock::Report>& reports) {
    size_t i = 0;
    while (i < reports.size() && (reports[i].bound != BoundExact || reports[i].atMs < SoftMs)) ++i;
    return i;
  };

  const std::vector<SteppingClock::Report> plenty = run(100000);
  const int32_t plentySoftMs = worker.limits.softMs;
  const std::vector<SteppingClock::Report> scarce = run(40000);
  const int32_t scarceSoftMs = worker.limits.softMs;

  const size_t reached = softReached(scarce);
  ASSERT_LT(reached, scarce.size()) << "the short clock's search must reach its soft limit";
  bool failed = false;
  for (size_t i = 0; i < reached; ++i) failed = failed || scarce[i].bound != BoundExact;
  ASSERT_TRUE(failed) << "the position must fail before the soft limit: choose another";
  // Until the soft limit the two are the same search.
  ASSERT_GT(plenty.size(), reached);
  for (size_t i = 0; i <= reached; ++i) {
    EXPECT_EQ(plenty[i].depth, scarce[i].depth) << i;
    EXPECT_EQ(plenty[i].bound, scarce[i].bound) << i;
  }

  EXPECT_EQ(scarce.size(), reached + 1) << "a short clock earns nothing: the search stops at its soft limit";
  EXPECT_GT(plenty.size(), reached + 1) << "a plentiful clock lets the search go on";
  EXPECT_GT(plenty.back().depth, scarce.back().depth);
  // What the searches ran with in the end; the settings they came from stay.
  EXPECT_GT(plentySoftMs, SoftMs);
  EXPECT_EQ(scarceSoftMs, SoftMs);
}

TEST_F(DriverTest, AfterDepth63TheMoveIsPlayed) {
  // The only move leaves bare kings: every iteration is over at once, and
  // without limits the search runs out of depths.
  Settings.limits = NoLimits();
  const ThinkOutput out = RunThink("k7/8/8/8/8/8/1r6/K7 w - - 0 1");
  ASSERT_EQ(out.iterations.size(), 63u);
  for (int d = 1; d <= 63; ++d) {
    EXPECT_EQ(out.iterations[d - 1].depth, d);
    EXPECT_EQ(out.iterations[d - 1].score, 0);
    EXPECT_EQ(out.iterations[d - 1].line, "1. Kxb2 ");
  }
  EXPECT_EQ(out.move, "a1b2");
  EXPECT_EQ(worker.iterationDepth, 64);
  EXPECT_EQ(worker.stopFlag, StopRequest::Play) << "a move played after the last depth leaves the stop flag at StopRequest::Play";
}

TEST_F(DriverTest, ThinkSeesTheGameHistory) {
  // Black is lost, but Nb6 brings back the position of the game's start: a draw.
  Game game(FromFen("k7/8/1n6/8/8/8/8/KQ6 w - - 0 1"));
  Play(game, {"b1c1", "b6c4", "c1b1"});
  char fen[FenBufferSize];
  game.GetFEN(fen);
  Settings.limits = DepthLimits(3);
  std::string text = Captured([&] { ThinkOn(game); });
  EXPECT_EQ(MoveToText(game.MoveAt(game.MoveCount() - 1)), "c4b6") << text;
  Iteration last;
  const std::vector<std::string> lines = SplitLines(text);
  ASSERT_GE(lines.size(), 4u);
  ASSERT_TRUE(ParseIteration(lines[lines.size() - 4], last)) << text;
  EXPECT_EQ(last.score, 0);
  EXPECT_EQ(lines[1], fen);
}

TEST_F(DriverTest, UciCurrentMoveLinesAfterOneSecond) {
  SetProtocolMode(ProtocolMode::Uci);
  worker.clock.overrideMs = 1001;
  Settings.limits = DepthLimits(1);
  const ThinkOutput out = RunThink(InitialFEN);
  const std::vector<std::string> lines = SplitLines(out.text);
  std::vector<int> perRootSearch;  // moves announced by each RootSearch
  for (const std::string& l : lines) {
    std::string move;
    int number;
    if (!ParseCurrMove(l, move, number)) continue;
    if (number == 1) perRootSearch.push_back(0);
    ASSERT_FALSE(perRootSearch.empty());
    EXPECT_EQ(number, ++perRootSearch.back()) << l;
    EXPECT_NE(FindMove(FromFen(InitialFEN), move), NoMove) << l;
  }
  // Depth 1 searches all 20 moves; the extra RootSearch after the depth
  // limit announces its first move and stops.
  EXPECT_EQ(perRootSearch, (std::vector<int>{20, 1})) << out.text;
  EXPECT_EQ(lines[0].rfind("info currmove ", 0), 0u);
  EXPECT_NE(out.text.find("info multipv 1 depth 1 seldepth 1 score cp "), std::string::npos);
  EXPECT_NE(out.text.find(" time 1001 nodes "), std::string::npos);
}

TEST_F(DriverTest, AnalyzeRunsToTheLastDepthWithoutPlaying) {
  SetProtocolMode(ProtocolMode::Xboard);
  Settings.limits = DepthLimits(3);  // Analyze searches without them, and leaves them
  Settings.limits.nodeLimit = 1000;
  const Position position = FromFen("k7/8/8/8/8/8/1r6/K7 w - - 0 1");
  TTStore(position.CombinedKey(), NoMove, 60, 999, BoundExact, 0);  // cleared by Analyze
  const std::string text = Captured([&] { AnalyzeOn(position); });
  const std::vector<std::string> lines = SplitLines(text);
  ASSERT_EQ(lines.size(), 3u + 63u) << text;
  EXPECT_EQ(lines[1], "k7/8/8/8/8/8/1r6/K7 w - -");
  for (int d = 1; d <= 63; ++d) {
    Iteration it;
    ASSERT_TRUE(ParseIteration(lines[2 + d], it)) << lines[2 + d];
    EXPECT_EQ(it.depth, d);
    EXPECT_EQ(it.score, 0);
    EXPECT_EQ(it.line, "1. Kxb2 ");
  }
  EXPECT_EQ(text.find("move "), std::string::npos);
  EXPECT_EQ(worker.engineState, EngineState::Analysing);
  EXPECT_EQ(worker.limits.depthLimit, 0);
  EXPECT_EQ(worker.limits.nodeLimit, 0u);
  EXPECT_EQ(Settings.limits.depthLimit, 3);
  EXPECT_EQ(Settings.limits.nodeLimit, 1000u);
  EXPECT_EQ(worker.stopFlag, StopRequest::None);
}

TEST_F(DriverTest, AnalyzeInUciPrintsNoFen) {
  SetProtocolMode(ProtocolMode::Uci);
  const Position position = FromFen("k7/8/8/8/8/8/1r6/K7 w - - 0 1");
  const std::string text = Captured([&] { AnalyzeOn(position); });
  EXPECT_EQ(text.rfind("info multipv 1 depth 1 seldepth 1 score cp 0 time 0 nodes ", 0), 0u) << text.substr(0, 200);
  EXPECT_NE(text.find("info multipv 1 depth 63 seldepth 63 score cp 0 "), std::string::npos);
  EXPECT_EQ(text.find("bestmove"), std::string::npos);
}

TEST_F(DriverTest, SoftLimitEndsAfterAnIterationInsideItsWindow) {
  worker.clock.overrideMs = 60;
  Settings.limits = DepthAndTimes(8, 0, 50);
  const ThinkOutput out = RunThink(InitialFEN);
  ASSERT_EQ(out.iterations.size(), 1u) << out.text;
  EXPECT_EQ(out.iterations[0].centiseconds, 6);
}

TEST_F(DriverTest, HardLimitEndsOnceABestLineExists) {
  worker.clock.overrideMs = 60;
  Settings.limits = DepthAndTimes(8, 50, 0);
  const ThinkOutput out = RunThink(InitialFEN);
  ASSERT_EQ(out.iterations.size(), 1u) << "the first iteration always completes";
  EXPECT_FALSE(out.move.empty());
}

TEST_F(DriverTest, NodeLimit) {
  Settings.limits = NodeLimits(5000);
  const ThinkOutput out = RunThink("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  EXPECT_GE(worker.nodes, 5000u);
  EXPECT_LT(worker.nodes, 5000u + 1000u) << "the search unwinds right after the limit";
  for (const Iteration& it : out.iterations) EXPECT_LE(it.nodes, 5000u);
}

// Until a command sets limits of its own the engine's searches are short
// ones: 2000 nodes, or the first iteration to settle after 2 s.
TEST_F(DriverTest, StartupLimitsEndTheFirstSearchSoon) {
  Settings = SearchSettings();
  const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
  const ThinkOutput byNodes = RunThink(fen);
  EXPECT_FALSE(byNodes.move.empty());
  EXPECT_GE(worker.nodes, 2000u);
  EXPECT_LT(worker.nodes, 2000u + 1000u) << "the search unwinds right after the limit";
  for (const Iteration& it : byNodes.iterations) EXPECT_LE(it.nodes, 2000u);

  worker.clock.overrideMs = 2000;
  const ThinkOutput byTime = RunThink(fen);
  ASSERT_EQ(byTime.iterations.size(), 1u) << byTime.text;
  EXPECT_FALSE(byTime.move.empty());
  EXPECT_LT(worker.nodes, 2000u);
}

TEST_F(DriverTest, ThinkClearsKillersAndHistoryAndCountsFromZero) {
  worker.history[WhiteKnight][Sq("f3")] = 12345;
  worker.killers[3] = 77;
  worker.nodes = 999999;
  Settings.limits = DepthLimits(1);
  const ThinkOutput out = RunThink(InitialFEN);
  ASSERT_EQ(out.iterations.size(), 1u);
  EXPECT_LT(out.iterations[0].nodes, 999999u);
  EXPECT_NE(worker.history[WhiteKnight][Sq("f3")], 12345);
  EXPECT_EQ(worker.killers[3], NoMove);
}

// --- RootSearch records ------------------------------------------------------------------

TEST_F(DriverTest, OnlyThe127FirstRootMovesGetARecord) {
  // 218 legal moves.
  const Position pos = FromFen("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1");
  worker.engineState = EngineState::Thinking;
  RootSearch(worker, pos, -50000, 50000, 1);
  int filled = 0;
  for (const RootLine& r : worker.rootLines)
    if (!r.line.empty()) ++filled;
  EXPECT_EQ(filled, 127);
  EXPECT_TRUE(worker.rootLines[127].line.empty());
  EXPECT_EQ(worker.rootLines[127].score, -50000);
  EXPECT_GT(worker.rootLines[126].score, -50000);
}

TEST_F(DriverTest, RootFailLowKeepsTheFirstMoveInTheLine) {
  // Every move fails low: the result is alpha, and the worker's pv[0] holds the first
  // legal move whatever its score.
  const Position pos = FromFen(InitialFEN);
  worker.engineState = EngineState::Thinking;
  EXPECT_EQ(RootSearch(worker, pos, 30000, 30001, 2), 30000);
  ASSERT_GE(worker.pv[0].length, 1);
  ASSERT_FALSE(worker.rootLines[0].line.empty());
  EXPECT_EQ(worker.pv[0].moves[0], worker.rootLines[0].line[0]);
  EXPECT_LE(worker.rootLines[0].score, 30000);
}

TEST_F(DriverTest, RootRecordsAreResetEveryIteration) {
  const Position pos = FromFen(InitialFEN);
  worker.engineState = EngineState::Thinking;
  RootSearch(worker, pos, -50000, 50000, 2);
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(worker.rootLines[i].line.empty()) << i;
  const Position mate = FromFen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
  EXPECT_EQ(RootSearch(worker, mate, -50000, 50000, 1), 32766);
  // Seventeen legal moves; the other records were emptied.
  for (int i = 0; i < 17; ++i) EXPECT_FALSE(worker.rootLines[i].line.empty()) << i;
  for (int i = 17; i < 128; ++i) {
    EXPECT_TRUE(worker.rootLines[i].line.empty()) << i;
    EXPECT_EQ(worker.rootLines[i].score, -50000) << i;
  }
  ASSERT_EQ(worker.pv[0].length, 1);
  EXPECT_EQ(MoveToText(worker.pv[0].moves[0]), "a1a8");
}

}  // namespace
