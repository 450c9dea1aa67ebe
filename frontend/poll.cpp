// Input read from inside a running search: at most one waiting line per call,
// never waiting, acting only on the commands a search honours.
#include "frontend/poll.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/notation.h"
#include "board/words.h"
#include "frontend/board_commands.h"
#include "frontend/commands.h"
#include "frontend/options.h"
#include "frontend/queue.h"
#include "io/input.h"
#include "io/output.h"
#include "search/driver.h"
#include "search/worker.h"

namespace {

bool inputEnded = false;

// The next line the running command has not looked at, at most one per call;
// false when there is none yet.
bool NextLine(std::string& line) {
  if (keptLines > CommandQueue.size()) keptLines = CommandQueue.size();
  if (keptLines < CommandQueue.size()) {
    line = CommandQueue[keptLines];
    CommandQueue.erase(CommandQueue.begin() + std::ptrdiff_t(keptLines));
    return true;
  }
  if (inputEnded || !InputAvailable()) return false;
  if (ReadInputLineOrEnd(line)) {
    line = CommandLineText(line.c_str());  // " isready" is isready here too
    return true;
  }
  inputEnded = true;
  return false;
}

// Searches that end only when told to: analysis, and go infinite, which sets
// no limit at all.
bool Endless(const SearchWorker& w) {
  if (w.engineState == EngineState::Analysing || w.main->pondering) return true;
  const SearchLimits& l = w.limits;
  return w.engineState == EngineState::Thinking && l.depthLimit == 0 && l.nodeLimit == 0 && l.hardMs == 0 && l.softMs == 0;
}

// No line will come again. A script piped in one piece still wants the answer
// of a bounded search, which its limits end; an endless search would never
// end, so it stops as stop and exit stop it, with what it has.
void AtEndOfInput(SearchWorker& w) {
  if (!Endless(w)) return;
  // The engine's own pondering has no one to answer; a UCI go ponder is
  // still owed its bestmove.
  if (w.engineState == EngineState::Analysing || (w.main->pondering && PonderExpected()))
    w.stopFlag = StopRequest::Abandon;
  else if (w.bestLine.empty())
    w.stopWhenPlayable = true;
  else
    w.stopFlag = StopRequest::Play;
}

// Runs after the command, in order, as if it had arrived then.
void Keep(const std::string& line) {
  CommandQueue.insert(CommandQueue.begin() + std::ptrdiff_t(keptLines), line);
  ++keptLines;
}

// "setoption name MultiPV value N" changes the line count for the rest of the
// search; true when the line was that change.
bool MultiPvChange(SearchWorker& w, const char* line) { return SetOptionInSearch(w, line); }

void WhileAnalysing(SearchWorker& w, const std::string& text) {
  const char* line = text.c_str();
  if (ParseMove(line, game)) {
    // The move is played in force mode and the new position analysed.
    w.stopFlag = StopRequest::Abandon;
    Keep("force");
    Keep(text);
    Keep("analyze");
  } else if (IsCommand(line, "board", 1)) {
    PrintBoard(game);
  } else if (IsCommand(line, "quit", 1)) {
    std::exit(0);
  } else if (IsCommand(line, "isready", 7)) {
    Out("readyok\n");
  } else if (IsCommand(line, ".", 1)) {
    // A request for the analysis status, which only means something now; no
    // status lines are offered, and it would otherwise pile up until exit.
  } else if (IsCommand(line, "ping", 4) && keptLines == 0) {
    RunLine(line);  // everything before it has been dealt with
  } else if (IsCommand(line, "exit", 2) || IsCommand(line, "stop", 2)) {
    w.stopFlag = StopRequest::Abandon;
  } else if (IsCommand(line, "new", 3)) {
    w.stopFlag = StopRequest::Abandon;
    Keep(text);
  } else if (IsCommand(line, "setoption", 8)) {
    if (!MultiPvChange(w, line)) Keep(text);
  } else if (IsCommand(line, "undo", 4) || IsCommand(line, "remove", 6)) {
    w.stopFlag = StopRequest::Abandon;
    Keep("undo");
    Keep("analyze");
  } else if (IsCommand(line, "setboard", 8)) {
    // An edited position is analysed in its turn.
    w.stopFlag = StopRequest::Abandon;
    Keep(text);
    Keep("analyze");
  } else {
    Keep(text);
  }
}

// The engine's own pondering under xboard: the expected move makes the search
// the engine's own; lines that change nothing wait for after the move, and
// the clock is taken in at once for that move; anything that changes the
// game (another move, new, force, undo, setboard, level, ...) ends it first.
void WhilePondering(SearchWorker& w, const std::string& text) {
  const char* line = text.c_str();
  if (const Move m = ParseMove(line, game)) {
    if (m == PonderExpected()) {
      TakePonderHit(w);
    } else {
      w.stopFlag = StopRequest::Abandon;
      Keep(text);
    }
  } else if (IsCommand(line, "quit", 1)) {
    std::exit(0);
  } else if (IsCommand(line, "isready", 7)) {
    Out("readyok\n");
  } else if (IsCommand(line, "time", 2) || IsCommand(line, "hard", 4) || IsCommand(line, "ping", 4)) {
    // Every line kept so far changes nothing, so a pong may come now. The
    // lines kept stay kept: running a line starts its own count of them.
    const size_t kept = keptLines;
    RunLine(line);
    keptLines = kept;
  } else if (IsTableCommand(line) || LooksLikeMove(line) || IsCommand(line, "result", 6)) {
    w.stopFlag = StopRequest::Abandon;
    Keep(text);
  } else {
    Keep(text);  // otim, post, computer and the like: as after the move
  }
}

void WhileThinking(SearchWorker& w, const std::string& text) {
  const char* line = text.c_str();
  if (w.main->pondering && PonderExpected()) {
    WhilePondering(w, text);
  } else if (IsCommand(line, "ponderhit", 9)) {
    // The go ponder's limits from now on; without a ponder search it means nothing.
    if (w.main->pondering) PonderHit(*w.main, w.main->limitsAfterPonder);
  } else if (IsCommand(line, "quit", 1)) {
    std::exit(0);
  } else if (IsCommand(line, "isready", 7)) {
    Out("readyok\n");
  } else if (IsCommand(line, "?", 1) || IsCommand(line, "stop", 4)) {
    // Before the first best line there is nothing to play yet: the search
    // stops as soon as it has one (and no longer sleeps under strength limiting).
    if (w.bestLine.empty())
      w.stopWhenPlayable = true;
    else
      w.stopFlag = StopRequest::Play;
  } else if (IsCommand(line, "new", 3) || IsCommand(line, "result", 6)) {
    // No move for a game that is over; the kept new then starts the next one.
    w.stopFlag = StopRequest::Abandon;
    Keep(text);
  } else if (IsCommand(line, "setoption", 8)) {
    if (!MultiPvChange(w, line)) Keep(text);
  } else {
    Keep(text);
  }
}

void DuringEpd(SearchWorker& w, const std::string& text) {
  const char* line = text.c_str();
  if (IsCommand(line, "board", 1)) {
    PrintBoard(game);
  } else if (IsCommand(line, "quit", 1)) {
    std::exit(0);
  } else if (IsCommand(line, "exit", 2)) {
    w.stopFlag = StopRequest::Abandon;
  } else if (IsCommand(line, "new", 3)) {
    w.stopFlag = StopRequest::Abandon;
    Keep(text);
  } else {
    Keep(text);
  }
}

}  // namespace

