#pragma once
// Turns a request into searches: iterative deepening with an aspiration
// window, limits, progress reports, and the final move.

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

// Prints and plays a move, a game result, or nothing when abandoned.
void Think(Position& game, const SearchRequest& request = SearchRequest());
void Analyze(const Position& position);
int RootSearch(const Position& position, int alpha, int beta, int depth);
