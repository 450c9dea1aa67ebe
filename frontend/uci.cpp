#include "frontend/uci.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "board/notation.h"
#include "board/words.h"
#include "eval/evaluate.h"
#include "frontend/board_commands.h"
#include "frontend/command_table.h"
#include "frontend/commands.h"
#include "frontend/options.h"
#include "frontend/refusal.h"
#include "frontend/report.h"
#include "frontend/session.h"
#include "frontend/version.h"
#include "io/output.h"
#include "search/driver.h"
#include "search/tablebase.h"
#include "search/worker.h"

namespace {

// A search that has run this long names each root move as it starts it, so
// that an interface can show progress through a long iteration.
constexpr int32_t CurrentMoveAfterMs = 1000;

// Moves as the interface reads them: in a Chess960 game castling is the king taking its rook.
std::string Text(Move m) { return MoveToText(m, GameNotation()); }

bool IsGoWord(const std::string& w) {
  static const char* const GoWords[] = {"searchmoves", "ponder", "wtime", "btime", "winc", "binc", "movestogo",
                                        "depth", "nodes", "mate", "movetime", "infinite"};
  for (const char* g : GoWords)
    if (w == g) return true;
  return false;
}

// The legal moves that follow searchmoves, up to the next go word or the first
// word that is no move; returns the index of the word after them.
size_t ReadSearchMoves(const std::vector<std::string>& words, size_t i, std::vector<Move>& moves) {
  Position scratch = game;
  for (; i < words.size() && !IsGoWord(words[i]); ++i) {
    const Move m = ParseMove(words[i].c_str(), scratch, GameNotation());
    if (!m) break;
    if (!scratch.MakeMove(m)) continue;  // leaves the king attacked: not a root move
    scratch.UnmakeMove();
    if (std::find(moves.begin(), moves.end(), m) == moves.end()) moves.push_back(m);
  }
  return i;
}

// What the limit words of one go line ask for; they hold together, as UCI
// means them: a depth or node limit beside the clock.
struct GoLimits {
  bool given = false;  // any limit word: the line's limits replace those in force
  bool hasDepth = false, hasNodes = false;
  int32_t depth = 0;
  int64_t nodes = 0;
  enum { NoTime, MoveTime, Clock } time = NoTime;  // the later of movetime and the clock wins
  int32_t timeMs = 0;
  int32_t movesToGo = 0;
};

SearchLimits LimitsOf(const GoLimits& go) {
  SearchLimits limits = NoLimits();
  if (go.time != GoLimits::NoTime) {
    const SearchLimits time = go.time == GoLimits::MoveTime
                                  ? MoveTimeLimits(go.timeMs, Settings.overheadMs)
                                  : ClockBudget(go.timeMs, Settings.incrementMs, go.movesToGo, Settings.overheadMs);
    limits.remainingMs = time.remainingMs;
    limits.hardMs = time.hardMs;
    limits.softMs = time.softMs;
  }
  if (go.hasDepth) limits.depthLimit = DepthLimits(go.depth).depthLimit;
  if (go.hasNodes) limits.nodeLimit = NodeLimits(go.nodes).nodeLimit;
  return limits;
}

// Plays the words from index first on as moves; stops at the first word that
// is no move or a move that leaves the king in check, since every later move
// would be played by the wrong side.
void PlayMoveWords(const std::vector<std::string>& words, size_t first) {
  for (size_t i = first; i < words.size(); ++i) {
    const Move m = ParseMove(words[i].c_str(), game, GameNotation());
    if (m) game.TrimHistory();
    if (!m || !game.Play(m)) {
    Refused();
      return;
    }
  }
}

struct UciReporter : DialectReporter {
  // Each line of the MultiPV count, best first, then the totals.
  void PrintIteration(const SearchWorker& w, const Position&, int depth, int, int) override {
    const int32_t elapsed = w.ElapsedMs();
    const uint64_t nodes = w.TotalNodes();
    // Without tables the lines are as they always were.
    const bool tables = TablebaseCount() > 0;
    const uint64_t tbHits = w.TotalTbHits();
    // Which lines went out already, in the order of the root moves.
    bool printed[RootLineCount] = {};
    for (int n = 1; n <= w.main->multiPV; ++n) {
      int chosen = -1;
      for (int i = 0; i < RootLineCount; ++i) {
        const RootLine& r = w.main->rootLines[i];
        if (r.line.empty()) break;
        if (!printed[i] && r.score > -Infinity && (chosen < 0 || r.score > w.main->rootLines[chosen].score)) chosen = i;
      }
      if (chosen < 0) break;
      printed[chosen] = true;
      // At a root the tables hold, their result rather than the search's guess.
      const int s = ShownScore(w.main->tbRoot, w.main->rootLines[chosen].score);
      Out("info multipv %d ", n);
      Out("depth %d seldepth %" PRId32 " ", depth, w.SelDepth(depth));
      Out("score");
      if (s > MateThreshold)
        Out(" mate %d", (MateScore - s) / 2 + 1);
      else if (s < -MateThreshold)
        Out(" mate -%d", (s + MateScore) / 2);
      else
        Out(" cp %d", s);
      Out(" time %" PRId32, elapsed);
      Out(" nodes %" PRIu64, nodes);
      if (elapsed > 0) Out(" nps %" PRIu64, nodes / uint64_t(elapsed) * 1000);
      Out(" hashfull %" PRId32, w.HashFullPermille());
      if (tables) Out(" tbhits %" PRIu64, tbHits);
      Out(" pv ");
      for (Move m : w.main->rootLines[chosen].line) Out("%s ", Text(m).c_str());
      Out("\n");
    }
    if (elapsed > 0) {
      Out("info time %" PRId32, elapsed);
      Out(" nodes %" PRIu64, nodes);
      Out(" nps %" PRIu64, nodes / uint64_t(elapsed) * 1000);
      if (tables) Out(" tbhits %" PRIu64, tbHits);
      Out("\n");
    }
  }

