#include "frontend/commands.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "board/words.h"
#include "eval/evaluate.h"
#include "frontend/command_table.h"
#include "frontend/queue.h"
#include "frontend/refusal.h"
#include "frontend/report.h"
#include "frontend/session.h"
#include "io/input.h"
#include "io/output.h"
#include "search/driver.h"
#include "search/tt.h"

Game game;

bool forceMode = false;

SearchSettings Settings;

// A Chess960 game: UCI_Chess960 on, or xboard's variant fischerandom or new960
// since the last new. It decides how castling is written and that the book,
// which knows the standard start only, is not asked.
bool uciChess960 = false, variantChess960 = false;

namespace {

bool Chess960Game() { return uciChess960 || variantChess960; }

// The moves left to the next control under xboard's level: the game's move
// number tells how many of the control's moves are made. 0: none is set.
int32_t MovesToGo() {
  const int32_t perControl = Settings.movesPerControl;
  if (perControl <= 0) return 0;
  return perControl - game.ply / 2 % perControl;
}

// st's time per move, or the clock's when a time followed it and is shorter:
// st 0, as interfaces send st 0.5, then plays on the clock alone.
int32_t MoveTimeMs() {
  const int32_t st = Settings.moveTimeMs;
  if (!Settings.clockUnderMoveTime) return st;
  return st <= 0 || Settings.clockMs < st ? Settings.clockMs : st;
}

// The limits in force, with the time limits of xboard's control worked out
// now: for the clock as it stands, the position's move number and the overhead.
SearchLimits LimitsForMove() {
  SearchLimits limits = Settings.limits;
  if (Settings.control == TimeControl::None) return limits;
  const SearchLimits time = Settings.control == TimeControl::MoveTime
                                ? MoveTimeLimits(MoveTimeMs(), Settings.overheadMs)
                                : ClockBudget(Settings.clockMs, Settings.incrementMs, MovesToGo(), Settings.overheadMs);
  limits.remainingMs = time.remainingMs;
  limits.hardMs = time.hardMs;
  limits.softMs = time.softMs;
  return limits;
}

// The opponent's move the xboard ponder search expects, while it runs, and
// whether it came: the search then went on as the engine's own.
Move ponderExpected = NoMove;
bool expectedReplyPlayed = false;

bool quitRequested = false;

// The console prompt is printed and the line read after it has not yet printed anything.
bool promptPending = false;

// The request of a search for a move of the game under the limits in force.
SearchRequest MoveRequest(SearchRequest request = SearchRequest()) {
  request.limits = LimitsForMove();
  // A UCI interface waits for a bestmove after every go.
  request.answerGameOver = CurrentSession().AnswersEveryGo();
  // The book knows the standard start only: never asked in a Chess960 game.
  request.useBook = Settings.ownBook && !Chess960Game();
  return request;
}

// Under xboard's hard, after each move of its own the engine searches the
// reply its line expects, on a copy of the game, until the opponent moves or
// another command comes. The expected move turns that search into the
// engine's own (PlayExpectedReply) and it plays its answer here; anything else
// abandons it, and the kept line is then run as it would have been.
void PonderOnGame(SearchWorker& w) {
  while (CurrentSession().PondersItself() && Settings.ponder && !forceMode) {
    const Move expected = w.bestLine.size() >= 2 ? w.bestLine[1] : NoMove;
    Game copy = game;
    if (!expected || !copy.Play(expected)) return;
    copy.TrimHistory();
    // The lines kept while the engine thought are new to this search: the
    // opponent's move may be among them.
    ForgetKeptLines();
    SearchRequest request;
    request.ponder = true;
    request.useBook = false;
    ponderExpected = expected;
    expectedReplyPlayed = false;
    const int32_t plyBefore = copy.ply;
    Think(PreparedSearcher(), copy, request);
    ponderExpected = NoMove;
    if (!expectedReplyPlayed || copy.ply == plyBefore) return;
    game = copy;  // the game with the expected move and the engine's answer
  }
}

}  // namespace

// A search for a move of the game under the limits in force. UCI's go leaves
// the game alone (onGame false): the interface sends the position before
// every search, and a second go must search the same one again.
void ThinkOnGame(SearchRequest request, bool onGame) {
  request = MoveRequest(std::move(request));
  if (onGame) {
    const int32_t plyBefore = game.ply;
    Think(PreparedSearcher(), game, request);
    if (game.ply != plyBefore) PonderOnGame(Searcher());
    return;
  }
  Game scratch = game;
  Think(PreparedSearcher(), scratch, request);
}

// The first limit a command gives replaces the start-up limits whole.
SearchLimits& OwnLimits() {
  if (Settings.startupLimits) {
    Settings.limits = NoLimits();
    Settings.startupLimits = false;
  }
  return Settings.limits;
}

// Node counts are read as a long: 32 bits in the i386 build, where larger
// values saturate.
int64_t ReadNodeCount(const char* text) { return sizeof(long) == 8 ? ReadInt64(text) : ReadInt(text); }

