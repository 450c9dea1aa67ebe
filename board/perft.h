#pragma once
// Perft: the number of move paths of a given length, for proving the move
// generator and the make and unmake against known counts. The per-move counts
// of the root go to a listener; perft prints nothing itself.

#include <cstdint>
#include <vector>

#include "board/position.h"

constexpr int MaxPerftDepth = 63;

uint64_t Perft(const Position& pos, int depth);  // counted on a copy of pos; reads no input

// What PerftRoot hands on as it counts.
struct PerftListener {
  virtual void OnRootMove(Move m, uint64_t count) = 0;  // each legal root move as its count is complete
  virtual void OnFinished(uint64_t total, double micros) = 0;  // the sum, and the processor time taken
 protected:
  ~PerftListener() = default;
};

// Perft of depth 1 to MaxPerftDepth, move by move at the root, on a copy of pos.
// shouldStop (may be null) is asked every some thousand nodes and after each
// root move; once it says stop, the count ends at once: no call for the
// unfinished move, and no OnFinished.
void PerftRoot(const Position& pos, int depth, PerftListener& listener, bool (*shouldStop)());

// Each legal root move with its count, in the generator's order, and their sum.
struct RootMoveCount {
  Move move;
  uint64_t count;
};
struct PerftDivision {
  std::vector<RootMoveCount> moves;  // the moves counted in full, also when stopped
  uint64_t total = 0;
  bool finished = false;  // every root move counted: false after a stop or a depth out of range
};
// PerftRoot's counts gathered instead of handed on as they come.
PerftDivision PerftDivide(const Position& pos, int depth, bool (*shouldStop)());
