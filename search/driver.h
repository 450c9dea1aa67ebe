#pragma once
// Turns a request into searches: iterative deepening with an aspiration
// window, limits, progress reports, and the final move.

#include <string>
#include <vector>

#include "board/position.h"

struct RootLine {
  std::vector<Move> line;  // the root move and the best line below it
  int32_t score = -50000;
  bool printed = false;
};
constexpr int RootLineCount = 128;

extern std::vector<Move> bestLine;
extern RootLine rootLines[RootLineCount];
extern int32_t iterationDepth;

struct Line;
void CopyLine(std::vector<Move>& to, const Line& from);  // to gets the moves of from

void StartClock();
// Every search starts so: its EngineState, stopFlag cleared, nodes 0, the clock started.
void BeginSearch(int32_t state);
int32_t ElapsedMs();
// Test hook: when 0 or more, ElapsedMs() returns it instead of reading the clock.
extern int32_t elapsedMsOverride;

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
