#include "frontend/commands.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "board/chess960.h"
#include "board/notation.h"
#include "board/words.h"
#include "board/zobrist.h"
#include "eval/evaluate.h"
#include "frontend/board_commands.h"
#include "frontend/book_commands.h"
#include "frontend/eval_commands.h"
#include "frontend/help.h"
#include "frontend/queue.h"
#include "frontend/refusal.h"
#include "frontend/version.h"
#include "io/files.h"
#include "io/input.h"
#include "io/output.h"
#include "frontend/report.h"
#include "search/driver.h"
#include "search/epd.h"
#include "search/tt.h"

Game game;

bool forceMode = false;

SearchSettings Settings;

namespace {

ProtocolReporter reporter;

// A Chess960 game: UCI_Chess960 on, or xboard's variant fischerandom or new960
// since the last new. It decides how castling is written and that the book,
// which knows the standard start only, is not asked.
bool uciChess960 = false, variantChess960 = false;

bool Chess960Game() { return uciChess960 || variantChess960; }

// Castling as the dialect writes it in a Chess960 game: UCI as the king taking
// its rook, xboard (and the console) as O-O and O-O-O.
void ApplyCastlingNotation() {
  SetCastlingNotation(!Chess960Game()                   ? CastlingNotation::KingToTarget
                      : protocolMode == ProtocolMode::Uci ? CastlingNotation::KingTakesRook
                                                          : CastlingNotation::OO);
}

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
bool ponderHit = false;

// The request of a search for a move of the game under the limits in force.
SearchRequest MoveRequest(SearchRequest request = SearchRequest()) {
  request.limits = LimitsForMove();
  // A UCI interface waits for a bestmove after every go.
  request.answerGameOver = protocolMode == ProtocolMode::Uci;
  // The book knows the standard start only: never asked in a Chess960 game.
  request.useBook = Settings.ownBook && !Chess960Game();
  return request;
}

// Under xboard's hard, after each move of its own the engine searches the
// reply its line expects, on a copy of the game, until the opponent moves or
// another command comes. The expected move turns that search into the
// engine's own (TakePonderHit) and it plays its answer here; anything else
// abandons it, and the kept line is then run as it would have been.
void PonderOnGame(SearchWorker& w) {
  while (protocolMode == ProtocolMode::Xboard && Settings.ponder && !forceMode) {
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
    ponderHit = false;
    const int32_t plyBefore = copy.ply;
    Think(PreparedSearcher(), copy, request);
    ponderExpected = NoMove;
    if (!ponderHit || copy.ply == plyBefore) return;
    game = copy;  // the game with the expected move and the engine's answer
  }
}

// A search for a move of the game under the limits in force. UCI's go leaves
// the game alone (onGame false): the interface sends the position before
// every search, and a second go must search the same one again.
void ThinkOnGame(SearchRequest request = SearchRequest(), bool onGame = true) {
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
// The console prompt is printed and the line read after it has not yet printed anything.
bool promptPending = false;

// Node counts are read as a long: 32 bits in the i386 build, where larger
// values saturate.
int64_t ReadNodeCount(const char* text) { return sizeof(long) == 8 ? ReadInt64(text) : ReadInt(text); }

int32_t MillisFromSeconds(double seconds) {
  const double ms = seconds * 1000.0;
  if (!(ms > -2147483648.0)) return ms < 0 ? INT32_MIN : 0;
  return ms >= 2147483647.0 ? INT32_MAX : int32_t(ms);
}

std::string Word(const std::vector<std::string>& words, size_t i) { return i < words.size() ? words[i] : ""; }

// A refused command said in the dialect's words.
void Refuse(const std::string& why) {
  Out(protocolMode == ProtocolMode::Xboard ? "tellusererror %s\n"
      : protocolMode == ProtocolMode::Uci  ? "info string %s\n"
                                           : "%s\n",
      why.c_str());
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

// "epdtest FILE [seconds] [hits]".
void RunEpdSuite(const char* line) {
  const std::vector<std::string> words = SplitWords(line);
  if (words.size() < 2) {
    Out("usage: epdtest <file.epd> <seconds>\n");
    Refused();
    return;
  }
  int error = 0;
  FILE* file = OpenForReading(words[1].c_str(), "r", error);
  if (!file) {
    if (error == ENOENT)
      Out("Unable to open file: %s\n", words[1].c_str());
    else
      Out("can't read %s: %s\n", words[1].c_str(), std::strerror(error));
    Refused();
    return;
  }
  const double seconds = words.size() > 2 ? ReadReal(words[2].c_str()) : 1.0;
  const int32_t hits = words.size() > 3 ? ReadInt(words[3].c_str()) : 3;
  RunEpd(PreparedSearcher(), game, file, hits, seconds);
  std::fclose(file);
}

void PrintEvaluation(const char*) { EvalCommand(game); }

void FenCommand(const char*) {
  char fen[FenBufferSize];
  Out("%s\n\n", game.GetFEN(fen));
}

void ForceCommand(const char*) { forceMode = true; }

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
    const Move m = ParseMove(words[i].c_str(), scratch);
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

// Limit words of the UCI go command, also read after the xboard go. After
// infinite no limit word counts any more; searchmoves may come anywhere. The
// whole line is read before the budget is made, so that an increment or the
// moves to go count wherever they stand.
void GoCommand(const char* line) {
  std::vector<std::string> words = SplitWords(line);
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
  ThinkOnGame(request, protocolMode != ProtocolMode::Uci);
}

void HelpCommand(const char*);  // lists the rows of the table below

void IsReadyCommand(const char*) { Out("readyok\n"); }

void LimitCommand(const char* line) {
  std::vector<std::string> words = SplitWords(line);
  if (words.size() < 4) return;
  const int64_t ms = int64_t(ReadInt(words[3].c_str())) * 1000;
  Settings.incrementMs = ms > INT32_MAX ? INT32_MAX : ms < INT32_MIN ? INT32_MIN : int32_t(ms);
}

void ListCommand(const char*) { ListMoves(game); }

void LoadCommand(const char* line) {
  std::vector<std::string> words = SplitWords(line);
  const std::string name = Word(words, 1);
  int error = ENOENT;
  FILE* f = name.empty() ? nullptr : OpenForReading(name.c_str(), "r", error);
  if (!f) {
    if (error == ENOENT)
      Out("Can't open file: %s\n", name.c_str());
    else
      Out("can't read %s: %s\n", name.c_str(), std::strerror(error));
    Refused();
    return;
  }
  const int32_t n = words.size() > 2 ? ReadInt(words[2].c_str()) : 1;
  std::string text;
  int32_t read = 0;
  while (read < n && ReadLine(f, text)) ++read;
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    Out("can't read %s: %s\n", name.c_str(), std::strerror(EIO));
    Refused();
    return;
  }
  if (n < 1 || read != n) {
    Out("Incorrect line number\n");
    Refused();
    return;
  }
  Out("%s\n\n", text.c_str());
  if (!game.SetPlayableFEN(text.c_str())) Refuse("Illegal position (line " + std::to_string(n) + ")");
}

void MirrorCommand(const char*) { game.Mirror(); }

void MtCommand(const char* line) { SymmetryTestCommand(game, line); }

// A new game drops the depth and node limits of sd and sn, as xboard means
// them; the time control stays. With no limit left at all the start-up
// limits return rather than an endless search.
void NewCommand(const char*) {
  forceMode = false;
  game.SetInitial();
  variantChess960 = false;
  ApplyCastlingNotation();
  if (Settings.startupLimits) return;
  Settings.limits.depthLimit = 0;
  Settings.limits.nodeLimit = 0;
  if (Settings.control == TimeControl::None && Settings.limits.hardMs == 0 && Settings.limits.softMs == 0) {
    Settings.limits = SearchLimits();
    Settings.startupLimits = true;
  }
}

// "new960 N": Chess960 start position N (0 to 959, 518 the standard one), a
// random one without N; a new game, as after new, in the Chess960 variant.
void New960Command(const char* line) {
  const std::vector<std::string> words = SplitWords(line);
  const bool numbered = words.size() > 1;
  const std::string& text = numbered ? words[1] : "";
  const bool digits = !text.empty() && text.size() <= 3 && text.find_first_not_of("0123456789") == std::string::npos;
  const int32_t number = !numbered ? int32_t(Rand64() % Chess960Count) : digits ? ReadInt(text.c_str()) : -1;
  char fen[FenBufferSize];
  if (!Chess960FEN(number, fen)) {
    Out("Illegal position number: %s (0 to 959)\n", text.c_str());
    return;
  }
  forceMode = false;
  game.SetFEN(fen);
  variantChess960 = true;
  ApplyCastlingNotation();
  if (protocolMode == ProtocolMode::Console) Out("Chess960 position %d: %s\n", number, fen);
}

void CountMovePaths(const char* line) { PerftCommand(game, line); }

void BoardCommand(const char*) { PrintBoard(game); }

void BkCommand(const char*) { BookListCommand(game); }

// xboard's "cores N": the threads of the searches that follow.
void CoresCommand(const char* line) {
  const std::vector<std::string> words = SplitWords(line);
  if (words.size() > 1) SetThreads(Searcher(), Settings.threads = ClampThreads(ReadInt(words[1].c_str())));
}

[[noreturn]] void QuitCommand(const char*) { std::exit(0); }

void PingCommand(const char* line) {
  std::string pong = line;
  if (pong.size() > 1) pong[1] = 'o';
  Out("%s\n", pong.c_str());
}

// Plays the words from index first on as moves; stops at the first word that
// is no move or a move that leaves the king in check, since every later move
// would be played by the wrong side.
void PlayMoveWords(const std::vector<std::string>& words, size_t first) {
  for (size_t i = first; i < words.size(); ++i) {
    const Move m = ParseMove(words[i].c_str(), game);
    if (m) game.TrimHistory();
    if (!m || !game.Play(m)) {
    Refused();
      return;
    }
  }
}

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

int32_t Within(double value, int32_t low, int32_t high) {
  return value <= low ? low : value >= high ? high : int32_t(value);
}

// What uci and protover announce as in force.
int32_t KnpsInForce() { return Settings.strength.strengthLimited && limitKnps < 9999 ? limitKnps : 9999; }
int32_t HashInForce() { return Within(hashMegabytes, 1, int32_t(std::min<int64_t>(MaxHashMegabytes(), INT32_MAX))); }

const char* const WeightNames[] = {"WeightMaterial", "WeightPSQ",   "WeightMobility",
                                   "WeightKingSafety", "WeightPawns", "WeightPassedPawns"};
int32_t* const WeightValues[] = {&EvalWeights.material, &EvalWeights.psq,   &EvalWeights.mobility,
                                 &EvalWeights.kingSafety, &EvalWeights.pawns, &EvalWeights.passedPawns};

// The settings an xboard interface may change, with the values in force as
// defaults; the hash size goes through memory.
void ProtoverCommand(const char*) {
  Out("\nfeature myname=\"%s\"", EngineName);
  Out(" setboard=1 analyze=1 colors=0 san=0 ping=1 name=1 memory=1 smp=1 variants=\"normal,fischerandom\"");
  Out(" option=\"OwnBook -check %d\"", Settings.ownBook ? 1 : 0);
  Out(" option=\"MultiPV -spin %d 1 %d\"", MultiPvInRange(Settings.multiPV), RootLineCount);
  Out(" option=\"Move Overhead -spin %d 0 %d\"", Settings.overheadMs, MaxMoveOverheadMs);
  for (size_t i = 0; i < std::size(WeightNames); ++i) Out(" option=\"%s -spin %d 1 999\"", WeightNames[i], Within(*WeightValues[i], 1, 999));
  Out(" option=\"UCI_LimitStrength -check %d\"", Settings.strength.strengthLimited ? 1 : 0);
  Out(" option=\"UCI_Elo -spin %d %d %d\"", Within(uciElo, MinElo, MaxElo), MinElo, MaxElo);
  Out(" option=\"LimitKNPS -spin %d 1 9999\"", KnpsInForce());
  Out(" done=1\n\n");
}

void RemoveCommand(const char*) {
  game.Undo();
  game.Undo();
}

// sd and sn hold beside the time control until changed or new.
void SdCommand(const char* line) {
  std::vector<std::string> words = SplitWords(line);
  if (words.size() > 1) OwnLimits().depthLimit = DepthLimits(ReadInt(words[1].c_str())).depthLimit;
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
    SetThreads(Searcher(), Settings.threads = ClampThreads(ReadInt(value)));
  else if (is("Ponder"))
    Settings.ponder = TruthOf(valueText);
}

// "setoption name NAME value VALUE": the name may be several words, as in
// Move Overhead. Without the word value the second and fourth words after
// setoption are the name and the value. Only the first word of the value counts.
void SetoptionCommand(const char* line) {
  const std::vector<std::string> words = SplitWords(line);
  if (words.size() < 3) return;
  size_t valueAt = 3;
  while (valueAt < words.size() && words[valueAt] != "value") ++valueAt;
  if (valueAt == words.size()) {
    if (words.size() >= 5) {
      ApplyOption(words[2], words[4]);
      return;
    }
    valueAt = words.size();
  }
  std::string name = words[2];
  for (size_t i = 3; i < valueAt; ++i) name += " " + words[i];
  ApplyOption(name, Word(words, valueAt + 1));
}

// xboard's "option NAME=VALUE", or "option NAME" for a button.
void OptionCommand(const char* line) {
  const char* text = line + std::strcspn(line, " ");
  while (*text == ' ') ++text;
  const std::string setting = text;
  const size_t equals = setting.find('=');
  const std::string name = setting.substr(0, equals);
  const std::string value = equals == std::string::npos ? "" : setting.substr(equals + 1);
  const std::vector<std::string> valueWords = SplitWords(value.c_str());
  ApplyOption(name, valueWords.empty() ? "" : valueWords[0]);
}

// xboard's "memory N": the megabytes for the hash tables.
void MemoryCommand(const char* line) {
  const std::vector<std::string> words = SplitWords(line);
  if (words.size() > 1) SetHashMegabytes(ReadReal(words[1].c_str()));
}

void SnCommand(const char* line) {
  std::vector<std::string> words = SplitWords(line);
  if (words.size() > 1) OwnLimits().nodeLimit = NodeLimits(ReadNodeCount(words[1].c_str())).nodeLimit;
}

// A fixed time per move; it holds until level gives a clock again.
void StCommand(const char* line) {
  std::vector<std::string> words = SplitWords(line);
  if (words.size() < 2) return;
  OwnLimits();
  Settings.control = TimeControl::MoveTime;
  Settings.moveTimeMs = MillisFromSeconds(ReadReal(words[1].c_str()));
}

// The engine's clock; under st it changes nothing, since xboard sends it then too.
void TimeCommand(const char* line) {
  std::vector<std::string> words = SplitWords(line);
  if (words.size() < 2) return;
  OwnLimits();
  const int64_t ms = int64_t(ReadInt(words[1].c_str())) * 10;
  Settings.clockMs = ms > INT32_MAX ? INT32_MAX : ms < INT32_MIN ? INT32_MIN : int32_t(ms);
  if (Settings.control != TimeControl::MoveTime) Settings.control = TimeControl::Clock;
}

// "level MPS BASE INC": MPS moves in each control (0: the whole game), BASE
// minutes or minutes:seconds, INC seconds added after every move.
void LevelCommand(const char* line) {
  std::vector<std::string> words = SplitWords(line);
  if (words.size() < 4) return;
  OwnLimits();
  const std::string& base = words[2];
  const size_t colon = base.find(':');
  double seconds = ReadReal(base.substr(0, colon).c_str()) * 60.0;
  if (colon != std::string::npos) seconds += ReadReal(base.substr(colon + 1).c_str());
  Settings.control = TimeControl::Clock;
  Settings.movesPerControl = std::max(0, ReadInt(words[1].c_str()));
  Settings.clockMs = MillisFromSeconds(seconds);
  Settings.incrementMs = MillisFromSeconds(ReadReal(words[3].c_str()));
}

void SetboardCommand(const char* line) {
  const std::vector<std::string> words = SplitWords(line);
  SetGamePosition(JoinWords(words, 1, words.size()).c_str());
}

void UndoCommand(const char*) { game.Undo(); }

// xboard's hard and easy: pondering on and off.
void HardCommand(const char*) { Settings.ponder = true; }
void EasyCommand(const char*) { Settings.ponder = false; }

// Each default announced is the value in force, within the announced range, so
// that an interface that sets every option to its default changes nothing.
// LimitKNPS announces 9999, the value that changes nothing, unless a speed it
// gave is in force.
void UciCommand(const char*) {
  // After the console prompt the reply must still begin a line of its own.
  if (promptPending) Out("\n");
  protocolMode = ProtocolMode::Uci;
  ApplyCastlingNotation();
  Out("id name ");
  Out("%s", EngineName);
  Out("\n");
  Out("id author %s\n", EngineAuthor);
  Out("option name Hash type spin default %d min 1 max %" PRId64 "\n", HashInForce(), MaxHashMegabytes());
  Out("option name MultiPV type spin default %d min 1 max %d\n", MultiPvInRange(Settings.multiPV), RootLineCount);
  for (size_t i = 0; i < std::size(WeightNames); ++i)
    Out("option name %s type spin default %d min 1 max 999\n", WeightNames[i], Within(*WeightValues[i], 1, 999));
  Out("option name UCI_LimitStrength type check default %s\n", Settings.strength.strengthLimited ? "true" : "false");
  Out("option name UCI_Elo type spin default %d min %d max %d\n", Within(uciElo, MinElo, MaxElo), MinElo, MaxElo);
  Out("option name LimitKNPS type spin default %d min 1 max 9999\n", KnpsInForce());
  Out("option name UCI_Chess960 type check default %s\n", uciChess960 ? "true" : "false");
  Out("option name Move Overhead type spin default %d min 0 max %d\n", Settings.overheadMs, MaxMoveOverheadMs);
  Out("option name OwnBook type check default %s\n", Settings.ownBook ? "true" : "false");
  Out("option name Clear Hash type button\n");
  Out("option name Threads type spin default %d min 1 max %d\n", Settings.threads, MaxThreads);
  Out("option name Ponder type check default %s\n", Settings.ponder ? "true" : "false");
  Out("uciok\n");
}

void XboardCommand(const char*) {
  protocolMode = ProtocolMode::Xboard;
  ApplyCastlingNotation();
}

// xboard's "variant fischerandom" after new; any other variant (normal) is standard chess.
void VariantCommand(const char* line) {
  const std::vector<std::string> words = SplitWords(line);
  variantChess960 = words.size() > 1 && words[1] == "fischerandom";
  ApplyCastlingNotation();
}

struct CommandRow {
  const char* word;
  int minLength;
  void (*handler)(const char* line);
};

// Dispatch order matters: the first row whose word the line's first word
// abbreviates (at the row's minimum length) wins, so "b" is board, "li" limit.
const CommandRow Commands[] = {
    {"analyze", 2, AnalyzeCommand},
    {"bk", 2, BkCommand},
    {"easy", 4, EasyCommand},
    {"board", 1, BoardCommand},
    {"book", 4, BookCommand},
    {"cores", 5, CoresCommand},
    {"epdtest", 3, RunEpdSuite},
    {"eval", 1, PrintEvaluation},
    {"fen", 3, FenCommand},
    {"force", 5, ForceCommand},
    {"go", 2, GoCommand},
    {"hard", 4, HardCommand},
    {"help", 1, HelpCommand},
    {"isready", 7, IsReadyCommand},
    {"level", 5, LevelCommand},
    {"limit", 2, LimitCommand},
    {"list", 2, ListCommand},
    {"load", 2, LoadCommand},
    {"memory", 6, MemoryCommand},
    {"mirror", 2, MirrorCommand},
    {"mt", 2, MtCommand},
    {"new", 3, NewCommand},
    {"new960", 6, New960Command},
    {"option", 6, OptionCommand},
    {"perft", 3, CountMovePaths},
    {"ping", 4, PingCommand},
    {"position", 8, PositionCommand},
    {"protover", 8, ProtoverCommand},
    {"quit", 1, QuitCommand},
    {"remove", 6, RemoveCommand},
    {"sd", 2, SdCommand},
    {"setboard", 8, SetboardCommand},
    {"setoption", 8, SetoptionCommand},
    {"sn", 2, SnCommand},
    {"st", 2, StCommand},
    {"time", 2, TimeCommand},
    {"xboard", 6, XboardCommand},
    {"uci", 3, UciCommand},
    {"undo", 1, UndoCommand},
    {"variant", 7, VariantCommand},
};

void HelpCommand(const char*) {
  Out("%s", HelpHeader);
  for (const CommandRow& row : Commands) {
    const char* line = HelpLine(row.word);
    Out("  %s\n", line ? line : row.word);
  }
  Out("%s", HelpFooter);
}

}  // namespace

namespace {

// Far too large for the stack, and alive as long as the program. At namespace
// scope rather than inside Searcher(): fendo32's search then runs 1 % fewer
// instructions (perf stat -e instructions fendo32 bench 6).
SearchWorker engineWorker;

}  // namespace

SearchWorker& Searcher() { return engineWorker; }

SearchWorker& PreparedSearcher() {
  SearchWorker& w = Searcher();
  w.reporter = &reporter;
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
        protocolMode == ProtocolMode::Uci ? "info string " : "", megabytes, MaxHashMegabytes(), hashMegabytes);
    return false;
  }
  hashMegabytes = megabytes;
  PrintHashSizes(SetHashSize(megabytes));
  return true;
}

