#include "frontend/commands.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "board/notation.h"
#include "board/words.h"
#include "eval/evaluate.h"
#include "frontend/board_commands.h"
#include "frontend/book_commands.h"
#include "frontend/eval_commands.h"
#include "frontend/queue.h"
#include "frontend/version.h"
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

// A search for a move of the game under the limits in force.
void ThinkOnGame(SearchRequest request = SearchRequest()) {
  request.limits = Settings.limits;
  // A UCI interface waits for a bestmove after every go.
  request.answerGameOver = protocolMode == ProtocolMode::Uci;
  Think(PreparedSearcher(), game, request);
}

// The values in force behind the Hash and UCI_Elo options.
double hashMegabytes = 32.0;
int32_t uciElo = 2100;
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

// The game position from an interface's FEN text, or the old position kept and
// the refusal said in the dialect's words: a half-read board is no game.
bool SetGamePosition(const char* fen) {
  if (game.SetPlayableFEN(fen)) return true;
  Out(protocolMode == ProtocolMode::Xboard ? "tellusererror Illegal position\n"
      : protocolMode == ProtocolMode::Uci  ? "info string Illegal position\n"
                                           : "Illegal position\n");
  return false;
}

void AnalyzeCommand(const char*) { Analyze(PreparedSearcher(), game); }

// "epdtest FILE [seconds] [hits]".
void RunEpdSuite(const char* line) {
  const std::vector<std::string> words = SplitWords(line);
  if (words.size() < 2) {
    Out("usage: epdtest <file.epd> <seconds>\n");
    return;
  }
  FILE* file = std::fopen(words[1].c_str(), "r");
  if (!file) {
    Out("Unable to open file: %s\n", words[1].c_str());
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

// Limit words of the UCI go command, also read after the xboard go. After
// infinite no limit word counts any more; searchmoves may come anywhere.
void GoCommand(const char* line) {
  std::vector<std::string> words = SplitWords(line);
  SearchRequest request;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    const bool hasValue = i + 1 < words.size();
    const char* value = hasValue ? words[i + 1].c_str() : "";
    if (w == "searchmoves") {
      i = ReadSearchMoves(words, i + 1, request.searchMoves) - 1;
      continue;
    }
    if (request.infinite) continue;
    if (w == "infinite") {
      Settings.limits = NoLimits();
      request.infinite = true;
      continue;
    }
    if (!hasValue) continue;
    if (w == "nodes") {
      Settings.limits = NodeLimits(ReadNodeCount(value));
    } else if (w == "depth") {
      Settings.limits = DepthLimits(ReadInt(value));
    } else if (w == "mate") {
      // A mate in N moves lies within 2N-1 plies.
      Settings.limits = DepthLimits(int32_t(std::clamp<int64_t>(2 * int64_t(ReadInt(value)) - 1, INT32_MIN, INT32_MAX)));
    } else if (w == "movetime") {
      Settings.limits = MoveTimeLimits(ReadInt(value));
    } else if ((w == "wtime" && game.side == White) || (w == "btime" && game.side == Black)) {
      // The increment in force so far: one that follows counts from the next go on.
      Settings.limits = ClockBudget(ReadInt(value), Settings.incrementMs);
    } else if ((w == "winc" && game.side == White) || (w == "binc" && game.side == Black)) {
      Settings.incrementMs = ReadInt(value);
    }
  }
  forceMode = false;
  ThinkOnGame(request);
}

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
  FILE* f = name.empty() ? nullptr : std::fopen(name.c_str(), "r");
  if (!f) {
    Out("Can't open file: %s\n", name.c_str());
    return;
  }
  const int32_t n = words.size() > 2 ? ReadInt(words[2].c_str()) : 1;
  // The text stands for the line when none is read: n of 0 on an empty file.
  std::string text = words[0], next;
  int32_t read = 0;
  while (ReadLine(f, next)) {
    text = next;
    if (++read == n) break;
  }
  std::fclose(f);
  if (read != n) {
    Out("Incorrect line number\n");
    return;
  }
  Out("%s\n\n", text.c_str());
  SetGamePosition(text.c_str());
}

void MirrorCommand(const char*) { game.Mirror(); }

void MtCommand(const char* line) { SymmetryTestCommand(game, line); }

void NewCommand(const char*) {
  forceMode = false;
  game.SetInitial();
}

void CountMovePaths(const char* line) { PerftCommand(game, line); }

void BoardCommand(const char*) { PrintBoard(game); }

void BkCommand(const char*) { BookListCommand(game); }