int32_t MillisFromSeconds(double seconds) {
  const double ms = seconds * 1000.0;
  if (!(ms > -2147483648.0)) return ms < 0 ? INT32_MIN : 0;
  return ms >= 2147483647.0 ? INT32_MAX : int32_t(ms);
}

std::string Word(const std::vector<std::string>& words, size_t i) { return i < words.size() ? words[i] : ""; }

void Refuse(const std::string& why) {
  CurrentSession().Refuse(why);
  Refused();
}

// The game position from an interface's FEN text, or the old position kept and
// the refusal said in the dialect's words: a half-read board is no game.
bool SetGamePosition(const char* fen) {
  if (game.SetPlayableFEN(fen)) return true;
  Refuse("Illegal position");
  return false;
}

// The words first to last - 1, one space apart.
std::string JoinWords(const std::vector<std::string>& words, size_t first, size_t last) {
  std::string text;
  for (size_t i = first; i < last && i < words.size(); ++i) text += (i > first ? " " : "") + words[i];
  return text;
}

void AnalyzeCommand(const char*) { Analyze(PreparedSearcher(), game); }

void ForceCommand(const char*) { forceMode = true; }

// A new game drops the depth and node limits of sd and sn, as xboard means
// them; the time control stays. With no limit left at all the start-up
// limits return rather than an endless search.
void NewCommand(const char*) {
  forceMode = false;
  game.SetInitial();
  variantChess960 = false;
  if (Settings.startupLimits) return;
  Settings.limits.depthLimit = 0;
  Settings.limits.nodeLimit = 0;
  if (Settings.control == TimeControl::None && Settings.limits.hardMs == 0 && Settings.limits.softMs == 0) {
    Settings.limits = StartupLimits();
    Settings.startupLimits = true;
  }
}

// The loop ends once the line is done; main then ends the search threads.
void QuitCommand(const char*) { RequestQuit(); }

void RemoveCommand(const char*) {
  game.Undo();
  game.Undo();
}

void UndoCommand(const char*) { game.Undo(); }

namespace {

// Far too large for the stack, and alive as long as the program. At namespace
// scope rather than inside Searcher(): fendo32's search then runs 1 % fewer
// instructions (perf stat -e instructions fendo32 bench 6).
MainWorker engineWorker;

}  // namespace

MainWorker& Searcher() { return engineWorker; }

MainWorker& PreparedSearcher() {
  MainWorker& w = Searcher();
  w.reporter = &CurrentSession().Reporter();
  w.multiPV = Settings.multiPV;
  w.strength = Settings.strength;
  SetThreads(w, Settings.threads);
  return w;
}

void SetUciChess960(bool on) { uciChess960 = on; }
bool UciChess960() { return uciChess960; }

CastlingNotation GameNotation() {
  return Chess960Game() ? CurrentSession().Chess960Notation() : CastlingNotation::KingToTarget;
}

std::string CommandLineText(const char* text) {
  std::string tidy = TidyWords(text);
  // The file name of book load and book save is the rest of the line as written.
  if (tidy.rfind("book load ", 0) == 0 || tidy.rfind("book save ", 0) == 0) tidy = TidyWords(text, 2);
  return tidy;
}

void RunLine(const char* text) {
  const std::string tidy = CommandLineText(text);
  const char* const line = tidy.c_str();
  ForgetKeptLines();  // whatever waits in the queue is new to this line's search
  if (Move m = ParseMove(line, game, GameNotation())) {
    if (!game.Play(m)) {
      CurrentSession().IllegalMove(line);
    Refused();
      return;
    }
    game.TrimHistory();  // only once the move stands: a refused move leaves the history whole
    if (!forceMode) ThinkOnGame();
    return;
  }
  if (const CommandRow* row = FindCommand(line)) {
    if (row->handler) {
      row->handler(line);
      return;
    }
  }
  CurrentSession().Unknown(line);
  Refused();
}

void RequestQuit() { quitRequested = true; }
bool PromptPending() { return promptPending; }
bool QuitRequested() { return quitRequested; }

Move PonderExpected() { return ponderExpected; }

void PlayExpectedReply(SearchWorker& w) {
  game.Play(ponderExpected);
  game.TrimHistory();
  expectedReplyPlayed = true;
  PonderHit(*w.main, LimitsForMove());
}

void CommandLoop() {
  Out("\n");
  while (!QuitRequested()) {
    if (!CommandQueue.empty()) {
      const std::string queued = CommandQueue.front();
      CommandQueue.pop_front();
      promptPending = false;
      RunLine(queued.c_str());
      continue;
    }
    promptPending = CurrentSession().ForAPerson();
    CurrentSession().Prompt(game);
    std::string line;
    // The end of input ends the program as quit does: the interface has gone away.
    if (!ReadInputLineOrEnd(line)) return;
    RunLine(line.c_str());
  }
}