  void OnCurrentMove(const SearchWorker& w, Move m, int number) override {
    if (w.ElapsedMs() > CurrentMoveAfterMs) Out("info currmove %s currmovenumber %d\n", Text(m).c_str(), number);
  }

  // The reply named is the one the interface may ponder on.
  void OnBestMove(Move m, Move reply) override {
    if (reply)
      Out("\nbestmove %s ponder %s\n", Text(m).c_str(), Text(reply).c_str());
    else
      Out("\nbestmove %s\n", Text(m).c_str());
  }

  // UCI has no result lines: the result is only said.
  void OnGameOver(GameOver result) override {
    Out("info string ");
    SayResult(result);
  }

  void OnNoMove() override { Out("bestmove 0000\n"); }
};

class Uci : public Session {
 public:
  ProtocolMode Mode() const override { return ProtocolMode::Uci; }
  SearchReporter& Reporter() override { return reporter; }
  CastlingNotation Chess960Notation() const override { return CastlingNotation::KingTakesRook; }
  const char* NotePrefix() const override { return "info string "; }
  void Refuse(const std::string& why) override { Out("info string %s\n", why.c_str()); }
  // A move the game cannot play gets no word: the interface sends the whole
  // position again before its next go anyway.
  bool AnswersEveryGo() const override { return true; }
  bool ShowsHashSizes() const override { return false; }
  void Help() override {
    ListHelp(DialectBit(ProtocolMode::Uci),
             "While a search runs, stop plays the best move found so far, ponderhit turns\n"
             "go ponder into the search for the move, isready answers readyok and a\n"
             "setoption of MultiPV holds at once; quit ends the program; other lines wait\n"
             "for its end.\n");
  }

 private:
  UciReporter reporter;
};

}  // namespace

