#include "frontend/commands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/notation.h"
#include "book/import.h"
#include "board/tools.h"
#include "board/words.h"
#include "frontend/input.h"
#include "frontend/output.h"
#include "frontend/state.h"
#include "eval/eval_commands.h"
#include "eval/evaluate.h"
#include "frontend/version.h"
#include "search/driver.h"
#include "search/epd.h"
#include "search/strength.h"
#include "search/tt.h"
#include "search/limits.h"

Position game;

ProtocolMode protocolMode = ProtocolMode::Console;
bool forceMode = false;
int32_t EngineState = StateIdle;
int32_t stopFlag = StopNone;
bool stopWhenPlayable = false;
std::deque<std::string> CommandQueue;

namespace {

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

void AnalyzeCommand(const char*) { Analyze(game); }

void EpdRow(const char* line) { EpdTestCommand(game, line); }

void EvalRow(const char*) { EvalCommand(game); }

void FenCommand(const char*) {
  char fen[FenBufferSize];
  Out("%s\n\n", game.GetFEN(fen));
}

void ForceCommand(const char*) { forceMode = true; }

// Limit words of the UCI go command, also read after the xboard go.
void GoCommand(const char* line) {
  std::vector<std::string> words = SplitWords(line);
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    const bool hasValue = i + 1 < words.size();
    const char* value = hasValue ? words[i + 1].c_str() : "";
    if (w == "infinite") {
      SetLimits(0, 0, 0, 0, 0);
      break;
    }
    if (!hasValue) continue;
    if (w == "nodes") {
      SetNodeLimit(ReadNodeCount(value));
    } else if (w == "movetime") {
      SetMoveTime(ReadInt(value));
    } else if ((w == "wtime" && game.side == White) || (w == "btime" && game.side == Black)) {
      ClockBudget(ReadInt(value));
    } else if ((w == "winc" && game.side == White) || (w == "binc" && game.side == Black)) {
      incrementMs = ReadInt(value);
    }
  }
  forceMode = false;
  Think(game);
}

void IsReadyCommand(const char*) { Out("readyok\n"); }

void LimitCommand(const char* line) {
  std::vector<std::string> words = SplitWords(line);
  if (words.size() < 4) return;
  const int64_t ms = int64_t(ReadInt(words[3].c_str())) * 1000;
  incrementMs = ms > INT32_MAX ? INT32_MAX : ms < INT32_MIN ? INT32_MIN : int32_t(ms);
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

void PerftCommandRow(const char* line) { PerftCommand(game, line); }

void BoardCommand(const char*) { PrintBoard(game); }

void BkCommand(const char*) { BookListCommand(game); }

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
    if (!game.MakeMove(m)) return;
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
  Out(" setboard=1 analyze=1 colors=0 san=0 ping=1 name=1 done=1\n\n");
}

void RemoveCommand(const char*) {
  game.UnmakeMove();
  game.UnmakeMove();
}

void SdCommand(const char* line) {
  std::vector<std::string> words = SplitWords(line);
  if (words.size() > 1) SetDepthLimit(ReadInt(words[1].c_str()));
}

void SetoptionCommand(const char* line) {
  const std::vector<std::string> words = SplitWords(line);
  if (words.size() < 5) return;
  const std::string& name = words[2];
  const char* value = words[4].c_str();
  int32_t* weight = name == "WeightMaterial"      ? &EvalWeights.material
                    : name == "WeightPSQ"         ? &EvalWeights.psq
                    : name == "WeightMobility"    ? &EvalWeights.mobility
                    : name == "WeightKingSafety"  ? &EvalWeights.kingSafety
                    : name == "WeightPawns"       ? &EvalWeights.pawns
                    : name == "WeightPassedPawns" ? &EvalWeights.passedPawns
                                                  : nullptr;
  if (weight)
    *weight = ReadInt(value);
  else if (name == "Hash")
    SetHashSize(ReadReal(value));
  else if (name == "MultiPV")
    multiPV = ReadInt(value);
  else if (name == "UCI_LimitStrength")
    strengthLimited = !(words[4] == "false" || words[4] == "0");
  else if (name == "UCI_Elo")
    EloToNps(ClampElo(ReadInt(value)));
  else if (name == "LimitKNPS")
    SetLimitKnps(ReadInt(value));
}

void SnCommand(const char* line) {
  std::vector<std::string> words = SplitWords(line);
  if (words.size() > 1) SetNodeLimit(ReadNodeCount(words[1].c_str()));
}

void StCommand(const char* line) {
  std::vector<std::string> words = SplitWords(line);
  if (words.size() < 2) return;
  SetMoveTime(MillisFromSeconds(ReadReal(words[1].c_str())));
}

void TimeCommand(const char* line) {
  std::vector<std::string> words = SplitWords(line);
  if (words.size() < 2) return;
  const int64_t ms = int64_t(ReadInt(words[1].c_str())) * 10;
  ClockBudget(ms > INT32_MAX ? INT32_MAX : ms < INT32_MIN ? INT32_MIN : int32_t(ms));
}

void SetboardCommand(const char* line) { SetGamePosition(std::strlen(line) > 9 ? line + 9 : ""); }

void UndoCommand(const char*) { game.UnmakeMove(); }

void UciCommand(const char*) {
  protocolMode = ProtocolMode::Uci;
  Out("id name ");
  Out("%s", EngineName);
  Out("\n");
  Out("id author %s\n", EngineAuthor);
  Out("option name Hash type spin default 1 min 1 max 1024\n");
  Out("option name MultiPV type spin default 1 min 1 max %d\n", RootLineCount);
  Out("option name WeightMaterial type spin default 100 min 1 max 999\n");
  Out("option name WeightPSQ type spin default 100 min 1 max 999\n");
  Out("option name WeightMobility type spin default 100 min 1 max 999\n");
  Out("option name WeightKingSafety type spin default 100 min 1 max 999\n");
  Out("option name WeightPawns type spin default 100 min 1 max 999\n");
  Out("option name WeightPassedPawns type spin default 100 min 1 max 999\n");
  Out("option name UCI_LimitStrength type check default false\n");
  Out("option name UCI_Elo type spin default 2100 min 1200 max 2400\n");
  Out("option name LimitKNPS type spin default 9999 min 1 max 9999\n");
  Out("uciok\n");
}

void XboardCommand(const char*) { protocolMode = ProtocolMode::Xboard; }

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
    {"epdtest", 3, EpdRow},
    {"eval", 1, EvalRow},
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
    {"perft", 3, PerftCommandRow},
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

void RunLine(const char* line) {
  if (Move m = ParseMove(line, game)) {
    if (!game.MakeMove(m)) {
      if (protocolMode == ProtocolMode::Console) Out("Illegal move: %s\n", line);
      return;
    }
    game.TrimHistory();  // only once the move stands: a refused move leaves the history whole
    if (!forceMode) Think(game);
    return;
  }
  for (const CommandRow& row : Commands) {
    if (IsCommand(line, row.word, row.minLength)) {
      row.handler(line);
      return;
    }
  }
  if (protocolMode == ProtocolMode::Console) Out("Unknown command: %s\n", line);
}

void CommandLoop() {
  Out("\n");
  for (;;) {
    if (!CommandQueue.empty()) {
      const std::string queued = CommandQueue.front();
      CommandQueue.pop_front();
      RunLine(queued.c_str());
      continue;
    }
    if (protocolMode == ProtocolMode::Console)
      Out("%s(%d): ", game.side == White ? "White" : "Black", game.ply / 2 + 1);
    RunLine(ReadInputLine().c_str());
  }
}
