// Input read from inside a running search: at most one waiting line per call,
// never waiting, acting only on the commands a search honours.
#include <cstdlib>
#include <cstring>

#include "board/notation.h"
#include "board/tools.h"
#include "board/words.h"
#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/output.h"
#include "frontend/state.h"
#include "search/driver.h"
#include "search/limits.h"

namespace {

// "setoption name MultiPV value N" changes the line count for the rest of the
// search; every other option waits (and is lost).
void MultiPvChange(const char* line) {
  std::vector<std::string> words = SplitWords(line);
  if (words.size() > 4 && SameTextIgnoringCase(words[2], "MultiPV")) multiPV = ReadInt(words[4].c_str());
}

void WhileAnalysing(const char* line) {
  if (ParseMove(line, game)) {
    stopFlag = StopAbandon;
    CommandQueue.push_back("force");
    CommandQueue.push_back(line);
    CommandQueue.push_back("analyze");
  } else if (IsCommand(line, "board", 1)) {
    PrintBoard(game);
  } else if (IsCommand(line, "quit", 1)) {
    std::exit(0);
  } else if (IsCommand(line, "isready", 7)) {
    Out("readyok\n");
  } else if (IsCommand(line, "exit", 2) || IsCommand(line, "stop", 2) || IsCommand(line, "new", 3)) {
    stopFlag = StopAbandon;
  } else if (IsCommand(line, "setoption", 8)) {
    MultiPvChange(line);
  } else if (IsCommand(line, "undo", 4) || IsCommand(line, "remove", 6)) {
    stopFlag = StopAbandon;
    CommandQueue.push_back("undo");
    CommandQueue.push_back("analyze");
  }
}

void WhileThinking(const char* line) {
  if (IsCommand(line, "quit", 1)) {
    std::exit(0);
  } else if (IsCommand(line, "isready", 7)) {
    Out("readyok\n");
  } else if (IsCommand(line, "?", 1) || IsCommand(line, "stop", 4)) {
    // Before the first best line there is nothing to play yet: the search
    // stops as soon as it has one (and no longer sleeps under strength limiting).
    if (bestLine.empty())
      stopWhenPlayable = true;
    else
      stopFlag = StopAndPlay;
  } else if (IsCommand(line, "new", 3) || IsCommand(line, "result", 6)) {
    stopFlag = StopAbandon;
  } else if (IsCommand(line, "setoption", 8)) {
    MultiPvChange(line);
  }
}

void DuringEpd(const char* line) {
  if (IsCommand(line, "board", 1)) {
    PrintBoard(game);
  } else if (IsCommand(line, "quit", 1)) {
    std::exit(0);
  } else if (IsCommand(line, "exit", 2) || IsCommand(line, "new", 3)) {
    stopFlag = StopAbandon;
  }
}

}  // namespace

bool inputPolling = true;

void PollInput() {
  // Once a stop is pending the search is unwinding: waiting lines are left
  // for the command loop rather than read and dropped.
  if (!inputPolling || stopFlag != StopNone || stopWhenPlayable || !InputAvailable()) return;
  const std::string text = ReadInputLine();
  const char* line = text.c_str();
  switch (EngineState) {
    case StateAnalysing: WhileAnalysing(line); break;
    case StateThinking: WhileThinking(line); break;
    case StateEpd: DuringEpd(line); break;
    default: break;
  }
}
