#pragma once
// Turns a request into searches: the root search, the one iterative-deepening
// loop with its aspiration window, and play, analysis and their final move.

#include <functional>
#include <string>
#include <vector>

#include "board/position.h"

// Every search starts so: its EngineState, stopFlag cleared, nodes 0, the clock started.
void BeginSearch(int32_t state);

// What a go asks for beyond the limits.
struct SearchRequest {
  bool infinite = false;          // no book move, and the answer waits for stop or quit
  std::vector<Move> searchMoves;  // the root moves to search (legal ones); empty: all of them
};
// The root moves RootSearch may search while Think runs; empty: all.
extern std::vector<Move> searchMoves;

// One finished iteration, as the loop hands it to its user.
struct Iteration {
  int depth;           // the depth searched
  int score;
  const char* suffix;  // "!" after a fail high, "?" after a fail low, "" otherwise
  int reportDepth;     // the depth the report names
};

// What differs between the users of the one iterative-deepening loop (play,
// analysis, the EPD runner): how a fail is searched again, which depth is
// reported, and what happens after each iteration.
struct DeepeningPolicy {
  // After a fail the whole window opens; otherwise only the side that failed.
  bool reopenBothSides = false;
  // Reports name the last depth that settled inside its window.
  bool reportSettledDepth = false;
  std::function<void()> onSettled;    // the score fell inside the window
  std::function<void()> onUnsettled;  // it failed high or low
  // After every finished iteration, once the next window is set: prints the
  // report; true ends the loop.
  std::function<bool(const Iteration&)> onFinished;
};

enum class DeepeningEnd { Stopped, Finished, DepthCap };

// Searches root to rising depths in aspiration windows, a fail searching the
// same depth again. Ends when stopFlag is set during an iteration (Stopped),
// when the policy says so (Finished), or when the next depth is MaxPly
// (DepthCap); iterationDepth and bestLine tell how far it came.
DeepeningEnd IterativeDeepening(const Position& root, const DeepeningPolicy& policy);

// Prints and plays a move, a game result, or nothing when abandoned.
void Think(Position& game, const SearchRequest& request = SearchRequest());
void Analyze(const Position& position);
int RootSearch(const Position& position, int alpha, int beta, int depth);
