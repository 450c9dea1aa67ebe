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

// The limits in force, with the time limits of xboard's control worked out
// now: for the clock as it stands, the position's move number and the overhead.
SearchLimits LimitsForMove() {
  SearchLimits limits = Settings.limits;
  if (Settings.control == TimeControl::None) return limits;
  const SearchLimits time = Settings.control == TimeControl::MoveTime
                                ? MoveTimeLimits(Settings.moveTimeMs, Settings.overheadMs)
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

// The values in force behind the Hash, UCI_Elo and LimitKNPS options; 9999
// while no LimitKNPS gives the speed.
double hashMegabytes = 32.0;
int32_t uciElo = 2100;
int32_t limitKnps = 9999;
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
    Settings.limits = SearchLimits();
    Settings.startupLimits = true;
  }
}

// The loop ends once the line is done; main then ends the search threads.
void QuitCommand(const char*) { RequestQuit(); }

int32_t Within(double value, int32_t low, int32_t high) {
  return value <= low ? low : value >= high ? high : int32_t(value);
}

// What uci and protover announce as in force.
int32_t KnpsInForce() { return Settings.strength.strengthLimited && limitKnps < 9999 ? limitKnps : 9999; }
int32_t HashInForce() { return Within(hashMegabytes, 1, int32_t(std::min<int64_t>(MaxHashMegabytes(), INT32_MAX))); }

const char* const WeightNames[6] = {"WeightMaterial", "WeightPSQ",   "WeightMobility",
                                   "WeightKingSafety", "WeightPawns", "WeightPassedPawns"};
int32_t* const WeightValues[6] = {&EvalWeights.material, &EvalWeights.psq,   &EvalWeights.mobility,
                                 &EvalWeights.kingSafety, &EvalWeights.pawns, &EvalWeights.passedPawns};

void RemoveCommand(const char*) {
  game.Undo();
  game.Undo();
}

bool TruthOf(const std::string& value) { return !(SameTextIgnoringCase(value, "false") || value == "0"); }

// One option, by UCI's setoption or xboard's option; names and check values
// are matched without regard to case, as UCI asks. A button has no value.
void ApplyOption(const std::string& name, const std::string& valueText) {
  const auto is = [&name](const char* option) { return SameTextIgnoringCase(name, option); };
  if (is("Clear Hash")) {
    EmptyHashTables();
    return;
  }
  if (valueText.empty()) return;
  const char* value = valueText.c_str();
  for (size_t i = 0; i < std::size(WeightNames); ++i) {
    if (is(WeightNames[i])) {
      *WeightValues[i] = ReadInt(value);
      return;
    }
  }
  if (is("Hash"))
    SetHashMegabytes(ReadReal(value));
  else if (is("MultiPV"))
    Settings.multiPV = MultiPvInRange(ReadInt64(value));
  else if (is("UCI_LimitStrength"))
    Settings.strength.strengthLimited = TruthOf(valueText);
  else if (is("UCI_Elo"))
    SetUciElo(ReadInt(value));
  else if (is("LimitKNPS"))
    SetLimitKnpsOption(ReadInt(value));
  else if (is("Move Overhead"))
    Settings.overheadMs = OverheadInRange(ReadInt64(value));
  else if (is("OwnBook"))
    Settings.ownBook = TruthOf(valueText);
  else if (is("UCI_Chess960"))
    SetUciChess960(TruthOf(valueText));
  else if (is("Threads"))
    Settings.threads = ClampThreads(ReadInt(value));
  else if (is("Ponder"))
    Settings.ponder = TruthOf(valueText);
}

void UndoCommand(const char*) { game.Undo(); }

namespace {

// Far too large for the stack, and alive as long as the program. At namespace
// scope rather than inside Searcher(): fendo32's search then runs 1 % fewer
// instructions (perf stat -e instructions fendo32 bench 6).
SearchWorker engineWorker;

}  // namespace

SearchWorker& Searcher() { return engineWorker; }

SearchWorker& PreparedSearcher() {
  SearchWorker& w = Searcher();
  w.reporter = &CurrentSession().Reporter();
  w.multiPV = Settings.multiPV;
  w.strength = Settings.strength;
  SetThreads(w, Settings.threads);
  return w;
}

int64_t MaxHashMegabytes() {
  // What the build can have in one piece: fendo32's address space holds no
  // free run much beyond 1 GB once the program and its libraries are mapped
  // (1100 MB already falls back to half). Within the half of the machine's
  // memory that all tables together may take.
  const int64_t addressable = sizeof(void*) == 8 ? int64_t(1) << 22 : 1024;
  const int64_t machine = int64_t(MemoryCeiling() / 1048576.0);
  return std::max<int64_t>(1, std::min(addressable, machine));
}

bool SetHashMegabytes(double megabytes) {
  if (!(megabytes >= 1.0)) megabytes = 1.0;  // also no number at all
  if (megabytes > double(MaxHashMegabytes())) {
    Out("%sHash of %.15g MB refused: this machine can give at most %" PRId64 " MB; it stays at %.15g MB\n",
        CurrentSession().NotePrefix(), megabytes, MaxHashMegabytes(), hashMegabytes);
    return false;
  }
  hashMegabytes = megabytes;
  PrintHashSizes(SetHashSize(megabytes));
  return true;
}

void SetUciChess960(bool on) { uciChess960 = on; }

CastlingNotation GameNotation() {
  return Chess960Game() ? CurrentSession().Chess960Notation() : CastlingNotation::KingToTarget;
}

void SetUciElo(int32_t elo) {
  uciElo = ClampElo(elo);
  Settings.strength.npsLimit = EloToNps(uciElo);
  limitKnps = 9999;  // the speed is the Elo's now
}

std::string CommandLineText(const char* text) {
  std::string tidy = TidyWords(text);
  // The file name of book load and book save is the rest of the line as written.
  if (tidy.rfind("book load ", 0) == 0 || tidy.rfind("book save ", 0) == 0) tidy = TidyWords(text, 2);
  return tidy;
}

void SetLimitKnpsOption(int32_t knps) {
  knps = std::clamp(knps, 1, 9999);
  SetLimitKnps(Settings.strength, knps);
  if (knps < 9999) limitKnps = knps;
}

int32_t MultiPvInRange(int64_t lines) { return int32_t(std::clamp<int64_t>(lines, 1, RootLineCount)); }

int32_t OverheadInRange(int64_t ms) { return int32_t(std::clamp<int64_t>(ms, 0, MaxMoveOverheadMs)); }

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
  PonderHit(w, LimitsForMove());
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