void SetUciChess960(bool on) {
  uciChess960 = on;
  ApplyCastlingNotation();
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
  if (Move m = ParseMove(line, game)) {
    if (!game.Play(m)) {
      // An xboard interface waits for an answer to every move it sends.
      if (protocolMode != ProtocolMode::Uci) Out("Illegal move: %s\n", line);
    Refused();
      return;
    }
    game.TrimHistory();  // only once the move stands: a refused move leaves the history whole
    if (!forceMode) ThinkOnGame();
    return;
  }
  for (const CommandRow& row : Commands) {
    if (IsCommand(line, row.word, row.minLength)) {
      row.handler(line);
      return;
    }
  }
  if (protocolMode == ProtocolMode::Console)
    Out("Unknown command: %s\n", line);
  else if (protocolMode == ProtocolMode::Xboard && LooksLikeMove(line))
    Out("Illegal move: %s\n", line);
  Refused();
}

bool IsTableCommand(const char* line) {
  for (const CommandRow& row : Commands)
    if (IsCommand(line, row.word, row.minLength)) return true;
  return false;
}

Move PonderExpected() { return ponderExpected; }

void TakePonderHit(SearchWorker& w) {
  game.Play(ponderExpected);
  game.TrimHistory();
  ponderHit = true;
  PonderHit(w, LimitsForMove());
}

void CommandLoop() {
  Out("\n");
  for (;;) {
    if (!CommandQueue.empty()) {
      const std::string queued = CommandQueue.front();
      CommandQueue.pop_front();
      promptPending = false;
      RunLine(queued.c_str());
      continue;
    }
    promptPending = protocolMode == ProtocolMode::Console;
    if (promptPending) Out("%s(%d): ", game.side == White ? "White" : "Black", game.ply / 2 + 1);
    RunLine(ReadInputLine().c_str());
  }
}