// Limit words of the UCI go command, also read after the xboard go. After
// infinite no limit word counts any more; searchmoves may come anywhere. The
// whole line is read before the budget is made, so that an increment or the
// moves to go count wherever they stand.
void GoCommand(const char* line) {
  std::vector<std::string> words = SplitWords(line);
  // "go perft N" counts move paths instead of searching, as UCI perft tools ask.
  const auto perft = std::find(words.begin() + (words.empty() ? 0 : 1), words.end(), "perft");
  if (perft != words.end()) return GoPerftCommand(game, perft + 1 != words.end() ? perft[1].c_str() : "");
  SearchRequest request;
  GoLimits go;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    const bool hasValue = i + 1 < words.size();
    const char* value = hasValue ? words[i + 1].c_str() : "";
    if (w == "searchmoves") {
      i = ReadSearchMoves(words, i + 1, request.searchMoves) - 1;
      continue;
    }
    if (request.infinite) continue;
    if (w == "ponder") {
      // Searches without end until ponderhit; the line's limits count from then on.
      request.ponder = true;
      continue;
    }
    if (w == "infinite") {
      go = GoLimits();
      go.given = request.infinite = true;
      continue;
    }
    if (!hasValue) continue;
    if (w == "nodes") {
      go.given = go.hasNodes = true;
      go.nodes = ReadNodeCount(value);
    } else if (w == "depth") {
      go.given = go.hasDepth = true;
      go.depth = ReadInt(value);
    } else if (w == "mate") {
      // A mate in N moves lies within 2N-1 plies.
      go.given = go.hasDepth = true;
      go.depth = int32_t(std::clamp<int64_t>(2 * int64_t(ReadInt(value)) - 1, INT32_MIN, INT32_MAX));
    } else if (w == "movetime") {
      go.given = true;
      go.time = GoLimits::MoveTime;
      go.timeMs = ReadInt(value);
    } else if ((w == "wtime" && game.side == White) || (w == "btime" && game.side == Black)) {
      go.given = true;
      go.time = GoLimits::Clock;
      go.timeMs = ReadInt(value);
    } else if ((w == "winc" && game.side == White) || (w == "binc" && game.side == Black)) {
      Settings.incrementMs = ReadInt(value);
    } else if (w == "movestogo") {
      go.movesToGo = ReadInt(value);
    }
  }
  if (go.given) {
    Settings.limits = LimitsOf(go);
    Settings.startupLimits = false;
    Settings.control = TimeControl::None;
  }
  forceMode = false;
  ThinkOnGame(request, !CurrentSession().AnswersEveryGo());
}

void IsReadyCommand(const char*) { Out("readyok\n"); }

// "position startpos [moves M...]" or "position fen FIELDS [moves M...]",
// read word by word: the FEN is the (at most six) words before "moves".
void PositionCommand(const char* line) {
  const std::vector<std::string> words = SplitWords(line);
  const std::string kind = Word(words, 1);
  if (kind != "startpos" && kind != "fen") return;
  const size_t fenEnd = kind == "fen" ? std::min(words.size(), size_t(8)) : 2;
  size_t moves = 2;
  while (moves < fenEnd && words[moves] != "moves") ++moves;
  if (moves < words.size() && words[moves] != "moves") {
    Refuse("position: \"moves\" expected, not \"" + words[moves] + "\"");
    return;
  }
  if (kind == "startpos")
    game.SetInitial();
  else if (!SetGamePosition(JoinWords(words, 2, moves).c_str()))
    return;
  PlayMoveWords(words, moves + 1);
}

// "setoption name NAME value VALUE".
void SetoptionCommand(const char* line) {
  std::string name, value;
  if (ReadSetoption(line, name, value)) SetOptionByName(name, value);
}

// Each default announced is the value in force, within the announced range, so
// that an interface that sets every option to its default changes nothing.
void UciCommand(const char*) {
  // After the console prompt the reply must still begin a line of its own.
  if (PromptPending()) Out("\n");
  SetProtocolMode(ProtocolMode::Uci);
  Out("id name ");
  Out("%s", EngineName);
  Out("\n");
  Out("id author %s\n", EngineAuthor);
  PrintUciOptions();
  Out("uciok\n");
}

Session& UciSession() {
  static Uci session;
  return session;
}
