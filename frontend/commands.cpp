#include "frontend/commands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/notation.h"
#include "board/tools.h"
#include "board/words.h"
#include "frontend/input.h"
#include "frontend/output.h"
#include "frontend/state.h"
#include "search/limits.h"

Position game;

ProtocolMode protocolMode = ProtocolMode::Console;
bool forceMode = false;
int32_t EngineState = StateIdle;
int32_t stopFlag = StopNone;
std::deque<std::string> CommandQueue;

namespace {

std::string Word(const std::vector<std::string>& words, size_t i) { return i < words.size() ? words[i] : ""; }

void FenCommand(const char*) {
  char fen[FenBufferSize];
  Out("%s\n\n", game.GetFEN(fen));
}

void ForceCommand(const char*) { forceMode = true; }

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
  char text[LineBufferSize];
  std::snprintf(text, sizeof text, "%s", words[0].c_str());
  int32_t read = 0;
  while (std::fgets(text, sizeof text, f))
    if (++read == n) break;
  std::fclose(f);
  if (read != n) {
    Out("Incorrect line number\n");
    return;
  }
  size_t len = std::strlen(text);
  if (len && (text[len - 1] == '\n' || text[len - 1] == '\r')) text[len - 1] = 0;
  Out("%s\n\n", text);
  game.SetFEN(text);
}

void MirrorCommand(const char*) { game.Mirror(); }

void NewCommand(const char*) {
  forceMode = false;
  game.SetInitial();
}

void PerftCommandRow(const char* line) { PerftCommand(game, line); }

void BoardCommand(const char*) { PrintBoard(game); }

[[noreturn]] void QuitCommand(const char*) { std::exit(0); }

void RemoveCommand(const char*) {
  game.UnmakeMove();
  game.UnmakeMove();
}

void SetboardCommand(const char* line) { game.SetFEN(std::strlen(line) > 9 ? line + 9 : ""); }

void UndoCommand(const char*) { game.UnmakeMove(); }

struct CommandRow {
  const char* word;
  int minLength;
  void (*handler)(const char* line);
};

// Dispatch order matters: the first row whose word the line's first word
// abbreviates (at the row's minimum length) wins, so "b" is board, "li" limit.
const CommandRow Commands[] = {
    {"board", 1, BoardCommand},
    {"fen", 3, FenCommand},
    {"force", 5, ForceCommand},
    {"isready", 7, IsReadyCommand},
    {"limit", 2, LimitCommand},
    {"list", 2, ListCommand},
    {"load", 2, LoadCommand},
    {"mirror", 2, MirrorCommand},
    {"new", 3, NewCommand},
    {"perft", 3, PerftCommandRow},
    {"quit", 1, QuitCommand},
    {"remove", 6, RemoveCommand},
    {"setboard", 8, SetboardCommand},
    {"undo", 1, UndoCommand},
};

}  // namespace

void RunLine(const char* line) {
  if (Move m = ParseMove(line, game)) {
    if (!game.MakeMove(m)) {
      if (protocolMode == ProtocolMode::Console) Out("Illegal move: %s\n", line);
      return;
    }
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
  char line[LineBufferSize];
  for (;;) {
    if (!CommandQueue.empty()) {
      const std::string queued = CommandQueue.front();
      CommandQueue.pop_front();
      RunLine(queued.c_str());
      continue;
    }
    if (protocolMode == ProtocolMode::Console)
      Out("%s(%d): ", game.side == White ? "White" : "Black", game.ply / 2 + 1);
    RunLine(ReadInputLine(line));
  }
}
