#pragma once
// One search and everything it owns: the position it makes and unmakes moves
// on, its move lists, principal variations, killers, history and node count,
// and what its iterations found. Workers share the transposition table and
// the evaluation weights; each thread has its pawn table, so two can search
// two positions in one process without touching each other. What only the
// main worker does (read the input, report, ponder) is its own (MainWorker).

#include <array>
#include <vector>

#include "board/movegen.h"
#include "search/limits.h"
#include "search/ordering.h"
#include "search/report.h"
#include "search/state.h"
#include "search/strength.h"
#include "search/tablebase.h"
#include "search/threads.h"
#include "search/tt.h"

// pv[ply] is the best line found below the node at that ply.
struct Line {
  Move moves[MaxPly + 1];
  int32_t length = 0;
};

// Each root move's line and score of the last root search.
struct RootLine {
  std::vector<Move> line;  // the root move and the best line below it
  int32_t score = -50000;
};
constexpr int RootLineCount = 128;

// A child's hash entry as its parent indexed it when asking for it, handed
// over so that the child need not index the table again. The parent sets it
// just before each call, the child takes it back to null on entry, so
// between calls every hint is null.
struct EntryHint {
  uint64_t key;
  HashEntry* entry;
};

struct SearchWorker;
struct MainWorker;
// Looks at waiting input during a search, acting on the commands a search
// honours; true when it read a line. Without one a search reads no input.
using InputPoll = bool (*)(SearchWorker&);

// Input is looked at once every 8192 nodes: a few milliseconds, so that stop
// and isready are answered at once without costing the search. Workers of a
// team look at their team every 1024: a helper stops, and the node limit over
// all workers holds, within a fraction of a millisecond.
constexpr uint32_t PollIntervalMask = 8191, TeamPollIntervalMask = 1023;

// A worker's place in a team of workers on one search (search/threads.h).
// It belongs to the object, not to its value: a copy starts alone, an
// assignment keeps the place it had, and a main worker's helpers end with it.
struct TeamSeat {
  SearchTeam* team = nullptr;  // null: searching alone
  int32_t index = 0;           // 0: the main worker
  uint32_t pollMask = PollIntervalMask;  // the poll comes when the low bits of nodes are 0
  TeamSeat() = default;
  TeamSeat(const TeamSeat&) {}
  // The place stays the object's own: nothing of the other's is taken over,
  // so a self-assignment has nothing to guard against either.
  // cppcheck-suppress operatorEqVarError
  TeamSeat& operator=(const TeamSeat&) { return *this; }  // NOLINT(bugprone-unhandled-self-assignment)
  ~TeamSeat() {
    if (team && index == 0) EndTeam(team);
  }
};

// What only the main worker has: a helper reads no input, shows nothing and
// never ponders, so it carries none of this.
struct MainSearch {
  SearchReporter* reporter = nullptr;  // none: nothing is shown
  InputPoll poll = nullptr;            // none: the search reads no input
  int32_t multiPV = 1;                // the lines the reports show
  std::array<RootLine, RootLineCount> rootLines;  // each root move's line, for the reports
  // Searching the position after the opponent's expected move on the
  // opponent's time: no limit holds and no answer comes until the opponent
  // plays it (PonderHit) or a stop arrives.
  bool pondering = false;
  SearchLimits limitsAfterPonder;  // the limits of the move, from the hit on
  int32_t ponderHitMs = 0;         // the elapsed time at the hit; the limits count from there
  bool ponderMateFound = false;    // an iteration while pondering found a mate within its depth
  // The Syzygy tables' word on the root, whose moves then are the only ones searched.
  RootTables tbRoot;
  // The root searches of this search, each of which gave the table a new age.
  int32_t rootSearches = 0;
};

// What a search needs, and all that a helper has; the worker that leads a
// search is a MainWorker.
struct SearchWorker {
  // cppcheck takes pos and pv for uninitialised: each search writes them before it reads them.
  // cppcheck-suppress uninitMemberVar
  SearchWorker() = default;