// xboard's "cores N": the threads of the searches that follow.
void CoresCommand(const char* line) {
  const std::vector<std::string> words = SplitWords(line);
  if (words.size() > 1) Settings.threads = ClampThreads(ReadInt(words[1].c_str()));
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
    if (!m) return;
    game.TrimHistory();
    if (!game.Play(m)) return;
  }
}

void PositionCommand(const char* line) {
  const std::vector<std::string> words = SplitWords(line);
  const std::string kind = Word(words, 1);
  if (kind == "startpos") {
    game.SetInitial();
    PlayMoveWords(words, 3);
  } else if (kind == "fen") {
    if (!SetGamePosition(std::strlen(line) > 13 ? line + 13 : "")) return;
    const char* moves = std::strstr(line, "moves");
    if (!moves) return;
    // The words after the one holding "moves".
    const std::vector<std::string> after = SplitWords(moves);
    PlayMoveWords(after, 1);
  }
}

void ProtoverCommand(const char*) {
  Out("\nfeature myname=\"%s\"", EngineName);
  Out(" setboard=1 analyze=1 colors=0 san=0 ping=1 name=1 smp=1 done=1\n\n");
}

void RemoveCommand(const char*) {
  game.Undo();
  game.Undo();
}

void SdCommand(const char* line) {
  std::vector<std::string> words = SplitWords(line);
  if (words.size() > 1) Settings.limits = DepthLimits(ReadInt(words[1].c_str()));
}

// Option names and check values are matched without regard to case, as UCI asks.
void SetoptionCommand(const char* line) {
  const std::vector<std::string> words = SplitWords(line);
  if (words.size() < 5) return;
  const std::string& name = words[2];
  const char* value = words[4].c_str();
  const auto is = [&name](const char* option) { return SameTextIgnoringCase(name, option); };
  int32_t* weight = is("WeightMaterial")      ? &EvalWeights.material
                    : is("WeightPSQ")         ? &EvalWeights.psq
                    : is("WeightMobility")    ? &EvalWeights.mobility
                    : is("WeightKingSafety")  ? &EvalWeights.kingSafety
                    : is("WeightPawns")       ? &EvalWeights.pawns
                    : is("WeightPassedPawns") ? &EvalWeights.passedPawns
                                              : nullptr;
  if (weight)
    *weight = ReadInt(value);
  else if (is("Hash"))
    SetHashMegabytes(ReadReal(value));
  else if (is("MultiPV"))
    Settings.multiPV = ReadInt(value);
  else if (is("UCI_LimitStrength"))
    Settings.strength.strengthLimited = !(SameTextIgnoringCase(words[4], "false") || words[4] == "0");
  else if (is("UCI_Elo"))
    SetUciElo(ReadInt(value));
  else if (is("LimitKNPS"))
    SetLimitKnps(Settings.strength, ReadInt(value));
  else if (is("Threads"))
    Settings.threads = ClampThreads(ReadInt(value));
}

void SnCommand(const char* line) {
  std::vector<std::string> words = SplitWords(line);
  if (words.size() > 1) Settings.limits = NodeLimits(ReadNodeCount(words[1].c_str()));
}

void StCommand(const char* line) {
  std::vector<std::string> words = SplitWords(line);
  if (words.size() < 2) return;
  Settings.limits = MoveTimeLimits(MillisFromSeconds(ReadReal(words[1].c_str())));
}

void TimeCommand(const char* line) {
  std::vector<std::string> words = SplitWords(line);
  if (words.size() < 2) return;
  const int64_t ms = int64_t(ReadInt(words[1].c_str())) * 10;
  Settings.limits = ClockBudget(ms > INT32_MAX ? INT32_MAX : ms < INT32_MIN ? INT32_MIN : int32_t(ms), Settings.incrementMs);
}

void SetboardCommand(const char* line) { SetGamePosition(std::strlen(line) > 9 ? line + 9 : ""); }

void UndoCommand(const char*) { game.Undo(); }

int32_t Within(double value, int32_t low, int32_t high) {
  return value <= low ? low : value >= high ? high : int32_t(value);
}