bool inputPolling = true;

void PollSearchInput(SearchWorker& w) {
  // Once a stop is pending the search is unwinding: waiting lines are left
  // for the command loop.
  if (!inputPolling || w.stopFlag != StopRequest::None || w.stopWhenPlayable) return;
  std::string line;
  if (!NextLine(line)) {
    if (inputEnded) AtEndOfInput(w);
    return;
  }
  switch (w.engineState) {
    case EngineState::Analysing: WhileAnalysing(w, line); break;
    case EngineState::Thinking: WhileThinking(w, line); break;
    case EngineState::Epd: DuringEpd(w, line); break;
    default: Keep(line); break;
  }
}

// A count is worth its end: even quit waits for it (and then ends the program
// with the total printed); only exit and ? give it up.
bool PerftShouldStop() {
  if (!inputPolling) return false;
  std::string line;
  if (!NextLine(line)) return false;
  if (IsCommand(line.c_str(), "exit", 2) || IsCommand(line.c_str(), "?", 1)) return true;
  Keep(line);
  return false;
}

bool InputEnded() { return inputEnded; }

void SetInputEnded(bool ended) { inputEnded = ended; }

void InstallInputHooks() {
  Searcher().poll = PollSearchInput;
  perftStopHook = PerftShouldStop;
}