  // The position searched, first: its address is the worker's own, which the
  // tree search hands to nearly every call (fendo32 bench: 0.45 % fewer
  // instructions, perf stat -e instructions:u).
  Position pos;

  // What the caller sets before a search.
  SearchLimits limits;
  StrengthLimit strength;
  TeamSeat seat;
  // The main worker's own part: the worker itself when it is a MainWorker, null in a helper.
  MainWorker* main = nullptr;

  // The run: its kind, the stop asked for, its node count and clock.
  EngineState engineState = EngineState::Idle;
  StopRequest stopFlag = StopRequest::None;
  // A stop that came before the first best line: the search stops as soon as it has one.
  bool stopWhenPlayable = false;
  uint64_t nodes = 0;
  // The deepest ply a node of the current root search reached, quiescence
  // included; each worker keeps its own, and reports show the main worker's.
  int32_t selDepth = 0;
  SearchClock clock;

  // What the iterations found: the best line of the last finished one and
  // the depth reached.
  std::vector<Move> bestLine;
  int32_t iterationDepth = 0;
  std::vector<Move> searchMoves;  // the root moves to search; empty: all of them

  // The tree search's own.
  MoveList moveLists[MaxPly];
  Line pv[MaxPly + 1];
  EntryHint hints[MaxPly + 1] = {};
  Move killers[MaxPly] = {};
  HistoryTable history = {};

  uint64_t tbHits = 0;  // Syzygy probes that found a result

  // Every search starts so: its state, no stop, nodes 0, no root restriction,
  // the clock started.
  void Begin(EngineState searchState);
  void ClearKillersAndHistory();
  // True when a line was read: a search that only waits for input pauses otherwise.
  inline bool PollInput();
  // The nodes of the whole search, helpers' included.
  uint64_t TotalNodes() const { return seat.team ? TeamNodes(*this) : nodes; }
  uint64_t TotalTbHits() const { return seat.team ? TeamTbHits(*this) : tbHits; }
  int32_t ElapsedMs() const { return clock.ElapsedMs(); }
  // For the reports: the deepest ply, never less than the depth shown beside
  // it (a table cutoff can end the line early), and the permille of the hash
  // table written during this search.
  int32_t SelDepth(int depth) const { return selDepth > depth ? selDepth : depth; }
  int32_t HashFullPermille() const;

  int AlphaBeta(int alpha, int beta, int depth, int ply, bool afterNull);
  int QSearch(int alpha, int beta, int ply, int qply);

 protected:
  // Copied only whole, as a MainWorker: a worker copied alone would point at
  // the other's main part.
  SearchWorker(const SearchWorker&) = default;
  SearchWorker& operator=(const SearchWorker&) = default;

 private:
  bool Housekeeping(int ply);
  int QuiescenceBody(int alpha, int beta, int ply, int qply);
};

// The worker that runs a search and shows it: alone, or as the main worker of
// a team. A copy is a main worker of its own, with a copy of the main part.
struct MainWorker : SearchWorker, MainSearch {
  MainWorker() { main = this; }
  MainWorker(const MainWorker& other) : SearchWorker(other), MainSearch(other) { main = this; }
  MainWorker& operator=(const MainWorker& other) {
    SearchWorker::operator=(other);
    MainSearch::operator=(other);
    main = this;
    return *this;
  }
};

inline int32_t SearchWorker::HashFullPermille() const { return main ? HashFull(main->rootSearches) : 0; }

inline bool SearchWorker::PollInput() {
  if (seat.team) return TeamPoll(*this);
  return main && main->poll && main->poll(*this);
}

void CopyLine(std::vector<Move>& to, const Line& from);  // to gets the moves of from

inline void SetLine(Line& line, Move first, const Line& rest) {
  line.moves[0] = first;
  for (int i = 0; i < rest.length && i < MaxPly; ++i) line.moves[i + 1] = rest.moves[i];
  line.length = rest.length < MaxPly ? rest.length + 1 : MaxPly + 1;
}
