// Input read from inside a running search: at most one waiting line per call,
// never waiting, each acted on as its row of the command table says for the
// work in progress.
#include "frontend/poll.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "board/notation.h"
#include "board/words.h"
#include "frontend/command_table.h"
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

enum class BusyWith { Thinking, Pondering, Analysing, Epd };

BusyAction ActionOf(const BusyActions& actions, BusyWith busy) {
  switch (busy) {
    case BusyWith::Thinking: return actions.thinking;
    case BusyWith::Pondering: return actions.pondering;
    case BusyWith::Analysing: return actions.analysing;
    case BusyWith::Epd: return actions.epd;
  }
  return BusyAction::Keep;
}

void Act(SearchWorker& w, BusyAction action, const CommandRow* row, const std::string& text) {
  const char* line = text.c_str();
  switch (action) {
    case BusyAction::Keep: Keep(text); break;
    case BusyAction::RunNow: row->handler(line); break;
    case BusyAction::RunInOrder:
      // A pong must follow what came before it: only when nothing waits.
      if (keptLines == 0)
        row->handler(line);
      else
        Keep(text);
      break;
    case BusyAction::Ignore: break;
    case BusyAction::StopAndPlay:
      // Before the first best line there is nothing to play yet: the search
      // stops as soon as it has one (and no longer sleeps under strength limiting).
      if (w.bestLine.empty())
        w.stopWhenPlayable = true;
      else
        w.stopFlag = StopRequest::Play;
      break;
    case BusyAction::Abandon: w.stopFlag = StopRequest::Abandon; break;
    case BusyAction::AbandonAndKeep:
      w.stopFlag = StopRequest::Abandon;
      Keep(text);
      break;
    case BusyAction::Quit:
      // The search unwinds and says nothing more; the loop then ends the program.
      RequestQuit();
      w.stopFlag = StopRequest::Abandon;
      break;
    case BusyAction::TakeBack:
      // undo and remove alike: one move back, as the analysed side's
      w.stopFlag = StopRequest::Abandon;
      Keep("undo");
      Keep("analyze");
      break;
    case BusyAction::Reanalyse:
      w.stopFlag = StopRequest::Abandon;
      Keep(text);
      Keep("analyze");
      break;
    case BusyAction::LineCount:
      // "setoption name MultiPV value N" changes the line count for the rest of the search.
      if (!SetOptionInSearch(w, line)) Keep(text);
      break;
    case BusyAction::EndPondering:
      if (w.main->pondering && PonderExpected())
        PlayExpectedReply(w);
      else if (w.main->pondering)  // UCI's ponderhit; without a ponder search it means nothing
        PonderHit(*w.main, w.main->limitsAfterPonder);
      break;
  }
}

// One line read during a search: a move of the game first, as at rest, then
// the command table's row for what the engine is busy with.
void WhileBusy(SearchWorker& w, const std::string& text, BusyWith busy) {
  const char* line = text.c_str();
  if (const Move m = ParseMove(line, game, GameNotation())) {
    if (busy == BusyWith::Analysing) {
      // The move is played in force mode and the new position analysed.
      w.stopFlag = StopRequest::Abandon;
      Keep("force");
      Keep(text);
      Keep("analyze");
    } else if (busy == BusyWith::Pondering) {
      // The expected move turns the search into the engine's own; any other ends it.
      Act(w, m == PonderExpected() ? BusyAction::EndPondering : BusyAction::AbandonAndKeep, nullptr, text);
    } else {
      Keep(text);
    }
    return;
  }
  const CommandRow* row = FindCommand(line);
  // The engine's own pondering gives way to what reads as a move, legal or not.
  const BusyAction other =
      busy == BusyWith::Pondering && LooksLikeMove(line) ? BusyAction::AbandonAndKeep : BusyAction::Keep;
  Act(w, row ? ActionOf(row->busy, busy) : other, row, text);
}

}  // namespace

bool inputPolling = true;

bool PollSearchInput(SearchWorker& w) {
  // Once a stop is pending the search is unwinding: waiting lines are left
  // for the command loop.
  if (!inputPolling || w.stopFlag != StopRequest::None || w.stopWhenPlayable) return false;
  std::string line;
  if (!NextLine(line)) {
    if (inputEnded) AtEndOfInput(w);
    return false;
  }
  switch (w.engineState) {
    case EngineState::Analysing: WhileBusy(w, line, BusyWith::Analysing); break;
    case EngineState::Thinking:
      WhileBusy(w, line, w.main->pondering && PonderExpected() ? BusyWith::Pondering : BusyWith::Thinking);
      break;
    case EngineState::Epd: WhileBusy(w, line, BusyWith::Epd); break;
    default: Keep(line); break;
  }
  return true;
}

// A count is worth its end: even quit waits for it (and then ends the program
// with the total printed); only exit and ? give it up.
bool PerftShouldStop() {
  if (!inputPolling) return false;
  std::string line;
  if (!NextLine(line)) return false;
  const CommandRow* row = FindCommand(line.c_str());
  if (row && row->busy.perft == BusyAction::Abandon) return true;
  Keep(line);
  return false;
}

bool InputEnded() { return inputEnded; }

void SetInputEnded(bool ended) { inputEnded = ended; }

void InstallInputHooks() {
  Searcher().poll = PollSearchInput;
  perftStopHook = PerftShouldStop;
}