// Each default announced is the value in force, within the announced range, so
// that an interface that sets every option to its default changes nothing.
// LimitKNPS announces 9999, the value that changes nothing.
void UciCommand(const char*) {
  // After the console prompt the reply must still begin a line of its own.
  if (promptPending) Out("\n");
  protocolMode = ProtocolMode::Uci;
  Out("id name ");
  Out("%s", EngineName);
  Out("\n");
  Out("id author %s\n", EngineAuthor);
  Out("option name Hash type spin default %d min 1 max 1024\n", Within(hashMegabytes, 1, 1024));
  Out("option name MultiPV type spin default %d min 1 max %d\n", Within(Settings.multiPV, 1, RootLineCount), RootLineCount);
  const std::pair<const char*, int32_t> weights[] = {
      {"WeightMaterial", EvalWeights.material}, {"WeightPSQ", EvalWeights.psq},
      {"WeightMobility", EvalWeights.mobility}, {"WeightKingSafety", EvalWeights.kingSafety},
      {"WeightPawns", EvalWeights.pawns},       {"WeightPassedPawns", EvalWeights.passedPawns}};
  for (const auto& [name, weight] : weights)
    Out("option name %s type spin default %d min 1 max 999\n", name, Within(weight, 1, 999));
  Out("option name UCI_LimitStrength type check default %s\n", Settings.strength.strengthLimited ? "true" : "false");
  Out("option name UCI_Elo type spin default %d min 1200 max 2400\n", Within(uciElo, 1200, 2400));
  Out("option name LimitKNPS type spin default 9999 min 1 max 9999\n");
  Out("option name Threads type spin default %d min 1 max %d\n", Settings.threads, MaxThreads);
  Out("uciok\n");
}

void XboardCommand(const char*) { protocolMode = ProtocolMode::Xboard; }

bool IsFile(char c) { return c >= 'a' && c <= 'h'; }
bool IsRank(char c) { return c >= '1' && c <= '8'; }

// Text an interface sends as a move, legal or not: coordinates ("e2e5",
// "e7e8q") or SAN ("Nf3", "exd8=Q+", "O-O").
bool MoveShaped(const char* line) {
  std::string w(line, std::strcspn(line, " "));
  while (!w.empty() && std::strchr("+#!?", w.back())) w.pop_back();
  if (w == "O-O" || w == "O-O-O" || w == "0-0" || w == "0-0-0") return true;
  if ((w.size() == 4 || w.size() == 5) && IsFile(w[0]) && IsRank(w[1]) && IsFile(w[2]) && IsRank(w[3]))
    return w.size() == 4 || std::strchr("qrbnQRBN", w[4]);
  if (!w.empty() && std::strchr("KQRBN", w[0])) w.erase(0, 1);  // the piece
  if (w.size() >= 3 && std::strchr("QRBNqrbn", w.back())) {  // the promotion piece: "e8=Q", "e8Q"
    size_t end = w.size() - 1;
    if (w[end - 1] == '=') --end;
    if (end >= 2 && IsRank(w[end - 1])) w.resize(end);
  }
  // What is left: [file][rank][x] and the target square.
  if (w.size() < 2 || !IsFile(w[w.size() - 2]) || !IsRank(w.back())) return false;
  w.resize(w.size() - 2);
  if (!w.empty() && w.back() == 'x') w.pop_back();
  if (!w.empty() && IsRank(w.back())) w.pop_back();
  if (!w.empty() && IsFile(w.back())) w.pop_back();
  return w.empty();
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
    {"board", 1, BoardCommand},
    {"book", 4, BookCommand},
    {"cores", 5, CoresCommand},
    {"epdtest", 3, RunEpdSuite},
    {"eval", 1, PrintEvaluation},
    {"fen", 3, FenCommand},
    {"force", 5, ForceCommand},
    {"go", 2, GoCommand},
    {"isready", 7, IsReadyCommand},
    {"limit", 2, LimitCommand},
    {"list", 2, ListCommand},
    {"load", 2, LoadCommand},
    {"mirror", 2, MirrorCommand},
    {"mt", 2, MtCommand},
    {"new", 3, NewCommand},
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
};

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

void SetHashMegabytes(double megabytes) {
  hashMegabytes = megabytes;
  PrintHashSizes(SetHashSize(megabytes));
}

void SetUciElo(int32_t elo) {
  uciElo = ClampElo(elo);
  Settings.strength.npsLimit = EloToNps(uciElo);
}

void RunLine(const char* line) {
  ForgetKeptLines();  // whatever waits in the queue is new to this line's search
  if (Move m = ParseMove(line, game)) {
    if (!game.Play(m)) {
      // An xboard interface waits for an answer to every move it sends.
      if (protocolMode != ProtocolMode::Uci) Out("Illegal move: %s\n", line);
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
  else if (protocolMode == ProtocolMode::Xboard && MoveShaped(line))
    Out("Illegal move: %s\n", line);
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
